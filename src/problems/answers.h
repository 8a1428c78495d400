// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace portena {

// The value of an answer box: blanks skipped, then the longest leading run
// of digits with at most one point; anything else reads as 0. Full-width
// digits and point read as the ASCII ones.
double ReadAnswerValue(const QString& text);

// A quotient that begins with "." or holds a "." and ends with "0", as
// typed (blanks count), is never right, whatever its value.
bool IsRejectedQuotient(const QString& quotientText);

bool IsRightAnswer(const QString& quotientText, const QString& remainderText,
                   float expectedQuotient, float expectedRemainder);

} // namespace portena
