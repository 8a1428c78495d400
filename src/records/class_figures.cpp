// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/class_figures.h"

#include "state/levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <tuple>

namespace portena {

namespace {

// Tenths in one percent's worth of the whole: a rate of first over questions times this is in
// tenths of a percent, so 1 of 3 gives 333, that is 33.3 %.
constexpr int Decimal = 10;
constexpr int PercentTenths = 1000;
// Seconds this close together are counted in an array rather than sorted.
constexpr qint64 DenseSecondsSpan = 1 << 16;
// Divisors up to this are counted in an array: every level's are.
constexpr qint32 DenseDivisors = LargestDivisor + 1;

// AllLevels takes a cell of any level; otherwise the level must match, and in either case the
// cell's date must lie in the range.
bool Selected(const Cell& cell, int level, const DateRange& range)
{
    return (level == AllLevels || cell.level == level) && range.Contains(cell.date);
}

// The seconds at two ranks of the sorted values, counted in an array.
std::pair<qint32, qint32> DenseRanks(const std::vector<SecondsCount>& counts, qint32 least, qint32 most,
                                     qint64 lower, qint64 upper)
{
    // One slot per second from least to most. The caller sends only spans below DenseSecondsSpan,
    // so there are at most 65536 slots. Repeated entries for one second add into the same slot.
    std::vector<qint64> perSecond(std::size_t(qint64(most) - least + 1));
    for (const SecondsCount& count : counts)
        perSecond[std::size_t(count.seconds - least)] += count.count;
    // Both start at most; the walk replaces each once the running count passes its rank.
    std::pair<qint32, qint32> found{most, most};
    bool lowerFound = false;
    qint64 passed = 0;
    for (std::size_t i = 0; i < perSecond.size(); ++i) {
        passed += perSecond[i];
        // A zero-based rank r lies in the first second at which the running count exceeds r. For 3
        // s twice and 5 s once, total 3 and both ranks 1: after 3 s the count is 2 > 1, so both
        // are 3.
        if (!lowerFound && passed > lower) {
            found.first = least + qint32(i);
            lowerFound = true;
        }
        // upper is never below lower, so one second can settle both ranks in the same step, and
        // the walk stops as soon as the upper one is found.
        if (passed > upper) {
            found.second = least + qint32(i);
            break;
        }
    }
    return found;
}

std::pair<qint32, qint32> SortedRanks(std::vector<SecondsCount>& counts, qint64 lower, qint64 upper)
{
    // Entries that repeat a second stay apart after sorting; the running count over them gives the
    // same ranks as one merged entry.
    std::sort(counts.begin(), counts.end(),
              [](const SecondsCount& a, const SecondsCount& b) { return a.seconds < b.seconds; });
    // counts is not empty here: MedianTenths calls this only when the total is above zero.
    std::pair<qint32, qint32> found{counts.back().seconds, counts.back().seconds};
    bool lowerFound = false;
    qint64 passed = 0;
    for (const SecondsCount& count : counts) {
        passed += count.count;
        if (!lowerFound && passed > lower) {
            found.first = count.seconds;
            lowerFound = true;
        }
        if (passed > upper) {
            found.second = count.seconds;
            break;
        }
    }
    return found;
}

void Add(Figures& figures, const Cell& cell, std::vector<SecondsCount>& seconds)
{
    figures.first += cell.first;
    figures.later += cell.later;
    figures.missed += cell.missed;
    // A fresh Figures has an invalid firstDate, so the first cell's date is taken as it is rather
    // than compared.
    figures.firstDate = figures.firstDate.isValid() ? std::min(figures.firstDate, cell.date) : cell.date;
    figures.lastDate = std::max(figures.lastDate, cell.date);
    AddSeconds(cell.seconds, seconds);
}

} // namespace

std::optional<int> RateTenths(int first, int questions)
{
    if (questions <= 0)
        return std::nullopt;
    // Doubling both sides and adding questions rounds half up in integers: first 1 of 16 gives
    // (2000 + 16) / 32 = 63, from 62.5. qint64 keeps 2000 times first from overflowing int.
    const qint64 twice = 2 * qint64(first) * PercentTenths;
    return int((twice + questions) / (2 * qint64(questions)));
}

std::optional<int> Figures::FirstTryRateTenths() const
{
    return RateTenths(first, Questions());
}

std::optional<int> MedianTenths(std::vector<SecondsCount>& counts)
{
    qint64 total = 0;
    qint32 least = 0;
    qint32 most = 0;
    for (const SecondsCount& count : counts) {
        // While total is still zero each entry seeds least and most afresh, so zero-count entries
        // before the first counted one do not widen the span.
        least = total == 0 ? count.seconds : std::min(least, count.seconds);
        most = total == 0 ? count.seconds : std::max(most, count.seconds);
        total += count.count;
    }
    if (total == 0)
        return std::nullopt;
    // The two middle ranks, one and the same for an odd count.
    const qint64 lower = (total - 1) / 2;
    // For total 4 the ranks are 1 and 2; for total 5 both are 2, so the odd case needs no branch.
    const qint64 upper = total / 2;
    // A span under DenseSecondsSpan is counted in an array without sorting; a wider one is sorted
    // in place, which is why counts is reordered.
    const auto [low, high] = qint64(most) - least < DenseSecondsSpan ? DenseRanks(counts, least, most, lower, upper)
                                                                     : SortedRanks(counts, lower, upper);
    constexpr int HalfInTenths = Decimal / 2;
    // The mean of the two middle seconds in tenths: 3 and 4 give (3 + 4) * 5 = 35, that is 3.5 s.
    return (low + high) * HalfInTenths;
}

Figures FiguresOf(const PupilSummary& pupil, int level, const DateRange& range)
{
    Figures figures;
    std::vector<SecondsCount> seconds;
    // Seconds are gathered only from the selected cells, and the median is taken once after the
    // whole pass.
    pupil.ForEachCell([&](const Cell& cell) {
        if (Selected(cell, level, range))
            Add(figures, cell, seconds);
    });
    figures.medianSecondsTenths = MedianTenths(seconds);
    return figures;
}

QString TenthsText(std::optional<int> tenths)
{
    if (!tenths)
        return {};
    // The sign is written apart: -5 split by / and % would read "0.-5", while its magnitude gives
    // "0.5" and then "-0.5".
    const int magnitude = std::abs(*tenths);
    const QString text = QStringLiteral("%1.%2").arg(magnitude / Decimal).arg(magnitude % Decimal);
    return *tenths < 0 ? QLatin1Char('-') + text : text;
}

QString DateText(QDate date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

namespace {

using QuestionsByLevel = std::array<int, LastLevel + 1>;

void CountLevel(QuestionsByLevel& questions, const Cell& cell)
{
    // Cells whose level is not a level are skipped, so the index stays inside the array.
    if (IsLevel(cell.level))
        questions[std::size_t(cell.level)] += cell.first + cell.later + cell.missed;
}

std::optional<int> LevelReached(const QuestionsByLevel& questions)
{
    // Scanning from the top down, the first level with at least LevelReachedQuestions questions is
    // the highest reached.
    for (int level = LastLevel; level >= FirstLevel; --level)
        if (questions[std::size_t(level)] >= LevelReachedQuestions)
            return level;
    return std::nullopt;
}

} // namespace

std::optional<int> HighestLevelReached(const PupilSummary& pupil, const DateRange& range)
{
    QuestionsByLevel questions{};
    pupil.ForEachCell([&](const Cell& cell) {
        if (range.Contains(cell.date))
            CountLevel(questions, cell);
    });
    return LevelReached(questions);
}

PupilOverview OverviewOf(const PupilSummary& pupil, const DateRange& range, const PupilOverview* whole)
{
    if (whole) {
        const Figures& all = whole->figures;
        // No valid lastDate in whole means the pupil has no cells at all; a range that holds both
        // its first and last dates holds every cell. Either way whole is the answer and the cells
        // are not read.
        if (!all.lastDate.isValid() || (range.Contains(all.firstDate) && range.Contains(all.lastDate)))
            return *whole;
    }
    PupilOverview overview;
    QuestionsByLevel questions{};
    std::vector<SecondsCount> seconds;
    pupil.ForEachCell([&](const Cell& cell) {
        if (!range.Contains(cell.date))
            return;
        Add(overview.figures, cell, seconds);
        CountLevel(questions, cell);
    });
    overview.figures.medianSecondsTenths = MedianTenths(seconds);
    overview.levelReached = LevelReached(questions);
    return overview;
}

QList<DayFigures> FiguresByDay(const PupilSummary& pupil, const DateRange& range)
{
    QList<DayFigures> days;
    std::vector<SecondsCount> seconds;
    DayFigures day;
    // A day whose cells count no questions is dropped; the day and its seconds are reset for the
    // next date.
    const auto close = [&] {
        day.figures.medianSecondsTenths = MedianTenths(seconds);
        if (day.figures.Questions() > 0)
            days.append(day);
        day = DayFigures{};
        seconds.clear();
    };
    // The cells of a day lie together.
    pupil.ForEachCell([&](const Cell& cell) {
        if (!range.Contains(cell.date))
            return;
        // A new date closes the day before it, which works only because a day's cells come
        // together.
        if (day.date.isValid() && cell.date != day.date)
            close();
        day.date = cell.date;
        Add(day.figures, cell, seconds);
    });
    // The last day is still open after the pass and is closed here.
    close();
    return days;
}

namespace {

// Most frequent first; problems sorted by problem keep that order in ties.
QList<TroubleProblem> MostFrequentFirst(const std::vector<ProblemCount>& byProblem)
{
    QList<TroubleProblem> problems;
    problems.reserve(qsizetype(byProblem.size()));
    for (const ProblemCount& problem : byProblem)
        problems.append({problem.dividend, problem.divisor, problem.later, problem.missed});
    // Key is (count, missed), descending: with equal counts, later 2 and missed 1 goes before
    // later 3 and missed 0. Stable sort keeps the input order for full ties.
    std::stable_sort(problems.begin(), problems.end(), [](const TroubleProblem& a, const TroubleProblem& b) {
        return std::tuple(a.Count(), a.missed) > std::tuple(b.Count(), b.missed);
    });
    return problems;
}

} // namespace

QList<TroubleProblem> TroubleProblems(const PupilSummary& pupil, const DateRange& range)
{
    // A pupil's problems are a few thousand at most: gathered and sorted,
    // without the class's table of every problem.
    std::vector<ProblemCount> problems;
    pupil.ForEachCell([&](const Cell& cell) {
        if (range.Contains(cell.date))
            AddProblems(cell.problems, problems);
    });
    Settle(problems);
    return MostFrequentFirst(problems);
}

QList<TroubleProblem> ClassTroubleProblems(const ClassSummary& summary, int level, const DateRange& range)
{
    ProblemTally tally;
    for (const DayProblems& day : summary.problems) {
        // Same level and date filter as Selected, on the class's days of problems.
        if ((level == AllLevels || day.level == level) && range.Contains(day.date))
            tally.Add(day.packed);
    }
    return MostFrequentFirst(tally.Take());
}

std::optional<int> DivisorFigures::FirstTryRateTenths() const
{
    return RateTenths(first, questions);
}

QList<DivisorFigures> FiguresByDivisor(const ClassSummary& summary, int level, const DateRange& range)
{
    // Indexed by divisor itself, so divisors within every level's range need no search.
    std::vector<DivisorFigures> dense(std::size_t{DenseDivisors});
    // Divisors no level has, settled now and then.
    std::vector<DivisorCount> larger;
    std::size_t settledLarger = 0;
    for (const DivisorCount& count : summary.divisors) {
        if ((level != AllLevels && count.level != level) || !range.Contains(count.date))
            continue;
        if (count.divisor >= DenseDivisors) {
            larger.push_back({{}, 0, count.divisor, count.questions, count.first});
            // Settled again only once the list has grown past twice its size at the last settling
            // plus DenseDivisors, so settling happens at sizes that grow geometrically.
            if (larger.size() > 2 * settledLarger + DenseDivisors) {
                Settle(larger);
                settledLarger = larger.size();
            }
            continue;
        }
        DivisorFigures& figures = dense[std::size_t(count.divisor)];
        figures.questions += count.questions;
        figures.first += count.first;
    }
    Settle(larger);

    // By divisor, which breaks the last ties below.
    QList<DivisorFigures> divisors;
    // Dense divisors are listed in ascending order, and the larger ones only after them.
    for (qint32 divisor = 0; divisor < DenseDivisors; ++divisor)
        if (dense[std::size_t(divisor)].questions > 0)
            divisors.append({divisor, dense[std::size_t(divisor)].questions, dense[std::size_t(divisor)].first});
    for (const DivisorCount& count : larger)
        divisors.append({count.divisor, count.questions, count.first});
    // Exact fractions, so that two rates that round alike still sort apart;
    // then the divisor with more questions, then the smaller divisor.
    std::stable_sort(divisors.begin(), divisors.end(), [](const DivisorFigures& a, const DivisorFigures& b) {
        // Cross products compare first over questions without division: 2 of 3 against 667 of 1000
        // gives 2000 against 2001, so 2 of 3 sorts first though both round to 66.7 %.
        const qint64 left = qint64(a.first) * b.questions;
        const qint64 right = qint64(b.first) * a.questions;
        if (left != right)
            return left < right;
        return a.questions > b.questions;
    });
    return divisors;
}

namespace {

// The normal quantile of a two-sided 95 % interval.
constexpr double WilsonZ = 1.96;

// The Wilson score interval's lower end for share of n.
double WilsonLowerBound(int share, int n)
{
    // No questions give a bound of zero.
    if (n <= 0)
        return 0.0;
    const double p = double(share) / n;
    const double zz = WilsonZ * WilsonZ;
    const double centre = p + zz / (2.0 * n);
    const double spread = WilsonZ * std::sqrt(p * (1.0 - p) / n + zz / (4.0 * double(n) * n));
    // For 5 missed of 10 the bound is about 0.24; for 400 of 1000 it is about 0.37. The larger
    // class ranks weaker though its share is lower.
    return (centre - spread) / (1.0 + zz / n);
}

double MissBound(const DivisorFigures& d)
{
    // The share is the questions not right at the first try.
    return WilsonLowerBound(d.questions - d.first, d.questions);
}

} // namespace

void RankWeakestFirst(QList<DivisorFigures>& divisors)
{
    std::sort(divisors.begin(), divisors.end(), [](const DivisorFigures& a, const DivisorFigures& b) {
        if (a.Few() != b.Few())
            return b.Few();
        const double boundA = MissBound(a);
        const double boundB = MissBound(b);
        if (boundA != boundB)
            return boundA > boundB;
        // Pairs order by more questions first, then by the smaller divisor.
        return std::pair(b.questions, a.divisor) < std::pair(a.questions, b.divisor);
    });
}

QList<DivisorFigures> MostMissedDivisors(const ClassSummary& summary, int level, const DateRange& range)
{
    QList<DivisorFigures> divisors = FiguresByDivisor(summary, level, range);
    RankWeakestFirst(divisors);
    return divisors;
}

QList<DivisorFigures> PupilDivisors(const PupilSummary& pupil, const DateRange& range)
{
    std::vector<DivisorQuestions> counts;
    pupil.ForEachCell([&](const Cell& cell) {
        if (range.Contains(cell.date))
            AddDivisors(cell.divisors, counts);
    });
    // After settling, each count turns into one DivisorFigures, and the list is ranked as the
    // class's is.
    Settle(counts);
    QList<DivisorFigures> divisors;
    divisors.reserve(qsizetype(counts.size()));
    for (const DivisorQuestions& count : counts)
        divisors.append({count.divisor, count.questions, count.first});
    RankWeakestFirst(divisors);
    return divisors;
}

QList<int> WeakDivisors(const QList<DivisorFigures>& ranked)
{
    QList<int> weak;
    for (const DivisorFigures& d : ranked)
        if (d.first < d.questions)
            weak.append(d.divisor);
    return weak;
}

} // namespace portena
