#pragma once

// A practice sheet whole: its problems and the heading that says what they
// practise. The command line and the summary window make every kind of
// sheet through these functions, so the same inputs and seed give the same
// sheet from either.

#include "problems/worksheet.h"
#include "records/class_figures.h"
#include "records/class_summary.h"
#include "records/record_sets.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace portena {

class Clock;
class RandomSource;

struct WorksheetHeading {
    QString pupilName;   // empty: a line to write the name on
    QString about;       // what the sheet practises: "レベル3", a class's divisors
    QDate date;
    quint32 number = 0;  // printed on every page, so the same sheet can be made again
};

struct PracticeSheet {
    QList<SheetProblem> problems;
    WorksheetHeading heading;
};

// The seed a sheet is drawn with when none is given; it becomes the
// sheet's number.
quint32 SheetSeedFromClock(const Clock& clock);

// count problems of the level.
PracticeSheet LevelWorksheet(int level, int count, RandomSource& random);

// The pupil's sheet from their sets within the range, at the level they
// played last or, when given, at level; nothing when they have no set there.
std::optional<PracticeSheet> PupilWorksheet(const RecordSets& records, const QString& name, const DateRange& range,
                                        std::optional<int> level, int count, RandomSource& random);

// The class's sheet at the level, from the summary's counts within the
// range; the summary must have kept days.
PracticeSheet ClassWorksheet(const ClassSummary& summary, int level, const DateRange& range, int count,
                         RandomSource& random);

} // namespace portena
