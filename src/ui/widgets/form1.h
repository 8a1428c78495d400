#pragma once

// The main window: the board with the top strip, the pictures and the three
// seat rows, built from the layout table. It shows what the handlers of
// Drill decide and forwards every click to them.

#include "board/board.h"
#include "ui/core/controls.h"
#include "ui/core/drill.h"

#include <QHash>
#include <QWidget>
#include <memory>

namespace portena {

class BoardWidget;

class Form1 : public QWidget, public Controls {
    Q_OBJECT
public:
    static constexpr int OuterWidth = 1024;
    static constexpr int OuterHeight = 740;
    // The client size that gives about that outer size with a usual frame.
    static constexpr int ClientWidth = 1018;
    static constexpr int ClientHeight = 713;

    explicit Form1(Platform platform, QWidget* parent = nullptr);
    ~Form1() override;

    // Sizes and places the window, seeds the random source, reads the record
    // folders and places the board and the seat pages.
    void Load();

    Drill& drill() { return drill_; }
    Board& board() { return board_; }
    // The control of that object name ("Command6(19)", "Picture1"), or null.
    QWidget* control(const QString& name) const { return controls_.value(name); }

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

private:
    // A widget whose mouse click goes to a handler of Drill.
    struct ClickTarget {
        void (Drill::*handler)(int);
        int index;
        bool backgroundOnly;   // clicks on the widget's children do not count
    };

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
};

} // namespace portena
