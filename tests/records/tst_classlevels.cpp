// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The class by level and the periods of the school calendar, worked out by
// hand on a small class built straight from counts.

#include "state/levels.h"
#include "records/class_levels.h"
#include "records/class_periods.h"
#include "records/class_summary.h"

#include <QTest>

using namespace portena;

// Builds a five-pupil class by hand, packs its counts into cells through PackCell, and checks
// three readings of it: ClassLevels per pupil over a date range, MostMissedDivisors over the
// class's divisor rows, and PeriodRange over the school calendar. SmallClass builds a fresh
// summary for every test row, so no state passes from one row to the next. Text turns each pupil's
// levels into one line, so a data row gives its expectation as a list of strings in the order of
// the summary's pupils. DateRange and Period are declared as metatypes so that they can serve as
// test data columns.
Q_DECLARE_METATYPE(portena::DateRange)
Q_DECLARE_METATYPE(portena::Period)

namespace {

// Every set of the small class falls in April of this year, so each range below is a span of April
// days.
constexpr int Year = 2025;
constexpr int April = 4;

// One set of a pupil: the questions asked at a level on a day, and how many of them were right at
// the first try.
struct DayCount {
    int day;   // of April
    int level;
    int questions;
    int first;
};

// Each pupil's sets, by day and then level, as the builder packs them.
PupilSummary PupilOf(const QString& name, const QList<DayCount>& counts)
{
    PupilSummary pupil;
    pupil.name = name;
    // Starts as a null date, and the same variable goes to every PackCell call for this pupil, so
    // the packing can carry what it saw from one count to the next; the counts are given in date
    // order.
    QDate previous;
    // Each count becomes a cell of its date and level holding the first tries, then the remaining
    // questions (questions minus first), then zero; the empty braces leave the other parts empty.
    for (const DayCount& count : counts)
        PackCell(Cell{QDate(Year, April, count.day), count.level, count.first, count.questions - count.first, 0, {}, {}, {}},
                 {}, {}, {}, previous, pupil.cells);
    return pupil;
}

// あいこ moves up to level 3 and falters there; いつき is right at half;
// うみ last opened level 5 without finishing a question; えま went back
// down to level 1; おさむ's rate shows as 50.0 % but is below half.
ClassSummary SmallClass()
{
    ClassSummary summary;
    // Keeps the class by day, which the date ranges of the tests below pick from.
    summary.keep = Keep::Days;
    // On the 12th あいこ has sets at levels 2 and 3; her two level 3 days add up to 4+8 = 12
    // questions with 1+3 = 4 first tries, shown as 3:12/4.
    summary.pupils = {
        PupilOf(QStringLiteral("あいこ"), {{10, 1, 8, 6}, {12, 2, 6, 2}, {12, 3, 4, 1}, {20, 3, 8, 3}}),
        PupilOf(QStringLiteral("いつき"), {{10, 2, 10, 5}}),
        PupilOf(QStringLiteral("うみ"), {{11, 4, 10, 4}, {21, 5, 0, 0}}),
        PupilOf(QStringLiteral("えま"), {{11, 6, 9, 0}, {21, 1, 20, 19}}),
        PupilOf(QStringLiteral("おさむ"), {{13, 7, 2500, 1249}}),
    };
    // The class's questions by divisor: date, level, divisor, questions, first.
    const auto on = [](int day) { return QDate(Year, April, day); };
    // Over every day ÷6 sums to 8+12 = 20 questions with 2+8 = 10 first tries across the 10th and
    // the 20th; the level column plays no part, since the test asks for AllLevels.
    summary.divisors = {
        {on(10), 1, 6, 8, 2},  {on(10), 1, 7, 12, 9}, {on(11), 2, 8, 10, 3},
        {on(11), 2, 9, 4, 0},  {on(12), 3, 5, 9, 1},  {on(20), 1, 6, 12, 8},
    };
    return summary;
}

// "1:8/6 3:12/4 last3 stuck": each level's questions and first tries.
QString Text(const PupilLevels& levels)
{
    // Levels without questions are left out, so a level opened with none, such as うみ's level 5,
    // does not show.
    QStringList parts;
    for (int level = FirstLevel; level <= LastLevel; ++level)
        if (levels.At(level).questions > 0)
            parts << QStringLiteral("%1:%2/%3").arg(level).arg(levels.At(level).questions).arg(levels.At(level).first);
    // lastLevel is empty for a pupil with no question in the range, even one who opened a level
    // there, as うみ on the 21st shows.
    parts << (levels.lastLevel ? QStringLiteral("last%1").arg(*levels.lastLevel) : QStringLiteral("none"));
    if (levels.stuck)
        parts << QStringLiteral("stuck");
    return parts.join(QLatin1Char(' '));
}

QDate On(int year, int month, int day)
{
    return QDate(year, month, day);
}

} // namespace

class TestClassLevels : public QObject {
    Q_OBJECT
private slots:
    void levelsByHand_data();
    void levelsByHand();
    void divisorsOfFewQuestionsComeAfter_data();
    void divisorsOfFewQuestionsComeAfter();
    void periodsOfTheSchoolCalendar_data();
    void periodsOfTheSchoolCalendar();
};

void TestClassLevels::levelsByHand_data()
{
    QTest::addColumn<DateRange>("range");
    QTest::addColumn<QStringList>("expected");
    // An empty range takes every day; えま ends at level 1 after level 6, so her last level follows
    // the latest date, not the highest level.
    QTest::newRow("every day") << DateRange{}
                               << QStringList{"1:8/6 2:6/2 3:12/4 last3 stuck", "2:10/5 last2",
                                              "4:10/4 last4 stuck", "1:20/19 6:9/0 last1",
                                              "7:2500/1249 last7 stuck"};
    // Up to the 15th, あいこ's level 3 holds only the 12th: four questions with one first try. Though
    // that is under half, it is not marked stuck, while うみ's ten questions with four first tries
    // are, so four questions are too few for a level to count as stuck.
    QTest::newRow("first half of April") << DateRange{On(Year, April, 1), On(Year, April, 15)}
                                         << QStringList{"1:8/6 2:6/2 3:4/1 last3", "2:10/5 last2",
                                                        "4:10/4 last4 stuck", "6:9/0 last6",
                                                        "7:2500/1249 last7 stuck"};
    // Both ends are taken in: あいこ's sets of the 12th and the 20th count, and pupils with no set in
    // the span read none.
    QTest::newRow("12th to 20th") << DateRange{On(Year, April, 12), On(Year, April, 20)}
                                  << QStringList{"2:6/2 3:12/4 last3 stuck", "none", "none", "none",
                                                 "7:2500/1249 last7 stuck"};
    QTest::newRow("the 21st only") << DateRange{On(Year, April, 21), On(Year, April, 21)}
                                   << QStringList{"none", "none", "none", "1:20/19 last1", "none"};
    // A null first date leaves the start open, so this range reaches back to any date up to the
    // 9th.
    QTest::newRow("before any set") << DateRange{{}, On(Year, April, 9)}
                                    << QStringList{"none", "none", "none", "none", "none"};
}

void TestClassLevels::levelsByHand()
{
    QFETCH(DateRange, range);
    QFETCH(QStringList, expected);
    QStringList got;
    // Pupils come back in the order of the summary, one line each, matching the order of the
    // expected list.
    for (const PupilLevels& levels : ClassLevels(SmallClass(), range))
        got << Text(levels);
    QCOMPARE(got, expected);
}

void TestClassLevels::divisorsOfFewQuestionsComeAfter_data()
{
    // Each divisor's figures are summed over all its days in the range; ÷6, for example, is 8
    // questions on the 10th and 12 on the 20th.
    QTest::addColumn<DateRange>("range");
    QTest::addColumn<QStringList>("expected");   // divisor questions first, few marked
    // Every day: ÷8 30 %, ÷6 50 %, ÷7 75 %; then, with fewer than ten
    // questions each, ÷5 (8 of 9 missed) before ÷9 (4 of 4 missed): nine
    // questions tell more than four.
    QTest::newRow("every day") << DateRange{}
                               << QStringList{"8 10 3", "6 20 10", "7 12 9", "5 9 1 few", "9 4 0 few"};
    // Before the 20th ÷6 has only 8 questions.
    QTest::newRow("to the 15th") << DateRange{{}, On(Year, April, 15)}
                                 << QStringList{"8 10 3", "7 12 9", "5 9 1 few", "9 4 0 few", "6 8 2 few"};
}

void TestClassLevels::divisorsOfFewQuestionsComeAfter()
{
    QFETCH(DateRange, range);
    QFETCH(QStringList, expected);
    QStringList got;
    // Few() marks the rows with fewer than ten questions; in both rows those come after every row
    // with ten or more.
    for (const DivisorFigures& d : MostMissedDivisors(SmallClass(), AllLevels, range))
        got << QStringLiteral("%1 %2 %3%4").arg(d.divisor).arg(d.questions).arg(d.first).arg(d.Few() ? " few" : "");
    QCOMPARE(got, expected);
}

void TestClassLevels::periodsOfTheSchoolCalendar_data()
{
    QTest::addColumn<Period>("period");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("holdsToday");
    // Weeks run Monday to Sunday: a Sunday closes its week and a Monday opens one, even across the
    // end of the year.
    QTest::newRow("week of a Sunday") << Period::Week << On(2025, 6, 15) << On(2025, 6, 9) << On(2025, 6, 15) << true;
    QTest::newRow("week of a Monday") << Period::Week << On(2025, 6, 16) << On(2025, 6, 16) << On(2025, 6, 22) << true;
    QTest::newRow("week across the new year") << Period::Week << On(2024, 12, 31) << On(2024, 12, 30)
                                              << On(2025, 1, 5) << true;
    // A month is its calendar month, which runs to the 29th in a leap February.
    QTest::newRow("month of a leap February") << Period::Month << On(2024, 2, 10) << On(2024, 2, 1)
                                              << On(2024, 2, 29) << true;
    QTest::newRow("month on 12/31") << Period::Month << On(2024, 12, 31) << On(2024, 12, 1) << On(2024, 12, 31) << true;
    // Terms are January to March, April to July and September to December.
    QTest::newRow("term on 3/31") << Period::Term << On(2025, 3, 31) << On(2025, 1, 1) << On(2025, 3, 31) << true;
    QTest::newRow("term on 4/1") << Period::Term << On(2025, 4, 1) << On(2025, 4, 1) << On(2025, 7, 31) << true;
    QTest::newRow("term on 8/15: the one just ended") << Period::Term << On(2025, 8, 15) << On(2025, 4, 1)
                                                      << On(2025, 7, 31) << false;
    QTest::newRow("term on 9/1") << Period::Term << On(2025, 9, 1) << On(2025, 9, 1) << On(2025, 12, 31) << true;
    QTest::newRow("term on 12/31") << Period::Term << On(2025, 12, 31) << On(2025, 9, 1) << On(2025, 12, 31) << true;
    QTest::newRow("term on 1/1") << Period::Term << On(2026, 1, 1) << On(2026, 1, 1) << On(2026, 3, 31) << true;
    // The school year runs from April 1 to March 31, so dates from January to March fall in the
    // year that began the April before.
    QTest::newRow("school year on 3/31") << Period::SchoolYear << On(2025, 3, 31) << On(2024, 4, 1)
                                         << On(2025, 3, 31) << true;
    QTest::newRow("school year on 4/1") << Period::SchoolYear << On(2025, 4, 1) << On(2025, 4, 1)
                                        << On(2026, 3, 31) << true;
    QTest::newRow("school year on 12/31") << Period::SchoolYear << On(2024, 12, 31) << On(2024, 4, 1)
                                          << On(2025, 3, 31) << true;
    QTest::newRow("school year on 1/1") << Period::SchoolYear << On(2025, 1, 1) << On(2024, 4, 1)
                                        << On(2025, 3, 31) << true;
    // Period::All gives null dates at both ends, and such a range still holds today.
    QTest::newRow("everything") << Period::All << On(2025, 8, 15) << QDate() << QDate() << true;
}

void TestClassLevels::periodsOfTheSchoolCalendar()
{
    QFETCH(Period, period);
    QFETCH(QDate, today);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(bool, holdsToday);
    const DateRange range = PeriodRange(period, today);
    QCOMPARE(range.first, first);
    QCOMPARE(range.last, last);
    // August, the summer holiday, is in no term.
    QCOMPARE(range.Contains(today), holdsToday);
}

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestClassLevels)
#include "tst_classlevels.moc"
