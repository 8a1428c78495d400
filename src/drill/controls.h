// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The handlers change the windows only through this interface. Controls are
// found by their object names, written as the control arrays name them:
// "Text1(0)", "Command6(19)", "Picture8(2)". The handlers build those names
// only from SeatControl, so a misspelt control does not compile.

#include <QColor>
#include <QString>

namespace portena {

// The per-seat controls that the handlers read or change.
enum class SeatControl {
    Text1,      // quotient box
    Text2,      // name box
    Text3,      // remainder box
    Label2,     // result line of the end-of-set page
    Label4,     // "あまり"
    Picture5,   // level menu page
    Picture6,   // keypad panel
    Picture7,   // end-of-set page
    Picture8,   // name page
    Picture9,   // all-correct page
    Option1,    // ５問
    Option2,    // ８問
    Option3,    // １０問
    Command5,   // ﾁｪｯｸ
    Label5,     // WritingCaption, over the seat's row while its line is on its way
};

inline constexpr SeatControl AllSeatControls[] = {
    SeatControl::Text1,    SeatControl::Text2,    SeatControl::Text3,    SeatControl::Label2, SeatControl::Label4,
    SeatControl::Picture5, SeatControl::Picture6, SeatControl::Picture7, SeatControl::Picture8,
    SeatControl::Picture9, SeatControl::Option1,  SeatControl::Option2,  SeatControl::Option3,
    SeatControl::Command5, SeatControl::Label5,
};

// The control array's name, "Text1" for SeatControl::Text1.
const char* ArrayName(SeatControl control);

// "Command6(19)": an element of a control array.
QString ControlName(const char* array, int index);
QString ControlName(SeatControl control, int index);

// True for the object name of an element of a per-seat control array that
// the handlers use, for seats 1..3.
bool IsSeatControlName(const QString& name);

// The answer box the keypad types into is pink, the other one white.
inline const QColor ActiveBoxColor{255, 200, 200};
inline const QColor InactiveBoxColor{255, 255, 255};

class Controls {
public:
    virtual ~Controls() = default;
    virtual QString Text(const QString& name) const = 0;
    // For a label this is its caption; a label is sized to it.
    virtual void SetText(const QString& name, const QString& text) = 0;
    virtual void SetBackColor(const QString& name, const QColor& color) = 0;
    virtual QColor BackColor(const QString& name) const = 0;
    virtual void SetVisible(const QString& name, bool visible) = 0;
    virtual bool IsVisible(const QString& name) const = 0;
    virtual void Move(const QString& name, int left, int top) = 0;
    // Option button: true when chosen.
    virtual bool Value(const QString& name) const = 0;
    virtual void SetFocus(const QString& name) = 0;
};

} // namespace portena
