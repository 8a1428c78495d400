// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "problems/generation.h"
#include "state/seat_state.h"
#include "support/fake_platform.h"

#include <QSet>
#include <QTest>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <sys/wait.h>
#include <unistd.h>

using namespace portena;
using portena::testing::FakeRandom;

namespace {

// The r that makes draw(n, b) yield `value`: the middle of its interval.
double R(int value, int n, int b)
{
    // Draw(n, b) gives b + floor(r × n); taking the middle of the value's slice keeps rounding
    // away from its edges. Example: R(7, 8, 2) = 5.5 / 8 = 0.6875, and 0.6875 × 8 = 5.5 gives 2 +
    // 5 = 7.
    return (value - b + 0.5) / n;
}

// Appends the values to FakeRandom's queue; each draw takes the next one, and random.Draws counts
// how many were taken.
void Script(FakeRandom& random, std::initializer_list<double> values)
{
    for (double v : values)
        random.Script.push_back(v);
}

// Quotients of questions 1.. of a seat, as if generated before.
void StoreQuotients(Seat& seat, std::initializer_list<int> quotients)
{
    // Fills QuotientSlot(1..n) and then sets the question number to n, so the next AdvanceQuestion
    // returns n + 1.
    int q = 0;
    for (int quotient : quotients)
        seat.SeatWork.Set(QuotientSlot(++q), float(quotient));
    seat.SeatWork.Set(QuestionNumberSlot, float(q));
}

// Running smallest and largest values seen; it starts at INT_MAX / INT_MIN so the first value
// replaces both ends.
struct Range {
    int low;
    int high;
};

} // namespace

class TestGeneration : public QObject {
    Q_OBJECT
private slots:
    void drawSpansItsRange();
    void advanceQuestionCountsUp();
    void everyLevelStaysInItsRanges_data();
    void everyLevelStaysInItsRanges();
    void drawOrderPerLevel_data();
    void drawOrderPerLevel();
    void levelSevenRejectsRoundNumbers();
    void remaindersOfLevelsFiveAndSix_data();
    void remaindersOfLevelsFiveAndSix();
    void levelFiveWithDivisorTwoHasRemainderOne();
    void levelEightMixesExactAndRemainder();
    void levelOneWindowEndsAtQuestionOne();
    void levelTwoWindowIsFour();
    void levelThreeNeverRepeatsInASet();
    void firstQuestionComparesNothing();
    void slotsThreeAndFourBecomeZero();
    void problemLineAndText();
    void questionsFarAbove99();
    void unknownLevelStopsTheProgram_data();
    void unknownLevelStopsTheProgram();
};

// A draw of 0 gives the low end b, one just under 1 gives b + n − 1, and 0.5 over 88 values from
// 11 gives 11 + 44 = 55.
void TestGeneration::drawSpansItsRange()
{
    FakeRandom random;
    Script(random, {0.0, 0.999999999, 0.5, 1.0, -0.25});
    QCOMPARE(Draw(random, 8, 2), 2);
    QCOMPARE(Draw(random, 8, 2), 9);
    QCOMPARE(Draw(random, 88, 11), 55);
    // A stray value outside [0, 1) stays in the range.
    QCOMPARE(Draw(random, 8, 2), 9);
    // Values of 1.0 and −0.25 are clamped to 9 and 2 rather than leaving 2..9.
    QCOMPARE(Draw(random, 8, 2), 2);
    QCOMPARE(random.Draws, 5);
}

// A fresh seat starts at question 0. AdvanceQuestion adds one to QuestionNumberSlot and returns
// the new number, with no wrap at 99.
void TestGeneration::advanceQuestionCountsUp()
{
    Seat seat;
    QCOMPARE(AdvanceQuestion(seat), 1);
    QCOMPARE(seat.SeatWork.Get(QuestionNumberSlot), 1.0f);
    QCOMPARE(AdvanceQuestion(seat), 2);
    seat.SeatWork.Set(QuestionNumberSlot, 99.0f);
    QCOMPARE(AdvanceQuestion(seat), 100);
    QCOMPARE(seat.QuestionNumber(), 100);
}

// Each row gives a level's quotient, divisor and dividend ranges, whether the remainder is always
// 0 or always 1..D−1, and how many earlier questions the quotient may not repeat.
void TestGeneration::everyLevelStaysInItsRanges_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("qLow");
    QTest::addColumn<int>("qHigh");
    QTest::addColumn<int>("dLow");
    QTest::addColumn<int>("dHigh");
    QTest::addColumn<int>("nLow");
    QTest::addColumn<int>("nHigh");
    QTest::addColumn<bool>("exact");       // R always 0
    QTest::addColumn<bool>("remainder");   // R always 1..D-1
    QTest::addColumn<int>("window");
    // The divisor of level 5 is drawn from 2..9 but is never 9: 11 x 9 plus
    // a remainder passes 99.
    QTest::newRow("1") << 1 << 2 << 9 << 2 << 9 << 4 << 81 << true << false << 5;
    QTest::newRow("2") << 2 << 10 << 49 << 2 << 9 << 20 << 99 << true << false << 4;
    QTest::newRow("3") << 3 << 12 << 97 << 2 << 9 << 100 << 873 << true << false << 27;
    QTest::newRow("4") << 4 << 11 << 83 << 12 << 90 << 132 << 999 << true << false << 27;
    QTest::newRow("5") << 5 << 11 << 49 << 2 << 8 << 23 << 99 << false << true << 27;
    QTest::newRow("6") << 6 << 11 << 90 << 11 << 90 << 122 << 999 << false << true << 27;
    // Level 7's largest dividend is its largest quotient times its largest divisor: 998 × 9 =
    // 8982.
    QTest::newRow("7") << 7 << 11 << 998 << 2 << 9 << 22 << 998 * 9 << true << false << 27;
    // Level 8 is neither all exact nor all with remainder; both kinds are counted in
    // levelEightMixesExactAndRemainder.
    QTest::newRow("8") << 8 << 11 << 98 << 2 << 98 << 22 << 2999 << false << false << 27;
}

// The seed 1000 + level makes each level's 25000 problems reproducible. Every problem must be a
// true division inside the row's ranges and must be stored in its question's slots.
void TestGeneration::everyLevelStaysInItsRanges()
{
    QFETCH(int, level);
    QFETCH(int, qLow);
    QFETCH(int, qHigh);
    QFETCH(int, dLow);
    QFETCH(int, dHigh);
    QFETCH(int, nLow);
    QFETCH(int, nHigh);
    QFETCH(bool, exact);
    QFETCH(bool, remainder);
    QFETCH(int, window);

    FakeRandom random;
    random.Seed(quint32(1000 + level));
    Range seenQ{INT_MAX, INT_MIN};
    Range seenD{INT_MAX, INT_MIN};
    const int sets = 2500;
    Seat seat;
    for (int set = 0; set < sets; ++set) {
        // Resetting the number to 0 starts a set without clearing old slots; question 1 then looks
        // back at nothing, since the window starts at qMax(1, q − window).
        seat.SeatWork.Set(QuestionNumberSlot, 0.0f);   // a new set of ten, as a level start
        for (int question = 1; question <= 10; ++question) {
            const int q = AdvanceQuestion(seat);
            QCOMPARE(q, question);
            const Problem p = GenerateProblem(seat, level, q, random);
            const int Q = p.Quotient, D = p.Divisor, Rm = p.Remainder, N = p.Dividend;
            // Checks N = Q × D + R with 0 ≤ R < D, the shape every generated problem must have.
            if (!(N == Q * D + Rm && Rm >= 0 && Rm < D))
                QFAIL(qPrintable(QStringLiteral("not a division: %1").arg(p.Line)));
            if (Q < qLow || Q > qHigh || D < dLow || D > dHigh || N < nLow || N > nHigh)
                QFAIL(qPrintable(QStringLiteral("out of range: %1 R %2").arg(p.Line).arg(Rm)));
            if (exact && Rm != 0)
                QFAIL(qPrintable(QStringLiteral("remainder at an exact level: %1").arg(p.Line)));
            if (remainder && Rm == 0)
                QFAIL(qPrintable(QStringLiteral("exact at a remainder level: %1").arg(p.Line)));
            if (level == 7 && (Q % 10 == 0 || N % 100 == 0))
                QFAIL(qPrintable(QStringLiteral("level 7 round number: %1").arg(p.Line)));
            // The generator writes Q and R as floats into the slots of question q; a mismatch here
            // means a later answer check would compare against the wrong values.
            if (seat.SeatWork.Get(QuotientSlot(q)) != float(Q)
                || seat.SeatWork.Get(RemainderSlot(q)) != float(Rm))
                QFAIL(qPrintable(QStringLiteral("slots differ: %1").arg(p.Line)));
            // The line and text are compared only in the first 100 sets; ProblemText is the line
            // plus one trailing blank.
            if (set < 100) {
                QCOMPARE(p.Line, ProblemLine(N, D));
                QCOMPARE(seat.ProblemText, p.Line + QLatin1Char(' '));
            }
            // With a window of 27, every earlier question of the set of ten is compared; level 1's
            // window of 5 and level 2's of 4 leave the first questions out at question 7 or 6.
            for (int i = qMax(1, q - window); i < q; ++i)
                if (seat.SeatWork.Get(QuotientSlot(i)) == float(Q))
                    QFAIL(qPrintable(QStringLiteral("question %1 repeats question %2").arg(q).arg(i)));
            seenQ = {qMin(seenQ.low, Q), qMax(seenQ.high, Q)};
            seenD = {qMin(seenD.low, D), qMax(seenD.high, D)};
        }
    }
    // The whole ranges are reached.
    QCOMPARE(seenQ.low, qLow);
    QCOMPARE(seenQ.high, qHigh);
    QCOMPARE(seenD.low, dLow);
    // Level 6 reaches divisor 90 only as 11 x 90 with a remainder up to 9,
    // too rarely for this many problems; drawOrderPerLevel scripts it.
    if (level != 6)
        QCOMPARE(seenD.high, dHigh);
}

// Each row scripts the exact draws in order. R's n and b give the level's draw ranges, for example
// 89 quotients from 10 at level 2 (10..98) and 88 divisors from 12 at level 4 (12..99). A rejected
// problem redraws both quotient and divisor.
void TestGeneration::drawOrderPerLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<double>>("draws");
    QTest::addColumn<int>("dividend");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("remainder");

    QTest::newRow("1: Q, D") << 1 << QList<double>{R(7, 8, 2), R(3, 8, 2)} << 21 << 3 << 0;
    // 49 × 3 = 147 passes level 2's largest dividend of 99, so both are drawn again.
    QTest::newRow("2: 49 x 3 rejected, then 12 x 8")
        << 2 << QList<double>{R(49, 89, 10), R(3, 8, 2), R(12, 89, 10), R(8, 8, 2)} << 96 << 8 << 0;
    // 10 × 9 = 90 is below level 3's smallest dividend of 100; 97 × 9 = 873 is accepted.
    QTest::newRow("3: 10 x 9 rejected, then 97 x 9")
        << 3 << QList<double>{R(10, 88, 10), R(9, 8, 2), R(97, 88, 10), R(9, 8, 2)} << 873 << 9 << 0;
    // The divisor is drawn from 12..99, and 91 lies beyond level 4's largest divisor of 90.
    QTest::newRow("4: 11 x 91 rejected, then 11 x 90")
        << 4 << QList<double>{R(11, 88, 11), R(91, 88, 12), R(11, 88, 11), R(90, 88, 12)} << 990 << 90 << 0;
    // The remainder is floor(r × D): 0.6 × 4 = 2.4 gives 2, so 23 × 4 + 2 = 94.
    QTest::newRow("5: Q, D, R") << 5 << QList<double>{R(23, 88, 11), R(4, 8, 2), 0.6} << 94 << 4 << 2;
    QTest::newRow("6: Q, D, R") << 6 << QList<double>{R(20, 88, 11), R(45, 80, 11), 0.99} << 944 << 45 << 44;
    // 10.5 / 90 × 90 gives a remainder of 10, and 11 × 90 + 10 = 1000 passes 999; each redraw
    // costs three draws.
    QTest::newRow("6: 11 x 90 + 10 = 1000 rejected, then 11 x 90 + 9 = 999")
        << 6 << QList<double>{R(11, 88, 11), R(90, 80, 11), 10.5 / 90, R(11, 88, 11), R(90, 80, 11), 9.5 / 90}
        << 999 << 90 << 9;
    QTest::newRow("7: Q, D") << 7 << QList<double>{R(998, 988, 11), R(9, 8, 2)} << 8982 << 9 << 0;
    // A third draw K from 1..9 decides at level 8 whether a remainder is drawn: in these rows K of
    // 1 or 5 takes a fourth draw, while K of 6 or 9 does not. Here 0.5 × 97 = 48.5 gives 48.
    QTest::newRow("8: Q, D, K 5, R")
        << 8 << QList<double>{R(30, 88, 11), R(97, 97, 2), R(5, 9, 1), 0.5} << 30 * 97 + 48 << 97 << 48;
    QTest::newRow("8: Q, D, K 5, R drawn 0")
        << 8 << QList<double>{R(30, 88, 11), R(7, 97, 2), R(1, 9, 1), 0.0} << 210 << 7 << 0;
    QTest::newRow("8: Q, D, K 6, no R")
        << 8 << QList<double>{R(30, 88, 11), R(97, 97, 2), R(6, 9, 1)} << 2910 << 97 << 0;
    // 31 × 97 = 3007 passes 2999, so all three draws are made again.
    QTest::newRow("8: 31 x 97 rejected, then K 9")
        << 8 << QList<double>{R(31, 88, 11), R(97, 97, 2), R(9, 9, 1), R(98, 88, 11), R(30, 97, 2), R(9, 9, 1)}
        << 2940 << 30 << 0;
}

// Question 1 of a fresh seat compares against no earlier quotient, so only the scripted values
// decide the problem. The draw count catches extra or missing draws.
void TestGeneration::drawOrderPerLevel()
{
    QFETCH(int, level);
    QFETCH(QList<double>, draws);
    QFETCH(int, dividend);
    QFETCH(int, divisor);
    QFETCH(int, remainder);

    FakeRandom random;
    for (double r : draws)
        random.Script.push_back(r);
    Seat seat;
    const Problem p = GenerateProblem(seat, level, AdvanceQuestion(seat), random);
    QCOMPARE(p.Dividend, dividend);
    QCOMPARE(p.Divisor, divisor);
    QCOMPARE(p.Remainder, remainder);
    QCOMPARE(p.Quotient, (dividend - remainder) / divisor);
    QCOMPARE(random.Draws, int(draws.size()));   // every scripted draw, and no more
}

// Each attempt costs two draws: 25 × 4 = 100 and 75 × 4 = 300 are multiples of 100, and the
// quotients 20 and 470 end in 0, so only the fifth pair, 998 × 9, is accepted.
void TestGeneration::levelSevenRejectsRoundNumbers()
{
    FakeRandom random;
    Script(random, {R(25, 988, 11), R(4, 8, 2),     // 100: dividend a multiple of 100
                    R(75, 988, 11), R(4, 8, 2),     // 300
                    R(20, 988, 11), R(3, 8, 2),     // quotient ending in 0
                    R(470, 988, 11), R(7, 8, 2),    // quotient ending in 0
                    R(998, 988, 11), R(9, 8, 2)});  // 8982 accepted
    Seat seat;
    const Problem p = GenerateProblem(seat, 7, AdvanceQuestion(seat), random);
    QCOMPARE(p.Quotient, 998);
    QCOMPARE(p.Divisor, 9);
    QCOMPARE(p.Dividend, 8982);
    QCOMPARE(random.Draws, 10);
}

void TestGeneration::remaindersOfLevelsFiveAndSix_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<double>("remainderDraw");
    QTest::addColumn<int>("remainder");
    QTest::newRow("5, D 2, drawn 0 -> 3 -> 1") << 5 << 2 << 0.0 << 1;
    QTest::newRow("5, D 2, drawn 1 stays 1") << 5 << 2 << 0.9 << 1;
    QTest::newRow("5, D 3, drawn 0 -> 2") << 5 << 3 << 0.0 << 2;
    QTest::newRow("5, D 3, drawn 1") << 5 << 3 << 0.4 << 1;
    QTest::newRow("5, D 4, drawn 0 -> 3") << 5 << 4 << 0.0 << 3;
    QTest::newRow("5, D 8, drawn 0 -> 3") << 5 << 8 << 0.1 << 3;
    QTest::newRow("5, D 8, drawn 7") << 5 << 8 << 0.95 << 7;
    QTest::newRow("6, D 11, drawn 0 -> 3") << 6 << 11 << 0.0 << 3;
    QTest::newRow("6, D 11, drawn 10") << 6 << 11 << 0.99 << 10;
    QTest::newRow("6, D 40, drawn 0 -> 3") << 6 << 40 << 0.01 << 3;
}

// The quotient is fixed at 11 so that only the divisor and the remainder draw vary. The rows show
// a drawn 0 becoming 3, or D − 1 when the divisor is 2 or 3.
void TestGeneration::remaindersOfLevelsFiveAndSix()
{
    QFETCH(int, level);
    QFETCH(int, divisor);
    QFETCH(double, remainderDraw);
    QFETCH(int, remainder);

    FakeRandom random;
    // Divisor draw width and base: level 5 draws 2..9, level 6 draws 11..90.
    const int dN = level == 5 ? 8 : 80, dB = level == 5 ? 2 : 11;
    Script(random, {R(11, 88, 11), R(divisor, dN, dB), remainderDraw});
    Seat seat;
    const Problem p = GenerateProblem(seat, level, AdvanceQuestion(seat), random);
    QCOMPARE(p.Divisor, divisor);
    QCOMPARE(p.Remainder, remainder);
    QCOMPARE(p.Dividend, 11 * divisor + remainder);
    QCOMPARE(seat.SeatWork.Get(RemainderSlot(1)), float(remainder));
    QCOMPARE(random.Draws, 3);
}

// With divisor 2, 1 is the only remainder that is not 0, so every such problem must have it. The
// count above 100 shows the case really occurred.
void TestGeneration::levelFiveWithDivisorTwoHasRemainderOne()
{
    FakeRandom random;
    random.Seed(5);
    int withTwo = 0;
    for (int set = 0; set < 2000; ++set) {
        Seat seat;
        for (int n = 0; n < 10; ++n) {
            const Problem p = GenerateProblem(seat, 5, AdvanceQuestion(seat), random);
            if (p.Divisor == 2) {
                ++withTwo;
                QCOMPARE(p.Remainder, 1);
            }
        }
    }
    QVERIFY(withTwo > 100);
}

// Over 20000 seeded problems, both exact problems and problems with a remainder must occur often,
// dividends never pass 2999, and four-digit dividends do occur.
void TestGeneration::levelEightMixesExactAndRemainder()
{
    FakeRandom random;
    random.Seed(8);
    int exact = 0, withRemainder = 0, fourDigits = 0;
    for (int set = 0; set < 2000; ++set) {
        Seat seat;
        for (int n = 0; n < 10; ++n) {
            const Problem p = GenerateProblem(seat, 8, AdvanceQuestion(seat), random);
            QVERIFY(p.Dividend <= 2999);
            (p.Remainder == 0 ? exact : withRemainder)++;
            if (p.Dividend >= 1000)
                ++fourDigits;
        }
    }
    QVERIFY(exact > 1000);
    QVERIFY(withRemainder > 1000);
    QVERIFY(fourDigits > 100);
}

void TestGeneration::levelOneWindowEndsAtQuestionOne()
{
    // Scripted: at question 7 the quotients of questions 2..6 are drawn
    // again first, and the quotient of question 1 is then accepted.
    FakeRandom random;
    Seat seat;
    StoreQuotients(seat, {5, 2, 3, 4, 6, 7});
    // A rejected quotient still uses up its divisor draw, so each scripted repeat is a pair; five
    // pairs plus the accepted one make 12 draws.
    for (int repeated : {2, 3, 4, 6, 7})
        Script(random, {R(repeated, 8, 2), R(2, 8, 2)});
    Script(random, {R(5, 8, 2), R(4, 8, 2)});
    const int q = AdvanceQuestion(seat);
    QCOMPARE(q, 7);
    const Problem p = GenerateProblem(seat, 1, q, random);
    QCOMPARE(p.Quotient, 5);
    QCOMPARE(p.Dividend, 20);
    QCOMPARE(random.Draws, 12);

    // Seeded: question 7 never repeats 2..6 and does repeat 1 sometimes.
    random.Seed(17);
    int repeatsFirst = 0;
    for (int set = 0; set < 3000; ++set) {
        Seat fresh;
        for (int n = 0; n < 7; ++n)
            GenerateProblem(fresh, 1, AdvanceQuestion(fresh), random);
        const float seventh = fresh.SeatWork.Get(QuotientSlot(7));
        for (int i = 2; i <= 6; ++i)
            QVERIFY(fresh.SeatWork.Get(QuotientSlot(i)) != seventh);
        if (fresh.SeatWork.Get(QuotientSlot(1)) == seventh)
            ++repeatsFirst;
    }
    QVERIFY(repeatsFirst > 100);
}

// At question 6, a window of 4 covers questions 2..5: the quotients 12 and 15 are drawn again,
// while 11 from question 1 is accepted.
void TestGeneration::levelTwoWindowIsFour()
{
    FakeRandom random;
    Seat seat;
    StoreQuotients(seat, {11, 12, 13, 14, 15});
    Script(random, {R(12, 89, 10), R(2, 8, 2),    // question 2's: drawn again
                    R(15, 89, 10), R(2, 8, 2),    // question 5's: drawn again
                    R(11, 89, 10), R(2, 8, 2)});  // question 1's: accepted
    const Problem p = GenerateProblem(seat, 2, AdvanceQuestion(seat), random);
    QCOMPARE(p.Quotient, 11);
    QCOMPARE(random.Draws, 6);
    QCOMPARE(seat.SeatWork.Get(QuotientSlot(6)), 11.0f);
}

// A window of 27 covers the whole set of ten, so each of the 3000 sets must hold ten different
// quotients.
void TestGeneration::levelThreeNeverRepeatsInASet()
{
    FakeRandom random;
    random.Seed(3);
    for (int set = 0; set < 3000; ++set) {
        Seat seat;
        QSet<int> quotients;
        for (int n = 0; n < 10; ++n)
            quotients.insert(GenerateProblem(seat, 3, AdvanceQuestion(seat), random).Quotient);
        QCOMPARE(quotients.size(), 10);
    }
}

void TestGeneration::firstQuestionComparesNothing()
{
    // Stale quotients of questions 2..9 from an earlier set do not matter.
    FakeRandom random;
    Seat seat;
    StoreQuotients(seat, {0, 40, 40, 40, 40, 40, 40, 40, 40});
    // StoreQuotients left the number at 9; resetting it makes the next question 1, which compares
    // against no slot.
    seat.SeatWork.Set(QuestionNumberSlot, 0.0f);
    Script(random, {R(40, 88, 10), R(5, 8, 2)});
    const Problem p = GenerateProblem(seat, 3, AdvanceQuestion(seat), random);
    QCOMPARE(p.Quotient, 40);
    QCOMPARE(random.Draws, 2);
}

// Generating a question sets that question's UnusedSlotA and UnusedSlotB to 0 and leaves its
// MarkSlot as it was.
void TestGeneration::slotsThreeAndFourBecomeZero()
{
    FakeRandom random;
    random.Seed(34);
    Seat seat;
    seat.SeatWork.Set(UnusedSlotA(1), 77.0f);
    seat.SeatWork.Set(UnusedSlotB(1), 88.0f);
    seat.SeatWork.Set(MarkSlot(1), 2.0f);   // not the generator's slot
    GenerateProblem(seat, 6, AdvanceQuestion(seat), random);
    QCOMPARE(seat.SeatWork.Get(UnusedSlotA(1)), 0.0f);
    QCOMPARE(seat.SeatWork.Get(UnusedSlotB(1)), 0.0f);
    QCOMPARE(seat.SeatWork.Get(MarkSlot(1)), 2.0f);
}

void TestGeneration::problemLineAndText()
{
    // The line is the dividend, a blank, U+00F7, a blank, the divisor, a blank and "=".
    QCOMPARE(ProblemLine(738, 6), QString::fromUtf8("738 ÷ 6 ="));
    QCOMPARE(ProblemLine(63, 7), QStringLiteral("63 ") + QChar(0x00F7) + QStringLiteral(" 7 ="));

    FakeRandom random;
    // 123 × 6 = 738 at level 7.
    Script(random, {R(123, 988, 11), R(6, 8, 2)});
    Seat seat;
    const Problem p = GenerateProblem(seat, 7, AdvanceQuestion(seat), random);
    QCOMPARE(p.Line, QString::fromUtf8("738 ÷ 6 ="));
    QCOMPARE(seat.ProblemText, QString::fromUtf8("738 ÷ 6 = "));
}

// Question numbers far above the first hundred must keep their own slots. The block 1491..1500 is
// filled with the pattern slot % 7 + 1, and from 1492 on it must survive question 150.
void TestGeneration::questionsFarAbove99()
{
    FakeRandom random;
    random.Seed(150);
    Seat seat;
    seat.SeatWork.Set(QuestionNumberSlot, 149.0f);
    for (int slot = 10 * 149 + 1; slot <= 10 * 149 + 10; ++slot)
        seat.SeatWork.Set(slot, float(slot % 7 + 1));
    seat.SeatWork.Set(QuotientSlot(149), 50.0f);

    // Question 149's quotient is inside question 150's window.
    Script(random, {R(50, 88, 10), R(4, 8, 2), R(51, 88, 10), R(4, 8, 2)});
    const int q = AdvanceQuestion(seat);
    QCOMPARE(q, 150);
    const Problem p = GenerateProblem(seat, 3, q, random);
    QCOMPARE(p.Quotient, 51);
    QCOMPARE(seat.SeatWork.Get(QuotientSlot(150)), 51.0f);
    QCOMPARE(seat.SeatWork.Get(RemainderSlot(150)), 0.0f);
    QCOMPARE(seat.SeatWork.Get(QuotientSlot(149)), 50.0f);
    for (int slot = 10 * 149 + 2; slot <= 10 * 149 + 10; ++slot)
        QCOMPARE(seat.SeatWork.Get(slot), float(slot % 7 + 1));

    // And on, far past the first table, at every level.
    for (int n = 0; n < 5000; ++n) {
        const int next = AdvanceQuestion(seat);
        const Problem more = GenerateProblem(seat, n % LevelCount + 1, next, random);
        QCOMPARE(seat.SeatWork.Get(QuotientSlot(next)), float(more.Quotient));
        QCOMPARE(seat.SeatWork.Get(RemainderSlot(next)), float(more.Remainder));
    }
    QCOMPARE(seat.QuestionNumber(), 5150);
    QCOMPARE(seat.SeatWork.Get(QuotientSlot(150)), 51.0f);
}

// Levels just outside FirstLevel..LastLevel, and a negative one.
void TestGeneration::unknownLevelStopsTheProgram_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("below the first") << FirstLevel - 1;
    QTest::newRow("past the last") << LastLevel + 1;
    QTest::newRow("negative") << -1;
}

// A level that no row of the level table holds is a fault of the program:
// it must stop, never draw a problem of some other level.
void TestGeneration::unknownLevelStopsTheProgram()
{
    QFETCH(int, level);
    // The bad call runs in a forked child, so its stop ends only the child and the parent can
    // inspect how it ended.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The child's stop is expected: no failure in the test log, no
        // crash report.
        qInstallMessageHandler(nullptr);
        // Restores the default SIGABRT action so that an abort ends the child by the signal.
        std::signal(SIGABRT, SIG_DFL);
        ::close(STDERR_FILENO);
        Seat seat;
        FakeRandom random;
        random.Seed(1);
        // If this returns, the child exits with success; _exit skips the exit handlers the child
        // inherited from the test process.
        GenerateProblem(seat, level, AdvanceQuestion(seat), random);
        ::_exit(EXIT_SUCCESS);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // The test fails only when the child exited normally with success, that is, when
    // GenerateProblem returned for an unknown level.
    QVERIFY2(!(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS), "a problem of an unknown level was drawn");
}

QTEST_GUILESS_MAIN(TestGeneration)
#include "tst_generation.moc"
