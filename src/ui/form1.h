// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The main window: the board with the top strip, the pictures and the three
// seat rows, built from the layout table. It shows what the handlers of
// Drill decide and forwards every click to them.

#include "board/board.h"
#include "drill/controls.h"
#include "drill/drill.h"

#include <QHash>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace portena {

class BackingStoreWarmUp;
class BoardWidget;

// A control array: the elements of one control name, by index.
template <typename T, int Count>
class ControlArray {
public:
    T* operator[](int index) const
    {
        return index >= 0 && index < Count ? items_[std::size_t(index)] : nullptr;
    }
    static constexpr int size() { return Count; }
    void Bind(const QHash<QString, QWidget*>& controls, const char* name)
    {
        for (int index = 0; index < Count; ++index)
            items_[std::size_t(index)] = qobject_cast<T*>(controls.value(ControlName(name, index)));
    }

private:
    std::array<T*, Count> items_{};
};

class Form1 : public QWidget, public Controls {
    Q_OBJECT
public:
    // The window's size with its frame, whatever frame the window system
    // gives it; without a window manager there is none.
    static constexpr int OuterWidth = 1024;
    static constexpr int OuterHeight = 740;

    // How much the constructor builds: the whole window, or only the window
    // with its empty board, which shows as soon as the window is shown; the
    // controls are then created and Load run on the next turn of the event
    // loop after that first paint, so the window appears without waiting
    // for them.
    enum class Construction { Complete, BoardFirst };

    explicit Form1(Platform platform, Construction construction = Construction::Complete);
    ~Form1() override;

    // Creates the controls, once; the complete construction has done so.
    void CreateControls();
    bool HasControls() const { return boardWidget_ != nullptr; }
    void setVisible(bool visible) override;

    // Sizes and places the window, seeds the random source, reads the record
    // folders and places the board and the seat pages.
    void Load();

    Drill& drill() { return drill_; }
    Board& board() { return board_; }
    // The control of that object name ("Command6(19)", "Picture1"), or null.
    QWidget* control(const QString& name) const { return controls_.value(name); }

    // The control arrays under their own names, and the two single controls.
    ControlArray<QAbstractButton, SeatCount> Command1, Command2, Command3, Command4, Command5, Command7, Command9,
        Command10, Command11, Command12, Command13, Command14, Command15, Command16, Command18, Command19;
    ControlArray<QAbstractButton, DigitKeyCount> Command6;
    ControlArray<QAbstractButton, 1> Command8;
    ControlArray<QLineEdit, SeatCount> Text1, Text2, Text3;
    ControlArray<QLabel, SeatCount> Label2, Label3, Label4;
    ControlArray<QLabel, 1> Label1;
    ControlArray<QGroupBox, SeatCount> Frame1;
    ControlArray<QRadioButton, SeatCount> Option1, Option2, Option3;
    ControlArray<QWidget, SeatCount> Picture5, Picture6, Picture7, Picture8, Picture9;
    ControlArray<QWidget, 1> Picture2, Picture3, Picture4;
    QWidget* Picture1 = nullptr;
    QAbstractButton* Command20 = nullptr;

    // Controls
    QString Text(const QString& name) const override;
    void SetText(const QString& name, const QString& text) override;
    void SetBackColor(const QString& name, const QColor& color) override;
    QColor BackColor(const QString& name) const override;
    void SetVisible(const QString& name, bool visible) override;
    bool IsVisible(const QString& name) const override;
    void Move(const QString& name, int left, int top) override;
    bool Value(const QString& name) const override;
    void SetFocus(const QString& name) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A widget whose mouse click goes to a handler of Drill.
    struct ClickTarget {
        void (Drill::*handler)(int);
        int index;
        bool backgroundOnly;   // clicks on the widget's children do not count
    };

    void QueueControls();
    // Sizes the window to the outer size, frame included, at the screen's
    // top-left corner.
    void PlaceWindow();
    void BindControlArrays();
    void ConnectHandlers();
    void ShowBoardDrawing();
    QWidget* Find(const QString& name) const;
    bool IsClick(QWidget* target, const ClickTarget& click, QEvent* event);

    Board board_;
    Drill drill_;
    QHash<QString, QWidget*> controls_;
    BoardWidget* boardWidget_ = nullptr;
    QHash<QObject*, ClickTarget> clickTargets_;
    QObject* pressed_ = nullptr;
    // Until the controls exist: the board as it first shows, and whether
    // creating the controls has been queued.
    bool boardFirst_ = false;
    QWidget* emptyBoard_ = nullptr;
    bool controlsQueued_ = false;
    std::unique_ptr<BackingStoreWarmUp> backingStoreWarmUp_;
    // Looks whether a seat waiting for its line may go on.
    QTimer waitingLook_;
    // The frame the window was last sized for; the window manager tells the
    // real one only once the window is on screen.
    QSize placedFrame_{0, 0};
};

} // namespace portena
