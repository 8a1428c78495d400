// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/worksheet_making.h"

#include "platform/platform.h"

#include <QStringList>
#include <algorithm>

namespace portena {

namespace {

const QString LevelAbout = QStringLiteral("レベル%1");
const QString RetriesAbout = QStringLiteral("　まちがえた問題 %1問");
const QString PupilDivisorsAbout = QStringLiteral("　にがてなわる数 %1");
const QString ClassDivisorsAbout = QStringLiteral("　クラスのにがてなわる数 %1");
const QString DivisorMark = QStringLiteral("÷%1");
const QString DivisorSeparator = QStringLiteral("・");

constexpr int MillisecondsPerSecond = 1000;

// The divisors of the sheet's weak-divisor problems, in their order.
QString WeakDivisorsText(const QList<SheetProblem>& problems)
{
    QList<int> divisors;
    for (const SheetProblem& sheet : problems) {
        if (sheet.origin == SheetProblemOrigin::WeakDivisor && !divisors.contains(sheet.problem.Divisor))
            divisors.append(sheet.problem.Divisor);
    }
    QStringList marks;
    for (const int divisor : divisors)
        marks << DivisorMark.arg(divisor);
    return marks.join(DivisorSeparator);
}

QString AboutText(const QList<SheetProblem>& problems, int level, const QString& divisorsLayout,
                  const QString& levelLayout = LevelAbout)
{
    QString about = levelLayout.arg(level);
    const auto retries = std::count_if(problems.cbegin(), problems.cend(), [](const SheetProblem& sheet) {
        return sheet.origin == SheetProblemOrigin::Retry;
    });
    if (retries > 0)
        about += RetriesAbout.arg(retries);
    const QString divisors = WeakDivisorsText(problems);
    if (!divisors.isEmpty())
        about += divisorsLayout.arg(divisors);
    return about;
}

} // namespace

quint32 SheetSeedFromClock(const Clock& clock)
{
    return quint32(clock.SecondsSinceMidnight() * MillisecondsPerSecond);
}

PracticeSheet LevelWorksheet(int level, int count, RandomSource& random)
{
    PracticeSheet sheet;
    sheet.problems = LevelSheet(level, count, random);
    sheet.heading.about = LevelAbout.arg(level);
    return sheet;
}

PracticeSheet PupilWorksheet(const QString& name, const PupilSheetInput& input, int count, RandomSource& random)
{
    PracticeSheet sheet;
    sheet.problems = PupilSheet(input, count, random);
    sheet.heading.pupilName = name;
    if (DivisorsAtLevel(input.weakDivisors, input.lastLevel, WeakDivisorsOnPupilSheet).isEmpty()) {
        sheet.heading.about = AboutText(sheet.problems, input.lastLevel, PupilDivisorsAbout, LevelPracticeAbout);
        sheet.notice = PupilHasNoWeakDivisors.arg(name).arg(input.lastLevel);
    } else {
        sheet.heading.about = AboutText(sheet.problems, input.lastLevel, PupilDivisorsAbout);
    }
    return sheet;
}

PracticeSheet ClassWorksheet(const QList<int>& weakDivisors, int level, int count, RandomSource& random)
{
    PracticeSheet sheet;
    sheet.problems = ClassSheet(weakDivisors, level, count, random);
    if (DivisorsAtLevel(weakDivisors, level, WeakDivisorsOnClassSheet).isEmpty()) {
        sheet.heading.about = LevelPracticeAbout.arg(level);
        sheet.notice = ClassHasNoWeakDivisors.arg(level);
    } else {
        sheet.heading.about = AboutText(sheet.problems, level, ClassDivisorsAbout);
    }
    return sheet;
}

} // namespace portena
