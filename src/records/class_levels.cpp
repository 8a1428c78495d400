// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/class_levels.h"

namespace portena {

namespace {

constexpr int Percent = 100;

} // namespace

std::optional<int> LevelTally::FirstTryRateTenths() const
{
    return RateTenths(first, questions);
}

// The cell whose sets were played last, of those that count questions.
class LastPlayed {
public:
    void Take(const Cell& cell)
    {
        // Of two played at once, the later in order: the higher level.
        if (!level_ || !PlayedLater(last_, cell)) {
            last_ = cell;
            level_ = cell.level;
        }
    }
    std::optional<int> Level() const { return level_; }

private:
    Cell last_;
    std::optional<int> level_;
};

std::optional<int> LastLevelPlayed(const PupilSummary& pupil, const DateRange& range)
{
    LastPlayed last;
    pupil.ForEachCell([&](const Cell& cell) {
        if (IsLevel(cell.level) && range.Contains(cell.date) && cell.first + cell.later + cell.missed > 0)
            last.Take(cell);
    });
    return last.Level();
}

PupilLevels LevelsOf(const PupilSummary& pupil, const DateRange& range)
{
    PupilLevels levels;
    LastPlayed last;
    pupil.ForEachCell([&](const Cell& cell) {
        if (!IsLevel(cell.level) || !range.Contains(cell.date))
            return;
        LevelTally& tally = levels.levels.at(std::size_t(cell.level));
        const int questions = cell.first + cell.later + cell.missed;
        tally.questions += questions;
        tally.first += cell.first;
        // As LastLevelPlayed finds it, in the same pass.
        if (questions > 0)
            last.Take(cell);
    });
    levels.lastLevel = last.Level();
    if (levels.lastLevel) {
        const LevelTally& last = levels.At(*levels.lastLevel);
        // Exactly, not by the rounded rate: 49.96 % is below half.
        levels.stuck = last.questions >= StuckQuestions
            && qint64(last.first) * Percent < qint64(last.questions) * StuckRatePercent;
    }
    return levels;
}

QList<PupilLevels> ClassLevels(const ClassSummary& summary, const DateRange& range)
{
    QList<PupilLevels> levels;
    levels.reserve(summary.pupils.size());
    for (const PupilSummary& pupil : summary.pupils)
        levels.append(LevelsOf(pupil, range));
    return levels;
}

} // namespace portena
