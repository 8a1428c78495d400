#pragma once

#include <QColor>

namespace portena {

class Board;
class Clock;
class Controls;
class RandomSource;
struct DrillState;

inline const QColor ActiveBoxColor{255, 200, 200};
inline const QColor InactiveBoxColor{255, 255, 255};
inline const QColor PanelColor{255, 255, 255};

inline constexpr int SeatBandHeight = 220;
inline int SeatBandOffset(int seat) { return SeatBandHeight * (seat - 1); }

// The level line with its marks row, e.g. "レベル 1 ( 3)  せいせき：○×".
QString LevelLine(const DrillState& state, int seat, int level, int q);
QString InstructionText(int level);

// Puts up the next problem of CurrentSeat on the board and places its boxes.
void ShowNextProblem(DrillState& state, Board& board, Controls& controls, const Clock& clock,
                     RandomSource& random);

} // namespace portena
