// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QPoint>

namespace portena {

class Board;
class Clock;
class RandomSource;
struct DrillState;

inline const QColor PanelColor{255, 255, 255};

// The white panel of a problem and its level line, within a seat's band,
// in board pixels.
inline constexpr int PanelLeft = 20;
inline constexpr int PanelTop = 60;
inline constexpr int PanelRight = 770;
inline constexpr int PanelBottom = 260;
inline constexpr int PanelCorner = 30;
inline constexpr int LevelLineX = 30;
inline constexpr int LevelLineY = 75;
// A level's instruction of the small size.
inline constexpr int SmallInstructionPoints = 18;

inline constexpr int SeatBandHeight = 220;
inline int SeatBandOffset(int seat) { return SeatBandHeight * (seat - 1); }

// The level line with its marks row, e.g. "レベル 1 ( 3)  せいせき：○×".
QString LevelLine(const DrillState& state, int seat, int level, int q);
QString InstructionText(int level);

// The problem line's row; the verdict mark is printed at its start.
inline constexpr int ProblemLineY = 160;

// The answer boxes and "あまり" follow the measured problem line.
inline constexpr int QuotientBoxAfter = 100;
inline constexpr int RemainderLabelAfter = 238;
inline constexpr int RemainderBoxAfter = 318;
inline constexpr int AnswerBoxY = 155;
inline constexpr int RemainderLabelY = 165;

// Where a problem line puts the seat's answer boxes and "あまり", in board
// pixels.
struct AnswerBoxPlaces {
    QPoint quotientBox;
    QPoint remainderLabel;
    QPoint remainderBox;
};

// Draws the next problem of CurrentSeat on the board: its panel, level line,
// instruction and problem line. The caller places the boxes.
AnswerBoxPlaces DrawNextProblem(DrillState& state, Board& board, const Clock& clock, RandomSource& random);

} // namespace portena
