// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/worksheet_making.h"

#include "platform/platform.h"

#include <QStringList>
#include <algorithm>

namespace portena {

namespace {

// The %1 takes the whole list already joined by LevelsText, so a sheet of several levels still
// carries this prefix only once.
const QString LevelAbout = QStringLiteral("レベル%1");
const QString ListSeparator = QStringLiteral("・");
const QString EveryDayText = QStringLiteral("記録のあるすべての日");
const QString RetriesAbout = QStringLiteral("　まちがえた問題 %1問");
const QString PupilDivisorsAbout = QStringLiteral("　にがてなわる数 %1");
const QString ClassDivisorsAbout = QStringLiteral("　クラスのにがてなわる数 %1");
const QString DivisorMark = QStringLiteral("÷%1");

// SheetSeedFromClock multiplies by this: a reading of 3600 seconds gives the seed 3600000.
constexpr int MillisecondsPerSecond = 1000;
// Three levels or more in a row are written as a run, "1〜3".
constexpr int ShortestRun = 3;

// The divisors of the sheet's weak-divisor problems, in their order.
QString WeakDivisorsText(const QList<SheetProblem>& problems)
{
    // Divisors are kept in the order they are first met, and repeats are dropped. Problems with
    // divisors 7, 3, 7 give the marks "÷7" and "÷3".
    QList<int> divisors;
    for (const SheetProblem& sheet : problems) {
        // Only problems drawn for a weak divisor count here; a retry or a level problem with the
        // same divisor adds nothing.
        if (sheet.origin == SheetProblemOrigin::WeakDivisor && !divisors.contains(sheet.problem.Divisor))
            divisors.append(sheet.problem.Divisor);
    }
    QStringList marks;
    for (const int divisor : divisors)
        marks << DivisorMark.arg(divisor);
    // Empty when no problem came from a weak divisor; AboutText then leaves the divisor part off.
    return marks.join(ListSeparator);
}

// What the sheet's problems are: the levels they come from, or the missed
// problems of those levels when they are all it holds; then how many were
// missed and the weak divisors. A single level practised where weak
// divisors were asked for says so.
QString AboutText(const QList<SheetProblem>& problems, const QString& divisorsLayout, bool levelPractice)
{
    const QList<int> levels = LevelsOf(problems);
    const QString levelsText = LevelsText(levels);
    // Retries are counted by their origin alone, whatever level they were missed at.
    const auto retries = std::count_if(problems.cbegin(), problems.cend(), [](const SheetProblem& sheet) {
        return sheet.origin == SheetProblemOrigin::Retry;
    });
    // A sheet of retries only is named by RetriesOnlyAbout, with the levels in its %1. An empty
    // list never takes this branch, because retries must be above zero.
    if (retries > 0 && retries == problems.size())
        return RetriesOnlyAbout.arg(levelsText);
    // LevelPracticeAbout is used only for a single level; with two levels and levelPractice set,
    // the plain levels text is used.
    QString about = levelPractice && levels.size() == 1 ? LevelPracticeAbout.arg(levelsText) : levelsText;
    // Five retries among twenty problems append RetriesAbout with 5 after the levels.
    if (retries > 0)
        about += RetriesAbout.arg(retries);
    const QString divisors = WeakDivisorsText(problems);
    // divisorsLayout is either the pupil's or the class's wording; its %1 takes the joined divisor
    // marks.
    if (!divisors.isEmpty())
        about += divisorsLayout.arg(divisors);
    return about;
}

} // namespace

QString DaysText(const DateRange& range)
{
    // Only when neither end is valid does the range read as every day. A range with only a first
    // day gives that day, BetweenSign and nothing after.
    if (!range.first.isValid() && !range.last.isValid())
        return EveryDayText;
    const auto day = [](QDate date) { return date.isValid() ? date.toString(SheetDateFormat) : QString(); };
    return day(range.first) + BetweenSign + day(range.last);
}

QString LevelsText(const QList<int>& levels)
{
    QStringList parts;
    // Each pass takes the longest run of levels that go up by one from the first, then moves past
    // it. A repeated level ends a run.
    for (qsizetype first = 0; first < levels.size();) {
        qsizetype last = first;
        while (last + 1 < levels.size() && levels.at(last + 1) == levels.at(last) + 1)
            ++last;
        // For {1,2,3,5,6}, the run 1..3 is written as "1〜3". The run 5..6 is too short and is
        // written as "5" and "6", so the whole reads "レベル1〜3・5・6".
        if (last - first + 1 >= ShortestRun) {
            parts << QString::number(levels.at(first)) + BetweenSign + QString::number(levels.at(last));
        } else {
            for (qsizetype each = first; each <= last; ++each)
                parts << QString::number(levels.at(each));
        }
        first = last + 1;
    }
    // An empty list still gives the prefix, with nothing after it.
    return LevelAbout.arg(parts.join(ListSeparator));
}

quint32 SheetSeedFromClock(const Clock& clock)
{
    // Seconds since midnight are scaled by 1000 and cast to quint32, so two sheets made in the
    // same second get the same seed.
    return quint32(clock.SecondsSinceMidnight() * MillisecondsPerSecond);
}

PracticeSheet LevelWorksheet(int level, int count, RandomSource& random)
{
    PracticeSheet sheet;
    sheet.problems = LevelSheet(level, count, random);
    // The level sheet's heading leaves pupilName and period empty, which the pages draw as a blank
    // name line and no period in the footer.
    sheet.heading.about = LevelsText({level});
    return sheet;
}

PracticeSheet PupilWorksheet(const QString& name, const PupilSheetInput& input, int count, RandomSource& random)
{
    PracticeSheet sheet;
    sheet.problems = PupilSheet(input, count, random);
    sheet.heading.pupilName = name;
    // The sheet practises its level when DivisorsAtLevel finds none of the pupil's weak divisors
    // at their last level for WeakDivisorsOnPupilSheet. The same flag picks both the heading and
    // the notice.
    const bool levelPractice = DivisorsAtLevel(input.weakDivisors, input.lastLevel, WeakDivisorsOnPupilSheet).isEmpty();
    sheet.heading.about = AboutText(sheet.problems, PupilDivisorsAbout, levelPractice);
    // The name fills %1. The level then fills every remaining %2, since arg replaces all
    // occurrences of the lowest placeholder left.
    if (levelPractice)
        sheet.notice = PupilHasNoWeakDivisors.arg(name).arg(input.lastLevel);
    return sheet;
}

PracticeSheet ClassWorksheet(const QList<int>& weakDivisors, int level, int count, RandomSource& random)
{
    PracticeSheet sheet;
    sheet.problems = ClassSheet(weakDivisors, level, count, random);
    // When no weak divisor is found, the heading is set directly rather than through AboutText, so
    // retries and divisors are never listed on this path. The level fills both %1 of the notice.
    if (DivisorsAtLevel(weakDivisors, level, WeakDivisorsOnClassSheet).isEmpty()) {
        sheet.heading.about = LevelPracticeAbout.arg(LevelsText({level}));
        sheet.notice = ClassHasNoWeakDivisors.arg(level);
    } else {
        // levelPractice is false because the case without weak divisors is handled above.
        sheet.heading.about = AboutText(sheet.problems, ClassDivisorsAbout, false);
    }
    return sheet;
}

} // namespace portena
