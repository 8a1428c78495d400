// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Practice sheets: which problems a printed sheet holds, each with its
// answer. Pure functions of their inputs and a random source, so the same
// seed gives the same sheet; nothing of the drill or its records changes.

#include "problems/generation.h"

#include <QList>
#include <optional>

namespace portena {

class RandomSource;

inline constexpr int DefaultSheetProblems = 20;
inline constexpr int FewestSheetProblems = 1;
inline constexpr int MostSheetProblems = 100;

// A pupil's sheet practises this many of their weak divisors, each with
// this many problems; a class sheet cycles through its weakest divisors.
inline constexpr int WeakDivisorsOnPupilSheet = 3;
inline constexpr int ProblemsPerWeakDivisor = 2;
inline constexpr int WeakDivisorsOnClassSheet = 4;

// Draws of a level made in search of a problem not yet on the sheet before
// one already there is taken again.
inline constexpr int MostDrawsPerProblem = 1000;

// A problem a pupil missed or got right only after a wrong try, and how
// many times that happened.
struct ProblemToRetry {
    int dividend = 0;
    int divisor = 0;
    int times = 0;
    QList<int> levels;   // where it was missed
};

enum class SheetProblemOrigin { Retry, WeakDivisor, Level };

struct SheetProblem {
    Problem problem;     // with its quotient and remainder, the answer
    SheetProblemOrigin origin = SheetProblemOrigin::Level;
    QList<int> levels;   // the levels it comes from, in ascending order
};

// The levels a sheet's problems come from, in ascending order.
QList<int> LevelsOf(const QList<SheetProblem>& problems);

struct PupilSheetInput {
    QList<ProblemToRetry> retries;   // in any order; the same problem may come twice
    QList<int> weakDivisors;         // weakest first
    int lastLevel = FirstLevel;      // the level the pupil played last
};

// Whether a level's problems want working as long division on paper: a
// divisor of two digits or a dividend of three digits or more.
bool WantsLongDivision(int level);

// The problem with its quotient and remainder; nothing for a divisor below 1
// or a negative dividend.
std::optional<Problem> ProblemOf(int dividend, int divisor);

// The first most of divisors (in their order, without repeats) that the
// level draws: a sheet names only divisors it can hold.
QList<int> DivisorsAtLevel(const QList<int>& divisors, int level, int most);

// count problems of the level, drawn by its own rules.
QList<SheetProblem> LevelSheet(int level, int count, RandomSource& random);

// The pupil's retries, most frequent first; then problems of their first
// weak divisors that the last level draws, made from its rules for each;
// then that level's own problems.
QList<SheetProblem> PupilSheet(const PupilSheetInput& input, int count, RandomSource& random);

// Problems of the class's weakest divisors that the level draws (weakest
// first) in turn, made from its rules for each; then its own problems.
QList<SheetProblem> ClassSheet(const QList<int>& weakDivisors, int level, int count, RandomSource& random);

} // namespace portena
