// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/lesson.h"

#include "state/levels.h"
#include "ui/form1.h"

#include <QLineEdit>
#include <QTest>

namespace portena::testing {

void ClickControl(Form1& form, const QString& name)
{
    QWidget* widget = form.control(name);
    // A control that form.control does not find fails the test, with the control's name as the
    // message.
    QVERIFY2(widget, qPrintable(name));
    // Clicking at the centre of the widget's own rectangle lands on the control itself, not on its
    // edge.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void StartSeat(Form1& form, int seat, const QString& name, int questions)
{
    // Seats are counted from 1, while the control arrays are indexed from 0.
    const int index = seat - 1;
    form.SetText(ControlName("Text2", index), name);
    // Any count other than 5 or 8 picks Option3.
    const char* option = questions == 5 ? "Option1" : questions == 8 ? "Option2" : "Option3";
    ClickControl(form, ControlName(option, index));
    ClickControl(form, ControlName("Command19", index));
}

void ChooseLevel(Form1& form, int seat, int level)
{
    ClickControl(form, ControlName(LevelOf(level).buttonName, seat - 1));
}

void TypeDigits(Form1& form, int seat, const QString& digits)
{
    // Each character clicks the keypad key that Drill::DigitKeyIndex gives for that seat and
    // digit.
    for (QChar digit : digits)
        ClickControl(form, ControlName("Command6", Drill::DigitKeyIndex(seat, digit.digitValue())));
}

void TypeAnswer(Form1& form, int seat, bool right)
{
    const Seat& state = form.drill().State().seat(seat);
    const int q = state.QuestionNumber();
    // A wrong answer only changes the quotient: for 17 ÷ 5, quotient 3 and remainder 2, it types 4
    // and then 2.
    const int quotient = int(state.SeatWork.Get(QuotientSlot(q))) + (right ? 0 : 1);
    const int remainder = int(state.SeatWork.Get(RemainderSlot(q)));
    ClickControl(form, ControlName("Text1", seat - 1));
    TypeDigits(form, seat, QString::number(quotient));
    // With a zero remainder the remainder box is never clicked, so it stays as it was.
    if (remainder != 0) {
        ClickControl(form, ControlName("Text3", seat - 1));
        TypeDigits(form, seat, QString::number(remainder));
    }
}

} // namespace portena::testing
