// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "state/levels.h"
#include "state/problem_text.h"

#include <QString>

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

QString ProblemLine(int dividend, int divisor);

} // namespace portena
