// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/system_platform.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <vector>

using namespace portena;

// Checks TimeTextOf formatting, SystemClock's readings and sleep, and MersenneRandom's range,
// spread and seeding.
class TestSystemPlatform : public QObject {
    Q_OBJECT
private slots:
    void timeTextOf_data();
    void timeTextOf();
    void clockReadsTheTimeOfDay();
    void sleepWaits();
    void randomStaysBelowOne();
    void seedReproducesTheSequence();
};

void TestSystemPlatform::timeTextOf_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight") << 0 << "00:00:00";
    QTest::newRow("morning") << 10 * 3600 + 25 * 60 + 33 << "10:25:33";
    QTest::newRow("last second") << 86399 << "23:59:59";
    // 86461 seconds is one day plus 61, giving 00:01:01; the next row's -1 wraps back to 23:59:59,
    // so seconds are taken modulo a day in both directions.
    QTest::newRow("next day wraps") << 86400 + 61 << "00:01:01";
    QTest::newRow("before midnight wraps") << -1 << "23:59:59";
}

void TestSystemPlatform::timeTextOf()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(TimeTextOf(seconds), text);
}

void TestSystemPlatform::clockReadsTheTimeOfDay()
{
    SystemClock clock;
    // Two-digit hours 00 to 23, minutes and seconds 00 to 59.
    const QRegularExpression format(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$"));
    // Read until no second boundary falls between the readings.
    for (int tries = 0; tries < 100; ++tries) {
        const double before = clock.SecondsSinceMidnight();
        const QString text = clock.TimeText();
        const double after = clock.SecondsSinceMidnight();
        QVERIFY2(format.match(text).hasMatch(), qPrintable(text));
        QVERIFY(before >= 0.0 && after < 86400.0);
        // TimeText is read between two readings; only when both fall in the same whole second must
        // it match that second's text, otherwise another try is made, up to 100.
        if (std::floor(before) == std::floor(after)) {
            QCOMPARE(text, TimeTextOf(int(before)));
            break;
        }
    }
    QVERIFY(clock.Month() >= 1 && clock.Month() <= 12);
    QVERIFY(clock.Day() >= 1 && clock.Day() <= 31);
}

void TestSystemPlatform::sleepWaits()
{
    SystemClock clock;
    QElapsedTimer timer;
    timer.start();
    clock.Sleep(30);
    // A 30 ms sleep checked against 25 ms leaves slack for timer granularity.
    QVERIFY(timer.elapsed() >= 25);
    clock.Sleep(-5);   // nothing
}

void TestSystemPlatform::randomStaysBelowOne()
{
    MersenneRandom random;
    random.Seed(7);
    double sum = 0.0, low = 1.0, high = 0.0;
    const int draws = 200000;
    for (int n = 0; n < draws; ++n) {
        const double r = random.Next();
        QVERIFY(r >= 0.0 && r < 1.0);
        sum += r;
        low = std::min(low, r);
        high = std::max(high, r);
    }
    QVERIFY(std::abs(sum / draws - 0.5) < 0.01);
    // Over 200000 draws from seed 7 the mean must be within 0.01 of 0.5 and both ends of [0, 1)
    // must be nearly reached.
    QVERIFY(low < 0.001 && high > 0.999);
}

void TestSystemPlatform::seedReproducesTheSequence()
{
    MersenneRandom a, b;
    a.Seed(37533);
    b.Seed(37533);
    std::vector<double> first;
    for (int n = 0; n < 100; ++n) {
        first.push_back(a.Next());
        // Two generators with the same seed give the same values draw by draw.
        QCOMPARE(b.Next(), first.back());
    }
    // Seeding again restarts the sequence from its first value.
    a.Seed(37533);
    for (int n = 0; n < 100; ++n)
        QCOMPARE(a.Next(), first[std::size_t(n)]);
    b.Seed(37534);
    int same = 0;
    for (int n = 0; n < 100; ++n)
        same += b.Next() == first[std::size_t(n)];
    // A neighbouring seed shares none of the first 100 values at the same positions.
    QCOMPARE(same, 0);
}

QTEST_GUILESS_MAIN(TestSystemPlatform)
#include "tst_systemplatform.moc"
