// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/record_sheets.h"

#include "records/class_levels.h"
#include "state/levels.h"

#include <algorithm>

namespace portena {

std::optional<PupilSheetInput> PupilSheetInputOf(const PupilSummary& pupil, const DateRange& range)
{
    std::optional<int> lastCellLevel;
    pupil.ForEachCell([&](const Cell& cell) {
        if (IsLevel(cell.level) && range.Contains(cell.date))
            lastCellLevel = cell.level;
    });
    if (!lastCellLevel)
        return std::nullopt;
    PupilSheetInput input;
    // Cell by cell, so that each retry knows the levels it was missed at;
    // the sheet adds up the same problem's times.
    pupil.ForEachCell([&](const Cell& cell) {
        if (!IsLevel(cell.level) || !range.Contains(cell.date))
            return;
        std::vector<ProblemCount> problems;
        AddProblems(cell.problems, problems);
        for (const ProblemCount& problem : problems) {
            input.retries.append({.dividend = problem.dividend, .divisor = problem.divisor,
                                  .times = problem.later + problem.missed, .levels = {cell.level}});
        }
    });
    input.weakDivisors = WeakDivisors(PupilDivisors(pupil, range));
    // Sets that counted no question leave the level of the last day's
    // highest set, the cells being by date and level.
    input.lastLevel = LastLevelPlayed(pupil, range).value_or(*lastCellLevel);
    return input;
}

QList<int> ClassWeakDivisors(const ClassSummary& summary, int level, const DateRange& range)
{
    return WeakDivisors(MostMissedDivisors(summary, level, range));
}

std::optional<PracticeSheet> PupilWorksheet(const ClassSummary& summary, const QString& name, const DateRange& range,
                                            std::optional<int> level, int count, RandomSource& random)
{
    const auto pupil = std::find_if(summary.pupils.cbegin(), summary.pupils.cend(),
                                    [&name](const PupilSummary& candidate) { return candidate.name == name; });
    if (pupil == summary.pupils.cend())
        return std::nullopt;
    std::optional<PupilSheetInput> input = PupilSheetInputOf(*pupil, range);
    if (!input)
        return std::nullopt;
    if (level)
        input->lastLevel = *level;
    return PupilWorksheet(name, *input, count, random);
}

PracticeSheet ClassWorksheet(const ClassSummary& summary, int level, const DateRange& range, int count,
                             RandomSource& random)
{
    PracticeSheet sheet = ClassWorksheet(ClassWeakDivisors(summary, level, range), level, count, random);
    sheet.heading.period = DaysText(range);
    return sheet;
}

} // namespace portena
