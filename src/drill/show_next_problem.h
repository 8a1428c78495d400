// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/problem_panel.h"

namespace portena {

class Controls;

// Puts up the next problem of CurrentSeat: draws it on the board, places
// and empties the seat's answer boxes and makes the quotient box active.
void ShowNextProblem(DrillState& state, Board& board, Controls& controls, const Clock& clock,
                     RandomSource& random);

} // namespace portena
