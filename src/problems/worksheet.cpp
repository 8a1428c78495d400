// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "problems/worksheet.h"

#include "state/seat_state.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <tuple>
#include <utility>

namespace portena {

namespace {

// Every draw is the first question of a fresh set, so no quotient of an
// earlier draw is kept out: the sheet keeps out repeated problems itself.
constexpr int FreshSetQuestion = 1;

using ProblemKey = std::pair<int, int>;   // dividend, divisor

// On a sheet, two problems are the same when dividend and divisor match; quotient and remainder
// follow from those two.
ProblemKey KeyOf(const Problem& problem)
{
    return {problem.Dividend, problem.Divisor};
}

// Builds a sheet of up to count problems and records each added (dividend, divisor) in held_ so
// that later draws can avoid it. Add itself does not check held_; callers do.
class SheetBuilder {
public:
    SheetBuilder(int count, RandomSource& random) : count_(count), random_(random) {}

    // A count of 0 or less makes the sheet full from the start, so nothing is added.
    bool Full() const { return problems_.size() >= count_; }

    void Add(const Problem& problem, SheetProblemOrigin origin, const QList<int>& levels)
    {
        problems_.append({problem, origin, levels});
        held_.insert(KeyOf(problem));
    }

    bool Holds(const Problem& problem) const { return held_.contains(KeyOf(problem)); }

    // Drawing into scratch_, a seat of the builder's own, leaves every other seat's work table and
    // ProblemText untouched.
    Problem Draw(int level) { return GenerateProblem(scratch_, level, FreshSetQuestion, random_); }

    // A problem of the level that is not on the sheet yet, within the
    // bounded number of draws.
    std::optional<Problem> DrawNew(int level)
    {
        // After MostDrawsPerProblem draws that all hit held problems, nullopt leaves the choice to
        // the caller.
        for (int draw = 0; draw < MostDrawsPerProblem; ++draw) {
            const Problem problem = Draw(level);
            if (!Holds(problem))
                return problem;
        }
        return std::nullopt;
    }

    // A problem of the level with the divisor that is not on the sheet yet,
    // chosen from every dividend the level allows with it.
    std::optional<Problem> MakeNew(int level, int divisor)
    {
        std::vector<int> dividends = DividendsOf(level, divisor);
        // Held dividends are removed first, so the draw below chooses evenly among unused ones and
        // fails only when none remain.
        std::erase_if(dividends, [&](int dividend) { return held_.contains({dividend, divisor}); });
        if (dividends.empty())
            return std::nullopt;
        // With b = 0 this is an index in 0..size-1.
        const int chosen = portena::Draw(random_, int(dividends.size()), 0);
        // The dividend came from quotient * divisor + remainder with remainder below the divisor,
        // so the division in ProblemOf gives that same quotient and remainder back.
        return ProblemOf(dividends[std::size_t(chosen)], divisor);
    }

    void FillWithLevel(int level)
    {
        // Each turn adds exactly one problem, so the loop ends after count minus the current size
        // turns.
        while (!Full()) {
            const std::optional<Problem> problem = DrawNew(level);
            // Only a level with fewer problems than the sheet repeats one.
            Add(problem ? *problem : Draw(level), SheetProblemOrigin::Level, {level});
        }
    }

    QList<SheetProblem> Take() { return std::move(problems_); }

private:
    qsizetype count_;
    RandomSource& random_;
    Seat scratch_;
    QList<SheetProblem> problems_;
    QSet<ProblemKey> held_;
};

// One entry per problem with the times added up: most frequent first, then
// by problem, whatever order they came in.
QList<ProblemToRetry> MostFrequentFirst(const QList<ProblemToRetry>& retries)
{
    QList<ProblemToRetry> merged;
    QHash<ProblemKey, qsizetype> indexOf;
    for (const ProblemToRetry& retry : retries) {
        // Entries with times of 0 or less are dropped before merging.
        if (retry.times < 1)
            continue;
        const ProblemKey key{retry.dividend, retry.divisor};
        const auto found = indexOf.constFind(key);
        if (found == indexOf.cend()) {
            // indexOf holds each key's place in merged, so a repeat adds to the first entry. Two
            // entries for 84 ÷ 7 with times 2 and 3 become one with times 5 and the levels of
            // both.
            indexOf.insert(key, merged.size());
            merged.append(retry);
        } else {
            ProblemToRetry& kept = merged[*found];
            kept.times += retry.times;
            for (const int level : retry.levels) {
                if (!kept.levels.contains(level))
                    kept.levels.append(level);
            }
        }
    }
    for (ProblemToRetry& retry : merged)
        std::sort(retry.levels.begin(), retry.levels.end());
    std::sort(merged.begin(), merged.end(), [](const ProblemToRetry& a, const ProblemToRetry& b) {
        // Swapping a and b in the first member sorts times from most to fewest while dividend and
        // divisor ascend. (5, 84 ÷ 7) comes before (2, 30 ÷ 4), and at equal times 30 ÷ 4 comes
        // before 84 ÷ 7.
        return std::tuple(b.times, a.dividend, a.divisor) < std::tuple(a.times, b.dividend, b.divisor);
    });
    return merged;
}

} // namespace

QList<int> DivisorsAtLevel(const QList<int>& divisors, int level, int most)
{
    QList<int> kept;
    for (const int divisor : divisors) {
        // A negative most never equals the size, so no limit applies then.
        if (kept.size() == most)
            break;
        // Input order is kept, while duplicates and divisors the level cannot draw with are
        // skipped.
        if (LevelDraws(level, divisor) && !kept.contains(divisor))
            kept.append(divisor);
    }
    return kept;
}

bool WantsLongDivision(int level)
{
    constexpr int TwoDigits = 10;
    constexpr int ThreeDigits = 100;
    const LevelRule& rule = LevelOf(level).rule;
    const int largestDivisor = rule.divisor.first + rule.divisor.count - 1;
    const int largestQuotient = rule.quotient.first + rule.quotient.count - 1;
    const int largestRemainder = rule.remainder == RemainderDraw::None ? 0 : largestDivisor - 1;
    // For divisors 2..9 and quotients 10..99 with remainders, this is min(maxDividend, 99 * 9 + 8
    // = 899).
    const int largestDividend = std::min(rule.maxDividend, largestQuotient * largestDivisor + largestRemainder);
    return largestDivisor >= TwoDigits || largestDividend >= ThreeDigits;
}

QList<int> LevelsOf(const QList<SheetProblem>& problems)
{
    QSet<int> levels;
    for (const SheetProblem& sheet : problems) {
        for (const int level : sheet.levels)
            levels.insert(level);
    }
    // QSet has no order, hence the sort.
    QList<int> ascending(levels.cbegin(), levels.cend());
    std::sort(ascending.begin(), ascending.end());
    return ascending;
}

std::optional<Problem> ProblemOf(int dividend, int divisor)
{
    // A divisor below 1 or a negative dividend gives no problem, so no division by zero or
    // negative remainder follows.
    if (divisor < 1 || dividend < 0)
        return std::nullopt;
    Problem problem;
    problem.Dividend = dividend;
    problem.Divisor = divisor;
    problem.Quotient = dividend / divisor;
    problem.Remainder = dividend % divisor;
    problem.Line = ProblemLine(dividend, divisor);
    return problem;
}

QList<SheetProblem> LevelSheet(int level, int count, RandomSource& random)
{
    SheetBuilder sheet(count, random);
    sheet.FillWithLevel(level);
    return sheet.Take();
}

QList<SheetProblem> PupilSheet(const PupilSheetInput& input, int count, RandomSource& random)
{
    SheetBuilder sheet(count, random);
    // Retries come first, most frequent first. One whose problem is already on the sheet is
    // skipped without taking a place.
    for (const ProblemToRetry& retry : MostFrequentFirst(input.retries)) {
        if (sheet.Full())
            break;
        const std::optional<Problem> problem = ProblemOf(retry.dividend, retry.divisor);
        if (problem && !sheet.Holds(*problem))
            sheet.Add(*problem, SheetProblemOrigin::Retry, retry.levels);
    }

    // Each kept divisor gets at most ProblemsPerWeakDivisor new problems and stops early once its
    // unused dividends run out.
    for (const int divisor : DivisorsAtLevel(input.weakDivisors, input.lastLevel, WeakDivisorsOnPupilSheet)) {
        for (int made = 0; made < ProblemsPerWeakDivisor && !sheet.Full(); ++made) {
            const std::optional<Problem> problem = sheet.MakeNew(input.lastLevel, divisor);
            if (!problem)
                break;
            sheet.Add(*problem, SheetProblemOrigin::WeakDivisor, {input.lastLevel});
        }
    }

    sheet.FillWithLevel(input.lastLevel);
    return sheet.Take();
}

QList<SheetProblem> ClassSheet(const QList<int>& weakDivisors, int level, int count, RandomSource& random)
{
    SheetBuilder sheet(count, random);
    QList<int> divisors = DivisorsAtLevel(weakDivisors, level, WeakDivisorsOnClassSheet);
    // Each pass adds one new problem for each remaining divisor and drops a divisor once MakeNew
    // finds nothing unused. With divisors 7 and 8 and room for 5, the sheet gets 7, 8, 7, 8, 7.
    while (!sheet.Full() && !divisors.isEmpty()) {
        for (auto divisor = divisors.begin(); divisor != divisors.end() && !sheet.Full();) {
            const std::optional<Problem> problem = sheet.MakeNew(level, *divisor);
            if (!problem) {
                // erase returns the next divisor, so the iterator is not advanced here.
                divisor = divisors.erase(divisor);
                continue;
            }
            sheet.Add(*problem, SheetProblemOrigin::WeakDivisor, {level});
            ++divisor;
        }
    }
    // Whatever room the weak divisors left is filled from the level, with repeats only when it
    // runs out of new problems.
    sheet.FillWithLevel(level);
    return sheet.Take();
}

} // namespace portena
