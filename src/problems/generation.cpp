#include "problems/generation.h"

#include "state/seat_state.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>

namespace portena {

namespace {

// The recent-quotient window of each level (index 1..8).
constexpr int Windows[LevelCount + 1] = {0, 5, 4, 27, 27, 27, 27, 27, 27};

// floor(r * n) for a fresh r, kept inside 0..n-1 even if a source strays
// outside [0, 1).
int DrawBelow(RandomSource& random, int n)
{
    const double r = random.Next();
    if (!(r > 0.0))   // also NaN
        return 0;
    const double scaled = std::floor(r * n);
    if (scaled >= n)
        return n - 1;
    return int(scaled);
}

// Remainder of levels 5 and 6: a drawn 0 becomes 3, then R >= D gives D - 1.
int MendedRemainder(int drawn, int divisor)
{
    int remainder = drawn == 0 ? 3 : drawn;
    if (remainder >= divisor)
        remainder = divisor - 1;
    return remainder;
}

struct Attempt {
    int quotient = 0;
    int divisor = 0;
    int remainder = 0;
    int dividend = 0;
};

// One attempt of the level's draws in their order; false when the level
// rejects it.
bool DrawAttempt(int level, RandomSource& random, Attempt& a)
{
    switch (level) {
    case 1:
        a.quotient = Draw(random, 8, 2);
        a.divisor = Draw(random, 8, 2);
        a.remainder = 0;
        a.dividend = a.quotient * a.divisor;
        return true;
    case 2:
        a.quotient = Draw(random, 89, 10);
        a.divisor = Draw(random, 8, 2);
        a.remainder = 0;
        a.dividend = a.quotient * a.divisor;
        return a.dividend <= 99;
    case 3:
        a.quotient = Draw(random, 88, 10);
        a.divisor = Draw(random, 8, 2);
        a.remainder = 0;
        a.dividend = a.quotient * a.divisor;
        return a.dividend >= 100;
    case 4:
        a.quotient = Draw(random, 88, 11);
        a.divisor = Draw(random, 88, 12);
        a.remainder = 0;
        a.dividend = a.quotient * a.divisor;
        return a.dividend <= 999;
    case 5:
        a.quotient = Draw(random, 88, 11);
        a.divisor = Draw(random, 8, 2);
        a.remainder = MendedRemainder(DrawBelow(random, a.divisor), a.divisor);
        a.dividend = a.quotient * a.divisor + a.remainder;
        return a.dividend <= 99;
    case 6:
        a.quotient = Draw(random, 88, 11);
        a.divisor = Draw(random, 80, 11);
        a.remainder = MendedRemainder(DrawBelow(random, a.divisor), a.divisor);
        a.dividend = a.quotient * a.divisor + a.remainder;
        return a.dividend <= 999;
    case 7:
        a.quotient = Draw(random, 988, 11);
        a.divisor = Draw(random, 8, 2);
        a.remainder = 0;
        a.dividend = a.quotient * a.divisor;
        return a.quotient % 10 != 0 && a.dividend % 100 != 0;
    default: {   // 8
        a.quotient = Draw(random, 88, 11);
        a.divisor = Draw(random, 97, 2);
        const int kind = Draw(random, 9, 1);
        a.remainder = kind <= 5 ? DrawBelow(random, a.divisor) : 0;
        a.dividend = a.quotient * a.divisor + a.remainder;
        return a.dividend <= 2999;
    }
    }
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
    level = std::clamp(level, 1, LevelCount);
    const int window = Windows[level];
    WorkTable& work = seat.SeatWork;
    // Question numbers below 1 own no slots (slot 1 is the question number).
    const bool stores = q >= 1;

    Attempt a;
    for (;;) {
        if (!DrawAttempt(level, random, a))
            continue;
        if (!stores)
            break;
        work.Set(QuotientSlot(q), float(a.quotient));
        work.Set(RemainderSlot(q), float(a.remainder));
        work.Set(UnusedSlotA(q), 0.0f);
        work.Set(UnusedSlotB(q), 0.0f);
        bool recent = false;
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
    seat.ProblemText = problem.Line + QLatin1Char(' ');
    return problem;
}

QString ProblemLine(int dividend, int divisor)
{
    return QString::number(dividend) + QLatin1Char(' ') + QChar(0x00F7) + QLatin1Char(' ')
        + QString::number(divisor) + QStringLiteral(" =");
}

} // namespace portena
