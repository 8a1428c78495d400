// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state/seat_state.h"
#include "support/fake_platform.h"

#include <QTest>

using namespace portena;

class TestSeatState : public QObject {
    Q_OBJECT
private slots:
    void roundsHalfToEven_data();
    void roundsHalfToEven();
    void elapsedTimeCountsFromLevelStart();
    void elapsedTimeStaysTrueAcrossMidnight();
    void workTableHoldsAnyQuestionNumber();
};

// Half-way values go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The -0.5 row expects 0,
// not -1, so negatives follow the same rule.
void TestSeatState::roundsHalfToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("half down to even") << 2.5 << 2;
    QTest::newRow("half up to even") << 3.5 << 4;
    QTest::newRow("below half") << 40.49 << 40;
    QTest::newRow("above half") << 40.51 << 41;
    QTest::newRow("negative half") << -0.5 << 0;
    QTest::newRow("whole") << 37533.0 << 37533;
}

void TestSeatState::roundsHalfToEven()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
}

// Only the current seat's ElapsedTime is expected to change. Seats 1 and 3 must stay at their
// default 0.
void TestSeatState::elapsedTimeCountsFromLevelStart()
{
    DrillState state;
    testing::FakeClock clock;
    state.CurrentSeat = 2;
    clock.SetTime(10, 0, 0);
    // The start is kept as whole seconds. 10:00:00 is 36000.
    state.seat(2).StartTime = RoundHalfEven(clock.SecondsSinceMidnight());
    clock.Advance(52.4);
    UpdateElapsedTime(state, clock);
    // The clock moved 52.4 s, and the expected count is the whole 52.
    QCOMPARE(state.seat(2).ElapsedTime, 52);
    QCOMPARE(state.seat(1).ElapsedTime, 0);
    QCOMPARE(state.seat(3).ElapsedTime, 0);
}

// The start is 23:59:50, which is 86390. The check runs at 00:00:15, which is 15. The expected 25
// is 15 + 86400 - 86390, so the count has to wrap past midnight instead of going negative.
void TestSeatState::elapsedTimeStaysTrueAcrossMidnight()
{
    DrillState state;
    testing::FakeClock clock;
    state.CurrentSeat = 1;
    clock.SetTime(23, 59, 50);
    state.seat(1).StartTime = RoundHalfEven(clock.SecondsSinceMidnight());
    clock.SetTime(0, 0, 15);
    UpdateElapsedTime(state, clock);
    QCOMPARE(state.seat(1).ElapsedTime, 25);
}

void TestSeatState::workTableHoldsAnyQuestionNumber()
{
    WorkTable table;
    const int farQuestion = 5000;
    table.Set(QuotientSlot(99), 7.0f);
    table.Set(QuotientSlot(farQuestion), 42.0f);
    table.Set(MarkSlot(farQuestion + 1), 3.0f);
    QCOMPARE(table.Get(QuotientSlot(99)), 7.0f);
    QCOMPARE(table.Get(QuotientSlot(farQuestion)), 42.0f);
    QCOMPARE(table.Get(MarkSlot(farQuestion + 1)), 3.0f);
    // A slot that was never set reads as 0.
    QCOMPARE(table.Get(QuotientSlot(farQuestion + 2)), 0.0f);
    table.Clear();
    QCOMPARE(table.Get(QuotientSlot(farQuestion)), 0.0f);
    // After Clear, every value is gone and the stored slot count is back at InitialSlots, however
    // far the earlier Set calls reached.
    QCOMPARE(table.StoredSlots(), WorkTable::InitialSlots);
}

QTEST_GUILESS_MAIN(TestSeatState)
#include "tst_seatstate.moc"
