// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "problems/generation.h"

#include "state/seat_state.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace portena {

namespace {

// floor(r * n) for a fresh r, kept inside 0..n-1 even if a source strays
// outside [0, 1).
int DrawBelow(RandomSource& random, int n)
{
    // A result of 0, a negative value or NaN all fail this test and give 0, so no negative value
    // comes out for a positive n.
    const double r = random.Next();
    if (!(r > 0.0))   // also NaN
        return 0;
    // With n = 6 and r = 0.5 this is floor(3.0) = 3; r = 0.999 gives floor(5.994) = 5.
    const double scaled = std::floor(r * n);
    // An r of 1.0 or more would reach n, so it is held to the top value n - 1.
    if (scaled >= n)
        return n - 1;
    return int(scaled);
}

// Remainder of levels 5 and 6: a drawn 0 becomes 3, then R >= D gives D - 1.
int MendedRemainder(int drawn, int divisor)
{
    // For a divisor of 7, a drawn 0 gives 3. For a divisor of 2, a drawn 0 gives 3, which is then
    // held to 1. Only a divisor of 1 keeps a remainder of 0.
    int remainder = drawn == 0 ? 3 : drawn;
    if (remainder >= divisor)
        remainder = divisor - 1;
    return remainder;
}

// Each attempt built here has dividend = quotient * divisor + remainder, so the four fields agree.
struct Attempt {
    int quotient = 0;
    int divisor = 0;
    int remainder = 0;
    int dividend = 0;
};

constexpr int MixedKinds = 9;
constexpr int MixedKindsWithRemainder = 5;
constexpr int Ten = 10;
constexpr int Hundred = 100;

int DrawRemainder(RemainderDraw kind, RandomSource& random, int divisor)
{
    switch (kind) {
    case RemainderDraw::None:
        return 0;
    case RemainderDraw::Mended:
        return MendedRemainder(DrawBelow(random, divisor), divisor);
    case RemainderDraw::Mixed:
        // Draw(random, 9, 1) gives 1..9. Outcomes 1..5 draw a remainder in 0..divisor-1 and
        // outcomes 6..9 give 0. The second draw from the source happens only in the first case.
        return Draw(random, MixedKinds, 1) <= MixedKindsWithRemainder ? DrawBelow(random, divisor) : 0;
    }
    return 0;
}

// The remainders a level's draw can give with the divisor, lowest and highest.
std::pair<int, int> RemainderSpan(RemainderDraw kind, int divisor)
{
    switch (kind) {
    case RemainderDraw::None:
        return {0, 0};
    case RemainderDraw::Mended:
        // A drawn 1..divisor-1 stays as it is, and a drawn 0 becomes min(3, divisor - 1), so the
        // lowest is 1 for divisors of 2 or more. For a divisor of 1, min gives 0 and the span is
        // {0, 0}.
        return {std::min(1, divisor - 1), divisor - 1};
    case RemainderDraw::Mixed:
        return {0, divisor - 1};
    }
    return {0, 0};
}

// Whether the level keeps an attempt it drew.
bool Keeps(const LevelRule& rule, const Attempt& a)
{
    if (a.dividend < rule.minDividend || a.dividend > rule.maxDividend)
        return false;
    // With noRoundNumbers, a quotient ending in 0 or a dividend that is a multiple of 100 is
    // dropped. Quotient 20 or dividend 300 fails; quotient 21 with dividend 147 stays.
    return !rule.noRoundNumbers || (a.quotient % Ten != 0 && a.dividend % Hundred != 0);
}

// One attempt of the level's draws in their order; false when the level
// rejects it.
bool DrawAttempt(const LevelRule& rule, RandomSource& random, Attempt& a)
{
    // The remainder draw needs the divisor already drawn, and this order fixes which random value
    // feeds which field.
    a.quotient = Draw(random, rule.quotient.count, rule.quotient.first);
    a.divisor = Draw(random, rule.divisor.count, rule.divisor.first);
    a.remainder = DrawRemainder(rule.remainder, random, a.divisor);
    a.dividend = a.quotient * a.divisor + a.remainder;
    return Keeps(rule, a);
}

} // namespace

int Draw(RandomSource& random, int n, int b)
{
    return DrawBelow(random, n) + b;
}

int AdvanceQuestion(Seat& seat)
{
    const int q = seat.QuestionNumber() + 1;
    seat.SeatWork.Set(QuestionNumberSlot, float(q));
    return q;
}

Problem GenerateProblem(Seat& seat, int level, int q, RandomSource& random)
{
    const LevelRule& rule = LevelOf(level).rule;
    const int window = rule.window;
    WorkTable& work = seat.SeatWork;
    // Question numbers below 1 own no slots (slot 1 is the question number).
    const bool stores = q >= 1;

    Attempt a;
    // The loop ends only once an attempt is kept and, when q >= 1, its quotient differs from every
    // quotient stored for the window's earlier questions.
    for (;;) {
        if (!DrawAttempt(rule, random, a))
            continue;
        if (!stores)
            break;
        // These slots are written before the recency check. A rejected attempt is overwritten on
        // the next turn, so the slots end up holding the problem returned.
        work.Set(QuotientSlot(q), float(a.quotient));
        work.Set(RemainderSlot(q), float(a.remainder));
        work.Set(UnusedSlotA(q), 0.0f);
        work.Set(UnusedSlotB(q), 0.0f);
        bool recent = false;
        // For q = 7 and window 3, questions 4, 5 and 6 are checked. For q = 2 only question 1 is
        // checked, and for q = 1 none are.
        for (int i = std::max(1, q - window); i <= q - 1; ++i) {
            if (work.Get(QuotientSlot(i)) == float(a.quotient)) {
                recent = true;
                break;
            }
        }
        if (!recent)
            break;
    }

    Problem problem;
    problem.Dividend = a.dividend;
    problem.Divisor = a.divisor;
    problem.Quotient = a.quotient;
    problem.Remainder = a.remainder;
    problem.Line = ProblemLine(a.dividend, a.divisor);
    seat.ProblemText = problem.Line + ProblemTextBlank;
    return problem;
}

std::vector<int> DividendsOf(int level, int divisor)
{
    const LevelRule& rule = LevelOf(level).rule;
    std::vector<int> dividends;
    // A divisor outside first..first+count-1 of the level's divisor range gives an empty list.
    if (divisor < rule.divisor.first || divisor >= rule.divisor.first + rule.divisor.count)
        return dividends;
    const auto [lowest, highest] = RemainderSpan(rule.remainder, divisor);
    const int quotientEnd = rule.quotient.first + rule.quotient.count;
    // Remainders stay below the divisor, so each quotient's dividends lie below the next
    // quotient's. The list therefore comes out strictly ascending with no repeats.
    for (int quotient = rule.quotient.first; quotient < quotientEnd; ++quotient) {
        for (int remainder = lowest; remainder <= highest; ++remainder) {
            const Attempt a{quotient, divisor, remainder, quotient * divisor + remainder};
            if (Keeps(rule, a))
                dividends.push_back(a.dividend);
        }
    }
    return dividends;
}

bool LevelDraws(int level, int divisor)
{
    return !DividendsOf(level, divisor).empty();
}

QString ProblemLine(int dividend, int divisor)
{
    return QString::number(dividend) + ProblemDivideSign + QString::number(divisor) + ProblemLineEnd;
}

} // namespace portena
