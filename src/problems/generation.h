// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "state/levels.h"
#include "state/problem_text.h"

#include <QString>
#include <vector>

namespace portena {

class RandomSource;
struct Seat;

struct Problem {
    int Dividend = 0;
    int Divisor = 0;
    int Quotient = 0;
    int Remainder = 0;
    QString Line;     // "738 ÷ 6 ="
};

// floor(r * n) + b with a fresh r from the source.
int Draw(RandomSource& random, int n, int b);

// Adds one to the seat's question number and returns it.
int AdvanceQuestion(Seat& seat);

// Draws a problem of the level for question q, stores its expected answer
// in the seat's work table and sets the seat's ProblemText.
Problem GenerateProblem(Seat& seat, int level, int q, RandomSource& random);

// Every dividend that a problem of the level with the divisor may have,
// smallest first: the level's quotients, remainders and bounds for that
// divisor. None for a divisor the level never draws.
std::vector<int> DividendsOf(int level, int divisor);
bool LevelDraws(int level, int divisor);

QString ProblemLine(int dividend, int divisor);

} // namespace portena
