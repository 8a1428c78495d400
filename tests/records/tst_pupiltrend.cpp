// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// A pupil's figures by day or by week and the sentence on their trend,
// worked out by hand on one small pupil built straight from counts.

#include "records/class_figures.h"
#include "records/class_summary.h"
#include "records/pupil_trend.h"

#include <QTest>

using namespace portena;

// Registered as a metatype so that QTest::addColumn<DateRange> and QFETCH can carry a DateRange
// through the data table of a test.
Q_DECLARE_METATYPE(portena::DateRange)

namespace {

// One hand-typed day at one level. The pairs in seconds add up to first + later ○ lines. The first
// cell's {{4, 2}, {6, 2}} gives 4 4 6 6, one time for each of its 3 + 1 answers right.
struct HandCell {
    QDate date;
    int level;
    int first;
    int later;
    int missed;
    std::vector<SecondsCount> seconds;   // sorted, of the ○ lines
};

// The same previous date is handed to every PackCell call across the loop, so cells go in exactly
// in the order they are listed. The name is fixed because only the counts matter here.
PupilSummary PupilOf(const QList<HandCell>& cells)
{
    PupilSummary pupil;
    pupil.name = QStringLiteral("はなこ");
    QDate previous;
    for (const HandCell& cell : cells)
        PackCell(Cell{cell.date, cell.level, cell.first, cell.later, cell.missed, {}, {}, {}}, cell.seconds, {}, {}, previous,
                 pupil.cells);
    return pupil;
}

// Across a year end and a month end. By week (from Monday):
//   2024-12-16: 4 questions, 3 first (75.0 %), seconds 4 4 6 6 (5.0)
//   2024-12-30: 10 questions, 7 first (70.0 %), seconds 3 3 3 3 5 5 8 8 (4.0)
//   2025-01-27: 6 questions, 5 first (83.3 %), seconds 2 2 2 3 3 (2.0)
//   2025-02-03: 6 questions, 6 first (100.0 %), seconds 2 ×6 (2.0)
// Level 1 alone spans 13 days, so it goes by day.
PupilSummary Hanako()
{
    // Two cells share 2025-01-02, at levels 1 and 2. Taken together over all levels they make one
    // bucket of 6 questions, 5 first, seconds 3 3 3 3 8 8, as the last by-day row of buckets_data
    // expects.
    return PupilOf({
        {QDate(2024, 12, 20), 1, 3, 1, 0, {{4, 2}, {6, 2}}},
        {QDate(2024, 12, 30), 1, 2, 0, 2, {{5, 2}}},
        {QDate(2025, 1, 2), 1, 1, 1, 0, {{8, 2}}},
        {QDate(2025, 1, 2), 2, 4, 0, 0, {{3, 4}}},
        {QDate(2025, 1, 31), 2, 5, 0, 1, {{2, 3}, {3, 2}}},
        {QDate(2025, 2, 3), 2, 6, 0, 0, {{2, 6}}},
        // Opened without a counted question: no bucket.
        {QDate(2025, 2, 20), 3, 0, 0, 0, {}},
    });
}

// "first questions rate median" per bucket, the span first.
QStringList Texts(const PupilTrend& trend)
{
    // Each bucket line is built from the bucket's first date, its question count, and two tenths
    // values passed through TenthsText. For example, 3 first of 4 questions prints as 75.0.
    QStringList texts{trend.span == BucketSpan::Day ? QStringLiteral("day") : QStringLiteral("week")};
    for (const TrendBucket& bucket : trend.buckets)
        texts << QStringLiteral("%1 %2 %3 %4")
                     .arg(bucket.first.toString(Qt::ISODate))
                     .arg(bucket.figures.Questions())
                     .arg(TenthsText(bucket.figures.FirstTryRateTenths()), TenthsText(bucket.figures.medianSecondsTenths));
    return texts;
}

// Every question not right the first time goes into missed, so Questions() comes back as
// questions. For example, Made(5, 10, 60) holds 5 first, 5 missed and a median of 6.0 seconds.
Figures Made(int first, int questions, std::optional<int> medianTenths)
{
    Figures figures;
    figures.first = first;
    figures.missed = questions - first;
    figures.medianSecondsTenths = medianTenths;
    return figures;
}

} // namespace

class TestPupilTrend : public QObject {
    Q_OBJECT

private slots:
    void buckets_data();
    void buckets();
    void sentenceOfPupil_data();
    void sentenceOfPupil();
    void sentence_data();
    void sentence();
    void weekStartsMonday_data();
    void weekStartsMonday();
    void daysUpToAFortnight_data();
    void daysUpToAFortnight();
};

void TestPupilTrend::buckets_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<DateRange>("range");
    QTest::addColumn<QStringList>("expected");

    // Buckets are named by their Monday: 2024-12-20 is a Friday, so it falls under 2024-12-16. The
    // 2024-12-30 week runs across the year end into 2025-01-02, and Friday 2025-01-31 belongs to
    // the week of 2025-01-27.
    QTest::newRow("weeks over a year end and a month end")
        << AllLevels << DateRange{}
        << QStringList{"week", "2024-12-16 4 75.0 5.0", "2024-12-30 10 70.0 4.0", "2025-01-27 6 83.3 2.0",
                       "2025-02-03 6 100.0 2.0"};
    // Level 1 alone leaves 2024-12-20, 2024-12-30 and 2025-01-02. The 30 December day has 2 first
    // of 4 with 5 5, hence 50.0 and 5.0.
    QTest::newRow("one level over 13 days goes by day")
        << 1 << DateRange{}
        << QStringList{"day", "2024-12-20 4 75.0 5.0", "2024-12-30 4 50.0 5.0", "2025-01-02 2 50.0 8.0"};
    // Level 2 starts on 2025-01-02, which files under the Monday 2024-12-30. That week has 4
    // questions, all first, at 3 seconds each.
    QTest::newRow("another level by week")
        << 2 << DateRange{}
        << QStringList{"week", "2024-12-30 4 100.0 3.0", "2025-01-27 6 83.3 2.0", "2025-02-03 6 100.0 2.0"};
    // The week of 2024-12-30 only from 2025-01-01: 6 questions, seconds 3 3 3 3 8 8.
    QTest::newRow("a range cuts a week")
        << AllLevels << DateRange{QDate(2025, 1, 1), QDate(2025, 2, 28)}
        << QStringList{"week", "2024-12-30 6 83.3 3.0", "2025-01-27 6 83.3 2.0", "2025-02-03 6 100.0 2.0"};
    // This row goes by day although the range covers 28 days. Only the counted dates, 01-31 and
    // 02-03, set the span; the 02-20 cell with no counted question does not widen it.
    QTest::newRow("a short period by day")
        << AllLevels << DateRange{QDate(2025, 1, 31), QDate(2025, 2, 28)}
        << QStringList{"day", "2025-01-31 6 83.3 2.0", "2025-02-03 6 100.0 2.0"};
    // Inside this range 2025-01-02 joins both levels: 5 first of 6 is 83.3, and the sorted seconds
    // 3 3 3 3 8 8 have a median of 3.0.
    QTest::newRow("all levels over 13 days by day")
        << AllLevels << DateRange{QDate(2024, 12, 20), QDate(2025, 1, 3)}
        << QStringList{"day", "2024-12-20 4 75.0 5.0", "2024-12-30 4 50.0 5.0", "2025-01-02 6 83.3 3.0"};
    // Level 3 has only the cell without counted questions, so no bucket comes out and the list
    // holds just the span.
    QTest::newRow("a level never counted") << 3 << DateRange{} << QStringList{"day"};
}

void TestPupilTrend::buckets()
{
    QFETCH(int, level);
    QFETCH(DateRange, range);
    QFETCH(QStringList, expected);
    QCOMPARE(Texts(TrendOf(Hanako(), level, range)), expected);
}

void TestPupilTrend::sentenceOfPupil_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<DateRange>("range");
    QTest::addColumn<QString>("expected");

    // Weeks 1–2: 14 questions, 10 first (71.4 %), median of 12 seconds 4.5;
    // weeks 3–4: 12 questions, 11 first (91.7 %), median 2.0.
    QTest::newRow("up and faster") << AllLevels << DateRange{}
                                   << QStringLiteral("1回目の正答率が 20 ポイント上がりました。"
                                                     "秒数の中央値は 2.5 秒へりました。");
    // Three days: the middle one is left out; 75.0 % and 5.0 against 50.0 % and 8.0.
    QTest::newRow("down and slower") << 1 << DateRange{}
                                     << QStringLiteral("1回目の正答率が 25 ポイント下がりました。"
                                                       "秒数の中央値は 3.0 秒ふえました。");
    // Three weeks, the middle one left out: 4 of 4 at 3.0 against 6 of 6 at 2.0.
    QTest::newRow("same rate, faster") << 2 << DateRange{}
                                       << QStringLiteral("1回目の正答率は変わりませんでした。"
                                                         "秒数の中央値は 1.0 秒へりました。");
    // The range starts on 2025-02-01 and has a null end. That leaves one counted day, 2025-02-03,
    // so a single bucket and nothing to compare.
    QTest::newRow("one day is too little") << AllLevels << DateRange{QDate(2025, 2, 1), QDate()} << TooLittleTrend;
    QTest::newRow("nothing is too little") << 3 << DateRange{} << TooLittleTrend;
}

void TestPupilTrend::sentenceOfPupil()
{
    QFETCH(int, level);
    QFETCH(DateRange, range);
    QFETCH(QString, expected);
    const PupilSummary pupil = Hanako();
    // HalvesOf is given the same level and range that built the trend, so the halves are taken
    // from the same cells as the buckets.
    QCOMPARE(TrendSentence(HalvesOf(pupil, TrendOf(pupil, level, range), level, range)), expected);
}

void TestPupilTrend::sentence_data()
{
    QTest::addColumn<int>("firstBefore");
    QTest::addColumn<int>("questionsBefore");
    // A median of -1 is turned into no median by the lambda in sentence(); every other value is
    // tenths of a second.
    QTest::addColumn<int>("medianBefore");   // tenths; -1 for none
    QTest::addColumn<int>("firstAfter");
    QTest::addColumn<int>("questionsAfter");
    QTest::addColumn<int>("medianAfter");
    QTest::addColumn<QString>("expected");

    // 5 of 10 against 8 of 10 is 50.0 % against 80.0 %, 30 points up. A median of 6.0 against 2.5
    // is 3.5 seconds fewer.
    QTest::newRow("up, fewer seconds") << 5 << 10 << 60 << 8 << 10 << 25 << QStringLiteral(
        "1回目の正答率が 30 ポイント上がりました。秒数の中央値は 3.5 秒へりました。");
    QTest::newRow("down, more seconds") << 9 << 10 << 30 << 6 << 10 << 45 << QStringLiteral(
        "1回目の正答率が 30 ポイント下がりました。秒数の中央値は 1.5 秒ふえました。");
    // 66.7 % against 66.3 %: under half a point is no change.
    QTest::newRow("same") << 2 << 3 << 40 << 55 << 83 << 40 << QStringLiteral(
        "1回目の正答率は変わりませんでした。秒数の中央値は変わりませんでした。");
    // 50.0 % against 50.5 %: half a point rounds to one.
    QTest::newRow("half a point") << 1 << 2 << 40 << 101 << 200 << 40 << QStringLiteral(
        "1回目の正答率が 1 ポイント上がりました。秒数の中央値は変わりませんでした。");
    // Only the rate clause is written when one half has no median: 50.0 % against 100.0 % is 50
    // points up.
    QTest::newRow("no seconds on one side") << 1 << 2 << -1 << 2 << 2 << 30
                                            << QStringLiteral("1回目の正答率が 50 ポイント上がりました。");
}

void TestPupilTrend::sentence()
{
    QFETCH(int, firstBefore);
    QFETCH(int, questionsBefore);
    QFETCH(int, medianBefore);
    QFETCH(int, firstAfter);
    QFETCH(int, questionsAfter);
    QFETCH(int, medianAfter);
    QFETCH(QString, expected);
    const auto median = [](int tenths) { return tenths < 0 ? std::nullopt : std::optional<int>(tenths); };
    const TrendHalves halves{Made(firstBefore, questionsBefore, median(medianBefore)),
                             Made(firstAfter, questionsAfter, median(medianAfter))};
    QCOMPARE(TrendSentence(halves), expected);
}

void TestPupilTrend::weekStartsMonday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("monday");
    QTest::newRow("a Monday") << QDate(2024, 12, 30) << QDate(2024, 12, 30);
    // A Sunday goes back to the Monday before it, not forward. Here that Monday is in the previous
    // year.
    QTest::newRow("a Sunday across a year end") << QDate(2025, 1, 5) << QDate(2024, 12, 30);
    QTest::newRow("a Saturday across a month end") << QDate(2025, 3, 1) << QDate(2025, 2, 24);
}

void TestPupilTrend::weekStartsMonday()
{
    QFETCH(QDate, date);
    QFETCH(QDate, monday);
    QCOMPARE(WeekStart(date), monday);
}

void TestPupilTrend::daysUpToAFortnight_data()
{
    QTest::addColumn<int>("daysApart");
    QTest::addColumn<QStringList>("expected");
    // From Wednesday 2025-03-05, 2 of 4 at 3 seconds each time.
    QTest::newRow("14 days by day") << 14 << QStringList{"day", "2025-03-05 4 50.0 3.0", "2025-03-19 4 50.0 3.0"};
    // Wednesday 2025-03-05 goes under Monday 2025-03-03. Fifteen days on is Thursday 2025-03-20,
    // under 2025-03-17. Fourteen days apart is still the day span.
    QTest::newRow("15 days by week") << 15 << QStringList{"week", "2025-03-03 4 50.0 3.0", "2025-03-17 4 50.0 3.0"};
}

void TestPupilTrend::daysUpToAFortnight()
{
    QFETCH(int, daysApart);
    QFETCH(QStringList, expected);
    const QDate first(2025, 3, 5);
    // Both cells hold 2 first and 2 missed with two ○ lines at 3 seconds, so each bucket reads 4
    // questions, 50.0, 3.0.
    const PupilSummary pupil = PupilOf({{first, 1, 2, 0, 2, {{3, 2}}}, {first.addDays(daysApart), 1, 2, 0, 2, {{3, 2}}}});
    // Called with only the pupil: all levels over the whole record, as the expected buckets show.
    const PupilTrend trend = TrendOf(pupil);
    QCOMPARE(Texts(trend), expected);
    // Both buckets are equal, so both clauses of the sentence say nothing changed.
    QCOMPARE(TrendSentence(HalvesOf(pupil, trend)),
             QStringLiteral("1回目の正答率は変わりませんでした。秒数の中央値は変わりませんでした。"));
}

QTEST_GUILESS_MAIN(TestPupilTrend)
#include "tst_pupiltrend.moc"
