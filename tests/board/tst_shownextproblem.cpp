// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/board.h"
#include "drill/show_next_problem.h"
#include "state/seat_state.h"
#include "support/fake_platform.h"

#include <QTest>
#include <memory>

using namespace portena;
using Codes = QList<int>;
using Draws = QList<double>;

namespace {
// The panel pixels checked at panelTop must be this colour, and the board's FillColor is left at
// it afterwards.
const QColor White{255, 255, 255};
const QColor Black{0, 0, 0};
// Leftover drawing from before; every pixel outside the new panel must keep it.
const QColor Scribble{255, 0, 0};
// The size of the level and problem lines, and the FontSize ShowNextProblem leaves on the board.
constexpr int BoardPoints = 24;

// The value r for which floor(r * n) + base is `value`.
double Pick(int value, int n, int base)
{
    // Adding 0.5 puts r in the middle of its step, clear of rounding at either edge. Pick(9, 8, 2)
    // = (9 - 2 + 0.5) / 8 = 0.9375, and floor(0.9375 * 8) + 2 = 7 + 2 = 9.
    return (value - base + 0.5) / n;
}

void SetMarks(Seat& seat, int firstQuestion, const Codes& codes)
{
    // codes[i] is the mark code of question firstQuestion + i, stored as a float in that
    // question's MarkSlot.
    for (int i = 0; i < codes.size(); ++i)
        seat.SeatWork.Set(MarkSlot(firstQuestion + i), float(codes[i]));
}

void Cover(Board& board, const QColor& color)
{
    // FillRect includes both corners, so ClientWidth - 1 and ClientHeight - 1 cover the whole
    // board.
    board.FillRect(0, 0, Board::ClientWidth - 1, Board::ClientHeight - 1, color);
}
} // namespace

class TestShowNextProblem : public QObject {
    Q_OBJECT
private slots:
    void init();
    void drawsPanelAndPlacesEmptyBoxes_data();
    void drawsPanelAndPlacesEmptyBoxes();
    void longerDividendMovesBoxesByOneDigit_data();
    void longerDividendMovesBoxesByOneDigit();
    void levelLine_data();
    void levelLine();
    void instructionText_data();
    void instructionText();
    void stampsShownTimeAndResetsMissCount();

private:
    // Selects the seat, gives it the level, and runs ShowNextProblem against the fakes, which
    // record the controls and supply the scripted draws and the clock.
    void PutUp(int seat, int level);

    DrillState state_;
    std::unique_ptr<Board> board_;
    testing::FakeControls controls_;
    testing::FakeClock clock_;
    testing::FakeRandom random_;
};

// Everything starts new for each row, including the random script, so draws a row leaves unused
// cannot reach the next one.
void TestShowNextProblem::init()
{
    state_ = DrillState();
    board_ = std::make_unique<Board>();
    controls_ = testing::FakeControls();
    clock_ = testing::FakeClock();
    random_ = testing::FakeRandom();
}

void TestShowNextProblem::PutUp(int seat, int level)
{
    state_.CurrentSeat = qint16(seat);
    state_.seat(seat).SeatLevel = qint16(level);
    ShowNextProblem(state_, *board_, controls_, clock_, random_);
}

// The panel and boxes move 220 per seat: panelTop is 60, 280 and 500 for seats 1 to 3, and boxTop
// is always panelTop + 95. Each draw is consumed in order. For example, Pick(9, 8, 2) then Pick(7,
// 8, 2) give quotient 9 and divisor 7, hence "63 ÷ 7 =".
void TestShowNextProblem::drawsPanelAndPlacesEmptyBoxes_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("shownBefore");
    QTest::addColumn<int>("firstMarked");
    QTest::addColumn<Codes>("marks");
    QTest::addColumn<Draws>("draws");
    QTest::addColumn<QString>("levelLine");
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<int>("instructionPoints");
    QTest::addColumn<QString>("problemLine");
    QTest::addColumn<int>("panelTop");
    QTest::addColumn<int>("boxTop");

    QTest::newRow("seat 1, first problem of a set")
        << 1 << 1 << 0 << 1 << Codes{} << Draws{Pick(9, 8, 2), Pick(7, 8, 2)}
        << QStringLiteral("レベル 1 ( 1)  せいせき：") << QStringLiteral("次の計算をしましょう。") << 24
        << QStringLiteral("63 ÷ 7 =") << 60 << 155;
    // The question number comes from shownBefore: 4 shown makes this question 5. The line shows
    // the marks of questions 1 to 4 (codes 1, 3, 2, 1 → ○×△○). Level 8 prints its instruction at
    // 18 points.
    QTest::newRow("seat 3, mixed level, question 5")
        << 3 << 8 << 4 << 1 << Codes{1, 3, 2, 1} << Draws{Pick(50, 88, 11), Pick(20, 97, 2), Pick(9, 9, 1)}
        << QStringLiteral("レベル 8 ( 5)  せいせき：○×△○")
        << QStringLiteral("わり切れないときは、あまりを出しましょう。") << 18 << QStringLiteral("1000 ÷ 20 =")
        << 500 << 595;
    // Question 11 shows the marks of questions 2 to 10 only: the codes 2, 3, 1, 1, 2, 1, 3, 1, 3
    // give △×○○△○×○×.
    QTest::newRow("seat 2, question 11 after a third wrong try on question 10")
        << 2 << 5 << 10 << 1 << Codes{1, 2, 3, 1, 1, 2, 1, 3, 1, 3}
        << Draws{Pick(28, 88, 11), Pick(3, 8, 2), 0.5} << QStringLiteral("レベル 5 (11)  せいせき：△×○○△○×○×")
        << QStringLiteral("わりきれない場合は、あまりを出します。") << 24 << QStringLiteral("85 ÷ 3 =") << 280 << 375;
    // With 99 shown, the new question is 100. Its number fills three digits with no padding, and
    // the line shows the nine marks written from MarkSlot(91), those of questions 91 to 99. 82 × 9
    // gives the dividend 738.
    QTest::newRow("question 100, past the first table")
        << 1 << 3 << 99 << 91 << Codes{1, 1, 2, 1, 1, 1, 1, 1, 3} << Draws{Pick(82, 88, 10), Pick(9, 8, 2)}
        << QStringLiteral("レベル 3 (100)  せいせき：○○△○○○○○×") << QStringLiteral("次の計算をしましょう。") << 24
        << QStringLiteral("738 ÷ 9 =") << 60 << 155;
    // Question 101 reads the marks of questions 92 to 100. The draws give quotient 123 and divisor
    // 6, so the dividend is 738.
    QTest::newRow("question 101, marks read past the first table")
        << 3 << 7 << 100 << 92 << Codes{2, 2, 2, 2, 2, 2, 2, 2, 1} << Draws{Pick(123, 988, 11), Pick(6, 8, 2)}
        << QStringLiteral("レベル 7 (101)  せいせき：△△△△△△△△○") << QStringLiteral("次の計算をしましょう。") << 24
        << QStringLiteral("738 ÷ 6 =") << 500 << 595;
}

void TestShowNextProblem::drawsPanelAndPlacesEmptyBoxes()
{
    QFETCH(int, seat);
    QFETCH(int, level);
    QFETCH(int, shownBefore);
    QFETCH(int, firstMarked);
    QFETCH(Codes, marks);
    QFETCH(Draws, draws);
    QFETCH(QString, levelLine);
    QFETCH(QString, instruction);
    QFETCH(int, instructionPoints);
    QFETCH(QString, problemLine);
    QFETCH(int, panelTop);
    QFETCH(int, boxTop);

    // Control names count from 0 while seats count from 1.
    const int index = seat - 1;
    const int off = SeatBandOffset(seat);
    const QString quotientBox = ControlName("Text1", index);
    const QString remainderBox = ControlName("Text3", index);
    const QString label = ControlName("Label4", index);

    // Leftovers of the previous problem, which the new one must not keep.
    Seat& s = state_.seat(seat);
    // The question count, marks, active box, box texts and colours are all set to leftovers the
    // call must replace or clear.
    s.SeatWork.Set(QuestionNumberSlot, float(shownBefore));
    SetMarks(s, firstMarked, marks);
    s.ActiveBox = 1;
    controls_[quotientBox].text = QStringLiteral("12");
    controls_[quotientBox].back = White;
    controls_[remainderBox].text = QStringLiteral("3");
    controls_[remainderBox].back = ActiveBoxColor;
    Cover(*board_, Scribble);
    board_->ForeColor = Scribble;
    board_->FillColor = Scribble;
    board_->FillStyle = Board::Solid;
    for (double r : draws)
        random_.Script.push_back(r);
    // The handler copies the image at the moment of the refresh, to show what the board looked
    // like then rather than at the end.
    QImage atRefresh;
    int refreshes = 0;
    board_->SetRefreshHandler([&] {
        ++refreshes;
        atRefresh = board_->Image().copy();
    });

    PutUp(seat, level);

    // The same drawing made by hand, step by step.
    Board expected;
    Cover(expected, Scribble);
    expected.ForeColor = PanelColor;
    expected.FillColor = PanelColor;
    expected.FillStyle = Board::Solid;
    // The rectangle excludes its right and bottom edges, so the panel covers rows off + 60 to off
    // + 259, 200 rows. The pixel checks below probe just inside and just outside that band.
    expected.RoundRect(20, off + 60, 770, off + 260, 30, 30);
    const QImage clearedPanel = expected.Image().copy();
    expected.ForeColor = Black;
    expected.FontSize = BoardPoints;
    expected.CurrentX = 30;
    expected.CurrentY = off + 75;
    expected.Print(levelLine);
    expected.FontSize = instructionPoints;
    expected.CurrentX = 80;
    expected.CurrentY = off + 120;
    expected.Print(instruction);
    expected.FontSize = BoardPoints;
    expected.CurrentX = 96;
    expected.CurrentY = off + 160;
    expected.Print(problemLine);
    // The box positions are worked out from the width of the problem line at BoardPoints: the
    // quotient box sits at width + 100, the label at width + 238 and 10 lower, the remainder box
    // at width + 318.
    const int width = expected.TextWidth(problemLine);

    // An empty script shows every scripted draw was taken, so the problem drawn is the scripted
    // one.
    QVERIFY2(random_.Script.empty(), "the scripted problem was not drawn");
    QCOMPARE(refreshes, 1);
    // There is exactly one refresh, and the board at that moment holds the cleared panel without
    // any text, so all text is drawn after the refresh.
    QVERIFY2(atRefresh == clearedPanel, "the refresh does not show the cleared panel alone");
    QVERIFY2(board_->Image() == expected.Image(), "the board differs from the expected drawing");
    QCOMPARE(board_->Image().pixelColor(400, panelTop), White);
    QCOMPARE(board_->Image().pixelColor(400, panelTop + 199), White);
    QCOMPARE(board_->Image().pixelColor(400, panelTop - 1), Scribble);
    QCOMPARE(board_->Image().pixelColor(400, panelTop + 200), Scribble);

    QCOMPARE(QPoint(controls_[quotientBox].left, controls_[quotientBox].top), QPoint(width + 100, boxTop));
    QCOMPARE(QPoint(controls_[label].left, controls_[label].top), QPoint(width + 238, boxTop + 10));
    QCOMPARE(QPoint(controls_[remainderBox].left, controls_[remainderBox].top), QPoint(width + 318, boxTop));
    QCOMPARE(controls_[quotientBox].text, QString());
    QCOMPARE(controls_[remainderBox].text, QString());
    QCOMPARE(controls_[quotientBox].back, ActiveBoxColor);
    QCOMPARE(controls_[remainderBox].back, InactiveBoxColor);
    // Only this seat's two boxes and label are in Items.
    QCOMPARE(controls_.Items.size(), 3);   // no control of another seat touched
    QCOMPARE(s.ActiveBox, qint16(0));
    QCOMPARE(s.QuestionNumber(), shownBefore + 1);

    // The drawing state left behind, which whatever draws next on the board starts from.
    QCOMPARE(board_->ForeColor, Black);
    QCOMPARE(board_->FillColor, White);
    QCOMPARE(board_->FillStyle, int(Board::Transparent));
    QCOMPARE(board_->FontSize, BoardPoints);
}

// Each row uses the same quotient with two divisors, giving dividends one digit apart: 123 × 6 =
// 738 against 123 × 9 = 1107, and 50 × 19 = 950 against 50 × 20 = 1000.
void TestShowNextProblem::longerDividendMovesBoxesByOneDigit_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<Draws>("threeDigits");
    QTest::addColumn<Draws>("fourDigits");
    // 738 ÷ 6 against 1107 ÷ 9
    QTest::newRow("level 7") << 7 << Draws{Pick(123, 988, 11), Pick(6, 8, 2)}
                             << Draws{Pick(123, 988, 11), Pick(9, 8, 2)};
    // 950 ÷ 19 against 1000 ÷ 20, measured after the smaller instruction
    QTest::newRow("mixed level") << 8 << Draws{Pick(50, 88, 11), Pick(19, 97, 2), Pick(9, 9, 1)}
                                 << Draws{Pick(50, 88, 11), Pick(20, 97, 2), Pick(9, 9, 1)};
}

void TestShowNextProblem::longerDividendMovesBoxesByOneDigit()
{
    QFETCH(int, level);
    QFETCH(Draws, threeDigits);
    QFETCH(Draws, fourDigits);
    for (double r : threeDigits)
        random_.Script.push_back(r);
    // Seats 1 and 2 get their own controls, so both placements can be compared after both calls.
    PutUp(1, level);
    for (double r : fourDigits)
        random_.Script.push_back(r);
    PutUp(2, level);
    QVERIFY(random_.Script.empty());

    // The width of one digit is measured at the problem line's size, whatever size the level's
    // instruction used.
    board_->FontSize = BoardPoints;
    const int digit = board_->TextWidth(QStringLiteral("0"));
    for (const char* name : {"Text1", "Label4", "Text3"})
        QCOMPARE(controls_[ControlName(name, 1)].left - controls_[ControlName(name, 0)].left, digit);
}

void TestShowNextProblem::levelLine_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("q");
    // Code 1 shows ○, 2 shows △, 3 shows ×, and 0 or 4 show nothing. The question number is padded
    // to two characters, as in "( 1)".
    QTest::addColumn<Codes>("marks");   // codes of questions 1, 2, …
    QTest::addColumn<QString>("line");
    QTest::newRow("first problem, no marks") << 1 << 1 << Codes{} << QStringLiteral("レベル 1 ( 1)  せいせき：");
    QTest::newRow("question 1 ignores a stale mark") << 2 << 1 << Codes{3} << QStringLiteral("レベル 2 ( 1)  せいせき：");
    QTest::newRow("right, then wrong") << 1 << 3 << Codes{1, 3} << QStringLiteral("レベル 1 ( 3)  せいせき：○×");
    QTest::newRow("one-digit numbers padded") << 8 << 5 << Codes{2, 2, 1, 1}
                                              << QStringLiteral("レベル 8 ( 5)  せいせき：△△○○");
    // At question 6 the codes 1, 0, 4, 2, 3 of questions 1 to 5 give only ○△×.
    QTest::newRow("open and unknown codes show nothing")
        << 4 << 6 << Codes{1, 0, 4, 2, 3} << QStringLiteral("レベル 4 ( 6)  せいせき：○△×");
    QTest::newRow("question 11 shows questions 2 to 10")
        << 6 << 11 << Codes{3, 1, 1, 1, 1, 1, 1, 1, 1, 2} << QStringLiteral("レベル 6 (11)  せいせき：○○○○○○○○△");
    QTest::newRow("the current question's mark is shown too")
        << 3 << 4 << Codes{1, 1, 1, 2} << QStringLiteral("レベル 3 ( 4)  せいせき：○○○△");
}

// Calls LevelLine directly, with nothing drawn, on seat 2 with its marks written from question 1.
void TestShowNextProblem::levelLine()
{
    QFETCH(int, level);
    QFETCH(int, q);
    QFETCH(Codes, marks);
    QFETCH(QString, line);
    constexpr int Seat = 2;
    SetMarks(state_.seat(Seat), 1, marks);
    QCOMPARE(LevelLine(state_, Seat, level, q), line);
}

void TestShowNextProblem::instructionText_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    const QString plain = QStringLiteral("次の計算をしましょう。");
    const QString remainder = QStringLiteral("わりきれない場合は、あまりを出します。");
    // Levels 1 to 4 and 7 share the plain instruction, levels 5 and 6 share the one about
    // remainders, and level 8 has its own wording.
    for (int level : {1, 2, 3, 4, 7})
        QTest::addRow("level %d", level) << level << plain;
    for (int level : {5, 6})
        QTest::addRow("level %d", level) << level << remainder;
    QTest::newRow("level 8") << 8 << QStringLiteral("わり切れないときは、あまりを出しましょう。");
}

void TestShowNextProblem::instructionText()
{
    QFETCH(int, level);
    QFETCH(QString, text);
    QCOMPARE(InstructionText(level), text);
}

void TestShowNextProblem::stampsShownTimeAndResetsMissCount()
{
    clock_.SetTime(10, 0, 0);
    Seat& seat = state_.seat(2);
    // At 10:00:00 the start time is 36000 seconds after midnight.
    seat.StartTime = RoundHalfEven(clock_.SecondsSinceMidnight());
    seat.ElapsedTime = 5;
    seat.ProblemShownTime = 3;
    seat.MissCounted = 1;
    state_.seat(1).MissCounted = 1;
    // 40.4 seconds later, both times are stored as whole seconds, 40. MissCounted goes back to 0
    // only on the seat being shown; seat 1 keeps its 1.
    clock_.Advance(40.4);

    PutUp(2, 1);

    QCOMPARE(seat.ElapsedTime, 40);
    QCOMPARE(seat.ProblemShownTime, 40);
    QCOMPARE(seat.MissCounted, qint16(0));
    QCOMPARE(state_.seat(1).MissCounted, qint16(1));
}

QTEST_MAIN(TestShowNextProblem)
#include "tst_shownextproblem.moc"
