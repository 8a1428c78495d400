// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/level_rules.h"

namespace portena::testing {

int Last(const Span& span)
{
    // A span with first 3 and count 4 draws 3 to 6, so Last gives 6.
    return span.first + span.count - 1;
}

QString Breaks(const LevelRule& rule, const Problem& problem)
{
    const int q = problem.Quotient;
    const int d = problem.Divisor;
    const int r = problem.Remainder;
    const int n = problem.Dividend;
    // The checks run in a fixed order, and only the first broken rule is reported.
    if (q < rule.quotient.first || q > Last(rule.quotient))
        return QStringLiteral("quotient %1").arg(q);
    if (d < rule.divisor.first || d > Last(rule.divisor))
        return QStringLiteral("divisor %1").arg(d);
    // The dividend must agree with the other three: quotient 12, divisor 4 and remainder 3 need
    // exactly 51, inside the level's dividend bounds.
    if (n != q * d + r || n < rule.minDividend || n > rule.maxDividend)
        return QStringLiteral("dividend %1").arg(n);
    // None requires a zero remainder, Mended requires 1 to d-1, and any other draw allows 0 to
    // d-1.
    const bool remainderKept = rule.remainder == RemainderDraw::None ? r == 0
        : rule.remainder == RemainderDraw::Mended                   ? r >= 1 && r < d
                                                                    : r >= 0 && r < d;
    if (!remainderKept)
        return QStringLiteral("remainder %1 of %2").arg(r).arg(problem.Line);
    // With noRoundNumbers, a quotient of 20 or a dividend of 300 breaks the rule.
    if (rule.noRoundNumbers && (q % 10 == 0 || n % 100 == 0))
        return QStringLiteral("round number %1").arg(problem.Line);
    // The stored text must equal what ProblemLine builds from the dividend and divisor.
    if (problem.Line != ProblemLine(n, d))
        return QStringLiteral("line %1").arg(problem.Line);
    return {};
}

} // namespace portena::testing
