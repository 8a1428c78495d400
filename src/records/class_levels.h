// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The class by level: for each pupil, each level's questions and first
// tries in a range of days, and whether the pupil is stuck where they
// work now.

#include "state/levels.h"
#include "records/class_figures.h"

#include <QList>
#include <array>
#include <optional>

namespace portena {

// A pupil is stuck at the level played last with at least this many
// questions and fewer than this share of them right at the first try.
inline constexpr int StuckQuestions = 10;
inline constexpr int StuckRatePercent = 50;

struct LevelTally {
    int questions = 0;
    int first = 0;
    std::optional<int> FirstTryRateTenths() const;
};

struct PupilLevels {
    std::array<LevelTally, LastLevel + 1> levels{};   // by level; 0 unused
    std::optional<int> lastLevel;                          // played last in the range
    bool stuck = false;

    const LevelTally& At(int level) const { return levels.at(std::size_t(level)); }
    // The level the pupil is stuck at, the last played.
    std::optional<int> StuckLevel() const { return stuck ? lastLevel : std::nullopt; }
};

// The level of the last set in the range that counted a question, by its
// file's Start and its place in the file: the つまずき mark and the pupil's
// practice sheet alike.
std::optional<int> LastLevelPlayed(const PupilSummary& pupil, const DateRange& range = {});

PupilLevels LevelsOf(const PupilSummary& pupil, const DateRange& range = {});
// Every pupil's, in the summary's order.
QList<PupilLevels> ClassLevels(const ClassSummary& summary, const DateRange& range = {});

} // namespace portena
