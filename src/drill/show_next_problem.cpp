// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill/show_next_problem.h"

#include "drill/controls.h"
#include "state/seat_state.h"

namespace portena {

// Draws the problem first, because the drawing decides where the seat's quotient box, remainder
// label and remainder box are moved to.
void ShowNextProblem(DrillState& state, Board& board, Controls& controls, const Clock& clock,
                     RandomSource& random)
{
    const AnswerBoxPlaces places = DrawNextProblem(state, board, clock, random);
    // CurrentSeat counts seats from 1, while control indexes count from 0.
    const int index = state.CurrentSeat - 1;
    const QString quotientBox = ControlName(SeatControl::Text1, index);
    const QString remainderBox = ControlName(SeatControl::Text3, index);
    controls.Move(quotientBox, places.quotientBox.x(), places.quotientBox.y());
    controls.Move(ControlName(SeatControl::Label4, index), places.remainderLabel.x(), places.remainderLabel.y());
    controls.Move(remainderBox, places.remainderBox.x(), places.remainderBox.y());

    controls.SetBackColor(quotientBox, ActiveBoxColor);
    controls.SetText(quotientBox, QString());
    // Both boxes are emptied, but only the quotient box gets the active colour.
    controls.SetBackColor(remainderBox, InactiveBoxColor);
    controls.SetText(remainderBox, QString());
    // Kept in step with the colours above: box 0 is the box just coloured active.
    state.seat(state.CurrentSeat).ActiveBox = 0;
}

} // namespace portena
