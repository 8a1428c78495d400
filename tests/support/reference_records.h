#pragma once

// The record reader as it was before the summary counted as it read: every
// file decoded whole and every set and question kept, one file after the
// other in the order of their names, and the figures drawn from the kept
// questions. Slow and greedy, and simple enough to trust: the summary's
// figures are checked against it.

#include "platform/platform.h"
#include "records/class_figures.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace portena::testing::reference {

enum class Outcome { FirstTry, LaterTry, Missed, Open };

// A run of answer lines of one set with the same problem line.
struct Question {
    qint32 dividend = 0;
    qint32 divisor = 0;
    Outcome outcome = Outcome::Open;
};

// From a level-start line to the next level start, menu return or header.
struct RecordSet {
    int level = 0;
    QDate date;
    int hour = 0;
    int minute = 0;
    QList<Question> questions;
    QList<qint32> rightSeconds;   // of its ○ lines
};

struct Pupil {
    QString name;
    QList<RecordSet> sets;        // oldest first
};

struct ClassRecords {
    QList<Pupil> pupils;          // by name, in code-point order
    int filesRead = 0;
    int unreadFiles = 0;
    int unreadLines = 0;
};

FileResult<ClassRecords> ReadClassRecords(const Files& files, const Folder& folder);

struct Figures {
    int first = 0;
    int later = 0;
    int missed = 0;
    QList<qint32> rightSeconds;
    QDate lastDate;

    int Questions() const { return first + later + missed; }
    std::optional<int> FirstTryRateTenths() const;
    std::optional<int> MedianSecondsTenths() const;
    void Add(const RecordSet& set);
};

Figures FiguresOf(const Pupil& pupil, int level = AllLevels, const DateRange& range = {});
std::optional<int> HighestLevelReached(const Pupil& pupil, const DateRange& range = {});

struct DayFigures {
    QDate date;
    Figures figures;
};
QList<DayFigures> FiguresByDay(const Pupil& pupil, const DateRange& range = {});
QList<TroubleProblem> TroubleProblems(const Pupil& pupil, const DateRange& range = {});
QList<DivisorFigures> FiguresByDivisor(const ClassRecords& records, int level = AllLevels,
                                       const DateRange& range = {});

QByteArray SummaryCsv(const ClassRecords& records);

} // namespace portena::testing::reference
