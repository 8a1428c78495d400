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

// Draws of a level made in search of one problem before giving up; enough
// that a divisor the level allows almost always comes.
inline constexpr int MostDrawsPerProblem = 1000;

// A problem a pupil missed or got right only after a wrong try, and how
// many times that happened.
struct ProblemToRetry {
    int dividend = 0;
    int divisor = 0;
    int times = 0;
};

enum class SheetProblemOrigin { Retry, WeakDivisor, Level };

struct SheetProblem {
    Problem problem;     // with its quotient and remainder, the answer
    SheetProblemOrigin origin = SheetProblemOrigin::Level;
};

struct PupilSheetInput {
    QList<ProblemToRetry> retries;   // in any order; the same problem may come twice
    QList<int> weakDivisors;         // weakest first
    int lastLevel = FirstLevel;      // the level the pupil played last
};

// The problem with its quotient and remainder; nothing for a divisor below 1
// or a negative dividend.
std::optional<Problem> ProblemOf(int dividend, int divisor);

// count problems of the level, drawn by its own rules.
QList<SheetProblem> LevelSheet(int level, int count, RandomSource& random);

// The pupil's retries, most frequent first; then problems of their weak
// divisors drawn at their last level; then that level's own problems.
QList<SheetProblem> PupilSheet(const PupilSheetInput& input, int count, RandomSource& random);

// Problems of the class's weakest divisors (weakest first) in turn, drawn at
// the level; its own problems where a divisor gives none.
QList<SheetProblem> ClassSheet(const QList<int>& weakDivisors, int level, int count, RandomSource& random);

} // namespace portena
