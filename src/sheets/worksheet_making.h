// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A practice sheet whole: its problems and the heading that says what they
// practise. The command line and the summary window make every kind of
// sheet through these functions (those from the records through
// sheets/record_sheets.h), so the same inputs and seed give the same sheet from
// either.

#include "problems/worksheet.h"
#include "records/class_figures.h"

#include <QDate>
#include <QList>
#include <QString>

namespace portena {

class Clock;
class RandomSource;

struct WorksheetHeading {
    QString pupilName;   // empty: a line to write the name on
    QString about;       // what the sheet practises: "レベル1〜3", a class's divisors
    QString period;      // the days of the records it comes from; empty for a level's sheet
    QDate date;
    quint32 number = 0;  // printed on every page, so the same sheet can be made again
};

// How a sheet writes a day, and a period as "2026年4月1日〜2026年7月20日".
inline const QString SheetDateFormat = QStringLiteral("yyyy年M月d日");
inline const QString BetweenSign = QStringLiteral("〜");
QString DaysText(const DateRange& range);

// The levels as a sheet's heading names them: "レベル4", "レベル1〜6",
// "レベル2・5"; levels in ascending order.
QString LevelsText(const QList<int>& levels);

struct PracticeSheet {
    QList<SheetProblem> problems;
    WorksheetHeading heading;
    // Why a sheet asked for weak divisors practises its level instead, in
    // one sentence for the teacher; empty otherwise.
    QString notice;
};

// The heading of a sheet of one level's own problems where weak divisors
// were asked for and there are none, "レベル6 のれんしゅう"; of a sheet of
// missed problems only, with the levels they were missed at.
inline const QString LevelPracticeAbout = QStringLiteral("%1 のれんしゅう");
inline const QString RetriesOnlyAbout = QStringLiteral("まちがえた問題から（%1）");
inline const QString PupilHasNoWeakDivisors =
    QStringLiteral("%1 さんには、この期間にレベル%2 で出るわる数のにがてがないので、レベル%2 のれんしゅうにしました。");
inline const QString ClassHasNoWeakDivisors =
    QStringLiteral("クラスには、この期間にレベル%1 のにがてなわる数がないので、レベル%1 のれんしゅうにしました。");

// The seed a sheet is drawn with when none is given; it becomes the
// sheet's number.
quint32 SheetSeedFromClock(const Clock& clock);

// count problems of the level.
PracticeSheet LevelWorksheet(int level, int count, RandomSource& random);

// The pupil's sheet from what their sets tell, headed with their name; of
// their level's own problems, with a notice, when no weak divisor of theirs
// is drawn at that level.
PracticeSheet PupilWorksheet(const QString& name, const PupilSheetInput& input, int count, RandomSource& random);

// The class's sheet at the level, from its weakest divisors first; of the
// level's own problems, with a notice, when none is drawn at the level.
PracticeSheet ClassWorksheet(const QList<int>& weakDivisors, int level, int count, RandomSource& random);

} // namespace portena
