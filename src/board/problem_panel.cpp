// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/problem_panel.h"

#include "board/board.h"
#include "problems/generation.h"
#include "state/levels.h"
#include "state/seat_state.h"

#include <algorithm>

namespace portena {

namespace {
// Positions within a seat's band, in board pixels.
constexpr int InstructionX = 80;
constexpr int InstructionY = 120;
constexpr int ProblemX = 96;

// A field width of 2 pads on the left with spaces, so level 1 prints as " 1".
constexpr int NumberFieldWidth = 2;
// The row covers the current question and the nine before it.
constexpr int MarksRowSpan = 10;

const QColor Black{0, 0, 0};

} // namespace

// Marks run from the question nine before q up to q itself, so q = 12 covers questions 3 to 12,
// and question 1 gets no marks row at all.
QString LevelLine(const DrillState& state, int seat, int level, int q)
{
    QString line = QStringLiteral("レベル%1 (%2)  せいせき：")
                       .arg(level, NumberFieldWidth)
                       .arg(q, NumberFieldWidth);
    if (q > 1) {
        const WorkTable& work = state.seat(seat).SeatWork;
        for (int i = std::max(1, q - (MarksRowSpan - 1)); i <= q; ++i)
            line += MarkText(work.Get(MarkSlot(i)));
    }
    return line;
}

// Only the level table's text is used; it does not depend on any seat.
QString InstructionText(int level)
{
    return LevelOf(level).instruction.toString();
}

AnswerBoxPlaces DrawNextProblem(DrillState& state, Board& board, const Clock& clock, RandomSource& random)
{
    const int seatNumber = state.CurrentSeat;
    Seat& seat = state.seat(seatNumber);
    const int level = seat.SeatLevel;
    // Each seat's band is 220 pixels below the one before it: seat 1 at 0, seat 2 at 220, seat 3
    // at 440.
    const int off = SeatBandOffset(seatNumber);

    // Clearing this lets WrongAnswer count the new problem's first wrong try as one miss.
    seat.MissCounted = 0;

    UpdateElapsedTime(state, clock);
    // Command5_Click measures a question's seconds from this moment.
    seat.ProblemShownTime = seat.ElapsedTime;

    board.ForeColor = PanelColor;
    board.FillColor = PanelColor;
    board.FillStyle = Board::Solid;
    // The solid white panel hides the previous problem, and Refresh puts that blank panel on
    // screen before the new text is drawn.
    board.RoundRect(PanelLeft, off + PanelTop, PanelRight, off + PanelBottom, PanelCorner, PanelCorner);
    board.Refresh();

    // The question number is advanced before the level line is built, so the line shows the new
    // number.
    const int q = AdvanceQuestion(seat);

    board.CurrentX = LevelLineX;
    board.CurrentY = off + LevelLineY;
    const QString levelLine = LevelLine(state, seatNumber, level, q);
    board.ForeColor = Black;
    board.Print(levelLine);

    const Problem problem = GenerateProblem(seat, level, q, random);

    // FillStyle is left Transparent, so a later RoundRect draws an outline only unless its caller
    // sets Solid.
    board.FillStyle = Board::Transparent;
    const bool smallInstruction = LevelOf(level).instructionSize == InstructionSize::Small;
    if (smallInstruction)
        board.FontSize = SmallInstructionPoints;
    board.CurrentX = InstructionX;
    board.CurrentY = off + InstructionY;
    board.ForeColor = Black;
    board.Print(InstructionText(level));
    // The default size is put back, so the problem line and any later Print or TextWidth use it.
    if (smallInstruction)
        board.FontSize = Board::DefaultFontPoints;

    board.CurrentX = ProblemX;
    board.CurrentY = off + ProblemLineY;
    board.Print(problem.Line);

    const int width = board.TextWidth(problem.Line);
    return {QPoint(width + QuotientBoxAfter, off + AnswerBoxY),
            QPoint(width + RemainderLabelAfter, off + RemainderLabelY),
            QPoint(width + RemainderBoxAfter, off + AnswerBoxY)};
}

} // namespace portena
