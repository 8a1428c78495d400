// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/board.h"

#include <QTest>
#include <memory>

using namespace portena;

namespace {
// A new Board is this colour in every pixel, as startsInBackground checks at two opposite corners,
// so most tests use it as the paper that InkWithin ignores.
const QColor Background{255, 255, 192};
const QColor Red{255, 0, 0};
const QColor Blue{0, 0, 255};

// Reads one pixel of the board's image in image pixels; after SetDevicePixelRatio the caller
// scales board coordinates itself, as highDensityKeepsBoardCoordinates does.
QColor At(const Board& board, QPoint point)
{
    return board.Image().pixelColor(point);
}

// Bounding box of the pixels that differ from the colour at its top-left corner.
QRect InkWithin(const Board& board, const QRect& area, const QColor& paper)
{
    // A QRect united with a 1×1 rect grows to cover it, while an area with no ink leaves it null.
    // Pixels inked at (10, 10) and (20, 15) give the rect from (10, 10) to (20, 15), 11 by 6
    // pixels.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (board.Image().pixelColor(x, y) != paper)
                ink |= QRect(x, y, 1, 1);
    return ink;
}
} // namespace

// Each test function and each data row gets a new Board from init, so nothing drawn in one row is
// seen by the next.
class TestBoard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startsInBackground();
    void printsTransparentlyFromTopLeft_data();
    void printsTransparentlyFromTopLeft();
    void roundRectOutlineFillAndCorners_data();
    void roundRectOutlineFillAndCorners();
    void fillRectIncludesBothCorners_data();
    void fillRectIncludesBothCorners();
    void textWidthFollowsTextAndSize();
    void refreshCallsHandler();
    void highDensityKeepsBoardCoordinates();

private:
    std::unique_ptr<Board> board_;
};

void TestBoard::init()
{
    board_ = std::make_unique<Board>();
}

void TestBoard::startsInBackground()
{
    QCOMPARE(board_->Image().size(), QSize(Board::ClientWidth, Board::ClientHeight));
    QCOMPARE(At(*board_, {0, 0}), Background);
    QCOMPARE(At(*board_, {Board::ClientWidth - 1, Board::ClientHeight - 1}), Background);
}

// In each row the line height in pixels is four thirds of the point size: 24 → 32 and 18 → 24.
void TestBoard::printsTransparentlyFromTopLeft_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pixelHeight");
    QTest::newRow("board size") << 24 << 32;
    QTest::newRow("mixed-level instruction size") << 18 << 24;
}

// Fills the text cell with Blue and prints red text at its top-left corner. The text must stay
// inside the cell, leave the Blue paper around its glyphs, and draw ■ at full height.
void TestBoard::printsTransparentlyFromTopLeft()
{
    QFETCH(int, points);
    QFETCH(int, pixelHeight);
    const QPoint origin(100, 200);
    const QString text = QStringLiteral("■1");
    board_->FontSize = points;
    const int width = board_->TextWidth(text);
    // Paper of another colour under the whole cell shows an opaque print.
    const QRect cell(origin, QSize(width, pixelHeight));
    board_->FillRect(cell.left(), cell.top(), cell.right(), cell.bottom(), Blue);

    board_->ForeColor = Red;
    board_->CurrentX = origin.x();
    board_->CurrentY = origin.y();
    board_->Print(text);

    // Searching one line height beyond each side of the cell catches text placed above, below or
    // beside the origin. With Background as paper, the Blue fill counts as ink too, so the whole
    // result must still lie within the cell.
    const QRect ink = InkWithin(*board_, cell.adjusted(-pixelHeight, -pixelHeight, pixelHeight, pixelHeight), Background);
    QVERIFY2(cell.contains(ink), "the text leaves its cell");
    // The cell's corners are still Blue, which shows Print painted no box behind the text.
    QCOMPARE(At(*board_, cell.topLeft()), Blue);
    QCOMPARE(At(*board_, cell.bottomRight()), Blue);
    // ■ comes first, so the non-Blue pixels in the square of side pixelHeight at the origin are
    // its ink. More than half the line height shows it is drawn at the requested size.
    const QRect square = InkWithin(*board_, QRect(origin, QSize(pixelHeight, pixelHeight)), Blue);
    QVERIFY(square.height() > pixelHeight / 2);
    QCOMPARE(At(*board_, square.center()), Red);
}

void TestBoard::roundRectOutlineFillAndCorners_data()
{
    QTest::addColumn<int>("fillStyle");
    QTest::addColumn<QSize>("corner");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("expected");
    // The rectangle in every row runs from (100, 100) to (300, 200), right and bottom excluded.
    const QSize round(30, 30);
    QTest::newRow("top edge") << int(Board::Solid) << round << QPoint(200, 100) << Red;
    QTest::newRow("left edge") << int(Board::Solid) << round << QPoint(100, 150) << Red;
    QTest::newRow("last column is the right edge") << int(Board::Solid) << round << QPoint(299, 150) << Red;
    QTest::newRow("last row is the bottom edge") << int(Board::Solid) << round << QPoint(200, 199) << Red;
    QTest::newRow("right excluded") << int(Board::Solid) << round << QPoint(300, 150) << Background;
    QTest::newRow("bottom excluded") << int(Board::Solid) << round << QPoint(200, 200) << Background;
    QTest::newRow("above top") << int(Board::Solid) << round << QPoint(200, 99) << Background;
    // The outline is one pixel wide: the row just below the top edge is already fill colour.
    QTest::newRow("outline one pixel wide") << int(Board::Solid) << round << QPoint(200, 101) << Blue;
    QTest::newRow("filled inside") << int(Board::Solid) << round << QPoint(200, 150) << Blue;
    QTest::newRow("transparent inside") << int(Board::Transparent) << round << QPoint(200, 150) << Background;
    QTest::newRow("transparent keeps outline") << int(Board::Transparent) << round << QPoint(299, 150) << Red;
    // Both points lie inside the rectangle's corner but outside the 30 by 30 corner ellipse, so
    // they keep the paper colour.
    QTest::newRow("rounded corner cut off") << int(Board::Solid) << round << QPoint(102, 102) << Background;
    QTest::newRow("rounded bottom-right cut off") << int(Board::Solid) << round << QPoint(297, 197) << Background;
    QTest::newRow("square corner kept") << int(Board::Solid) << QSize(0, 0) << QPoint(100, 100) << Red;
    // A wide, flat corner ellipse leaves the left edge straight below y = 110.
    QTest::newRow("corner width and height not swapped")
        << int(Board::Solid) << QSize(60, 20) << QPoint(100, 112) << Red;
}

void TestBoard::roundRectOutlineFillAndCorners()
{
    QFETCH(int, fillStyle);
    QFETCH(QSize, corner);
    QFETCH(QPoint, point);
    QFETCH(QColor, expected);
    board_->ForeColor = Red;
    board_->FillColor = Blue;
    board_->FillStyle = fillStyle;
    // The two corners come first, then the corner ellipse's width and height; the last row catches
    // those two being swapped.
    board_->RoundRect(100, 100, 300, 200, corner.width(), corner.height());
    QCOMPARE(At(*board_, point), expected);
}

// Every order of the two corners fills the same rect, with both corners included: (10, 10) to (20,
// 15) is 11 by 6 pixels.
void TestBoard::fillRectIncludesBothCorners_data()
{
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<QRect>("filled");
    const QRect filled(QPoint(10, 10), QPoint(20, 15));
    QTest::newRow("top-left first") << QPoint(10, 10) << QPoint(20, 15) << filled;
    QTest::newRow("bottom-right first") << QPoint(20, 15) << QPoint(10, 10) << filled;
    QTest::newRow("other diagonal") << QPoint(20, 10) << QPoint(10, 15) << filled;
    QTest::newRow("single pixel") << QPoint(10, 10) << QPoint(10, 10) << QRect(10, 10, 1, 1);
}

void TestBoard::fillRectIncludesBothCorners()
{
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    QFETCH(QRect, filled);
    board_->FillRect(first.x(), first.y(), second.x(), second.y(), Red);
    // The paper is Background, so any pixel drawn beyond the rect would grow the ink box and fail
    // the comparison.
    QCOMPARE(InkWithin(*board_, QRect(0, 0, 40, 40), Background), filled);
    QCOMPARE(At(*board_, filled.topLeft()), Red);
    QCOMPARE(At(*board_, filled.bottomRight()), Red);
}

// Width depends only on the text and FontSize. Empty text measures 0, an added digit widens the
// text, and a smaller size narrows it. Going back to DefaultFontPoints gives the first width
// again, so a new board starts at that size.
void TestBoard::textWidthFollowsTextAndSize()
{
    const QString threeDigits = QStringLiteral("738 ÷ 6 =");
    const QString fourDigits = QStringLiteral("1107 ÷ 9 =");
    QCOMPARE(board_->TextWidth(QString()), 0);
    const int atBoardSize = board_->TextWidth(threeDigits);
    QVERIFY(board_->TextWidth(fourDigits) > atBoardSize);
    board_->FontSize = 18;
    QVERIFY(board_->TextWidth(threeDigits) < atBoardSize);
    board_->FontSize = Board::DefaultFontPoints;
    QCOMPARE(board_->TextWidth(threeDigits), atBoardSize);
}

void TestBoard::refreshCallsHandler()
{
    // With no handler set, Refresh does nothing and does not fail.
    board_->Refresh();   // no handler yet: nothing happens
    int calls = 0;
    board_->SetRefreshHandler([&calls] { ++calls; });
    board_->Refresh();
    board_->Refresh();
    QCOMPARE(calls, 2);
}

// After doubling the density, the image doubles in size and what was drawn before is scaled with
// it. New drawing still takes board coordinates, and TextWidth keeps reporting board units.
void TestBoard::highDensityKeepsBoardCoordinates()
{
    constexpr int Ratio = 2;
    const int width = board_->TextWidth(QStringLiteral("738 ÷ 6 ="));
    board_->FillRect(10, 10, 19, 19, Red);
    board_->SetDevicePixelRatio(Ratio);
    QCOMPARE(board_->Image().size(), QSize(Board::ClientWidth, Board::ClientHeight) * Ratio);
    QCOMPARE(At(*board_, {15 * Ratio, 15 * Ratio}), Red);
    // Board point (25, 15) lies right of the first square, which covers 10 to 19, so it is still
    // paper.
    QCOMPARE(At(*board_, {25 * Ratio, 15 * Ratio}), Background);

    board_->FillRect(30, 10, 39, 19, Blue);
    // FillRect(30, 10, 39, 19) covers image pixels 60 to 79 by 20 to 39. The search starts at x
    // 50, which leaves out the red square at pixels 20 to 39.
    QCOMPARE(InkWithin(*board_, QRect(25 * Ratio, 0, 20 * Ratio, 30 * Ratio), Background),
             QRect(30 * Ratio, 10 * Ratio, 10 * Ratio, 10 * Ratio));
    QCOMPARE(board_->TextWidth(QStringLiteral("738 ÷ 6 =")), width);
}

QTEST_MAIN(TestBoard)
#include "tst_board.moc"
