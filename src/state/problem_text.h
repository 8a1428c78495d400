// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How a problem is written, shared by the problems that make the line and
// the records that keep and read it back.

#include <QChar>
#include <QString>

namespace portena {

// The problem line is the dividend, ProblemDivideSign, the divisor and
// ProblemLineEnd: "738 ÷ 6 =". A seat's ProblemText, which the record lines
// keep, is the line and ProblemTextBlank.
inline const QString ProblemDivideSign = QStringLiteral(" ÷ ");
inline const QString ProblemLineEnd = QStringLiteral(" =");
inline constexpr QChar ProblemTextBlank(u' ');

} // namespace portena
