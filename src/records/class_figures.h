// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The figures a teacher reads from the records: how many questions, how
// many right at the first try, how fast. Rates and medians are kept in
// tenths, so that every figure is exact and can be checked by hand. Each is
// drawn from the summary's counts, never from the files again.

#include "records/class_summary.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace portena {

// Any level, for the figures over all of them.
inline constexpr int AllLevels = 0;

// The days from first to last, both included; an invalid end leaves its
// side open. A range other than all days needs a summary that kept days.
struct DateRange {
    QDate first;
    QDate last;

    bool Contains(QDate date) const
    {
        return (!first.isValid() || date >= first) && (!last.isValid() || date <= last);
    }
};

// first / questions in tenths of a percent, a half rounded up; nothing
// without questions.
std::optional<int> RateTenths(int first, int questions);

struct Figures {
    int first = 0;
    int later = 0;
    int missed = 0;
    std::optional<int> medianSecondsTenths;   // of the ○ lines; nothing without any
    QDate firstDate;                           // of any set, counted questions or not
    QDate lastDate;

    int Questions() const { return first + later + missed; }
    // Percent, rounded half up to tenths; nothing without questions.
    std::optional<int> FirstTryRateTenths() const;
};

// The median of the counted seconds in tenths; nothing without any. Halves
// are exact in tenths. Reorders counts, which may hold repeats.
std::optional<int> MedianTenths(std::vector<SecondsCount>& counts);

Figures FiguresOf(const PupilSummary& pupil, int level = AllLevels, const DateRange& range = {});

// "12.5", "-0.5"; empty for nothing.
QString TenthsText(std::optional<int> tenths);
// "2005-03-14"; empty for no date.
QString DateText(QDate date);

// The highest level in which the pupil has at least this many questions.
inline constexpr int LevelReachedQuestions = 5;
std::optional<int> HighestLevelReached(const PupilSummary& pupil, const DateRange& range = {});

// A pupil's row of the class table: the figures of every level and the
// highest level reached, read in one pass over the cells.
struct PupilOverview {
    Figures figures;
    std::optional<int> levelReached;
};
// With whole, the pupil's overview of every day, a range that holds all of
// the pupil's days is answered from it, without their cells read again.
PupilOverview OverviewOf(const PupilSummary& pupil, const DateRange& range = {},
                         const PupilOverview* whole = nullptr);

// The figures below need a summary that kept days.

// The pupil's sets of one day together, days with counted questions only.
struct DayFigures {
    QDate date;
    Figures figures;
};
QList<DayFigures> FiguresByDay(const PupilSummary& pupil, const DateRange& range = {});

// A problem missed or got right only later.
struct TroubleProblem {
    qint32 dividend = 0;
    qint32 divisor = 0;
    int later = 0;
    int missed = 0;
    int Count() const { return later + missed; }
};
// The pupil's within the range (kept with Keep::Days); most frequent first.
QList<TroubleProblem> TroubleProblems(const PupilSummary& pupil, const DateRange& range = {});
// The class's, of one level (or all) within the range; most frequent first.
QList<TroubleProblem> ClassTroubleProblems(const ClassSummary& summary, int level = AllLevels,
                                           const DateRange& range = {});

// A divisor with fewer questions than this in a range tells little of the
// class: it is listed apart, after the others.
inline constexpr int TrustedDivisorQuestions = 10;

struct DivisorFigures {
    qint32 divisor = 0;
    int questions = 0;
    int first = 0;
    std::optional<int> FirstTryRateTenths() const;
    bool Few() const { return questions < TrustedDivisorQuestions; }
};
// For the whole class in one level (or all): lowest first-try rate first.
QList<DivisorFigures> FiguresByDivisor(const ClassSummary& summary, int level = AllLevels,
                                       const DateRange& range = {});

// The one order of weakness, weakest first, for the class's list and every
// practice sheet alike: divisors of fewer than TrustedDivisorQuestions
// questions after the others; within each part the highest Wilson lower
// bound (95 %) of the share of questions not right at the first try, so
// that a handful of questions cannot come before thousands by chance; then
// more questions, then the smaller divisor.
void RankWeakestFirst(QList<DivisorFigures>& divisors);
// The class's divisors in one level (or all), ranked weakest first.
QList<DivisorFigures> MostMissedDivisors(const ClassSummary& summary, int level = AllLevels,
                                         const DateRange& range = {});
// A pupil's divisors within the range (kept with Keep::Days), ranked
// weakest first.
QList<DivisorFigures> PupilDivisors(const PupilSummary& pupil, const DateRange& range = {});
// The divisors of a ranked list not always right at the first try, in its
// order.
QList<int> WeakDivisors(const QList<DivisorFigures>& ranked);

} // namespace portena
