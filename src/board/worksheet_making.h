// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A practice sheet whole: its problems and the heading that says what they
// practise. The command line and the summary window make every kind of
// sheet through these functions (those from the records through
// ui/sheets/record_sheets.h), so the same inputs and seed give the same sheet from
// either.

#include "problems/worksheet.h"

#include <QDate>
#include <QList>
#include <QString>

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

// The pupil's sheet from what their sets tell, headed with their name.
PracticeSheet PupilWorksheet(const QString& name, const PupilSheetInput& input, int count, RandomSource& random);

// The class's sheet at the level, from its weakest divisors first.
PracticeSheet ClassWorksheet(const QList<int>& weakDivisors, int level, int count, RandomSource& random);

} // namespace portena
