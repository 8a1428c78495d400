// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Drives the real main window as a pupil does: clicks on its controls,
// the seat's keypad, and the expected answer read from the seat's work table.

#include <QString>

namespace portena {
class Form1;
}

namespace portena::testing {

void ClickControl(Form1& form, const QString& name);
// Types the name, picks 5, 8 or 10 questions and presses "スタート".
void StartSeat(Form1& form, int seat, const QString& name, int questions);
void ChooseLevel(Form1& form, int seat, int level);
void TypeDigits(Form1& form, int seat, const QString& digits);
// Types the expected answer (or one more than it) on the keypad: the
// quotient into the quotient box, a remainder into the remainder box.
void TypeAnswer(Form1& form, int seat, bool right);

} // namespace portena::testing
