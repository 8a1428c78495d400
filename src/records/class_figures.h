#pragma once

// The figures a teacher reads from the records: how many questions, how
// many right at the first try, how fast. Rates and medians are kept in
// tenths, so that every figure is exact and can be checked by hand.

#include "records/class_records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace portena {

// Any level, for the figures over all of them.
inline constexpr int AllLevels = 0;

struct Figures {
    int first = 0;
    int later = 0;
    int missed = 0;
    QList<qint32> rightSeconds;
    QDate lastDate;

    int Questions() const { return first + later + missed; }
    // Percent, rounded half up to tenths; nothing without questions.
    std::optional<int> FirstTryRateTenths() const;
    // The median of rightSeconds in tenths; nothing without ○ lines.
    std::optional<int> MedianSecondsTenths() const;

    // A set's questions, ○ seconds and date.
    void Add(const RecordSet& set);
};

Figures FiguresOf(const Pupil& pupil, int level = AllLevels);

// "12.5", "-0.5"; empty for nothing.
QString TenthsText(std::optional<int> tenths);
// "2005-03-14"; empty for no date.
QString DateText(QDate date);

// The highest level in which the pupil has at least this many questions.
inline constexpr int LevelReachedQuestions = 5;
std::optional<int> HighestLevelReached(const Pupil& pupil);

// The pupil's sets of one day together, days with counted questions only.
struct DayFigures {
    QDate date;
    Figures figures;
};
QList<DayFigures> FiguresByDay(const Pupil& pupil);

// A problem the pupil missed or got right only later.
struct TroubleProblem {
    qint32 dividend = 0;
    qint32 divisor = 0;
    int later = 0;
    int missed = 0;
    int Count() const { return later + missed; }
};
// Most frequent first.
QList<TroubleProblem> TroubleProblems(const Pupil& pupil);

struct DivisorFigures {
    qint32 divisor = 0;
    int questions = 0;
    int first = 0;
    std::optional<int> FirstTryRateTenths() const;
};
// For the whole class in one level (or all): lowest first-try rate first.
QList<DivisorFigures> FiguresByDivisor(const ClassRecords& records, int level = AllLevels);

} // namespace portena
