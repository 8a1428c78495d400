// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Practice sheets made from the records: the one place that knows where a
// sheet's inputs come from. Both the pupil's and the class's are answered
// from the summary's cells (a summary that kept days), so the command line
// and the summary window make the same sheets from the same counts.

#include "problems/worksheet.h"
#include "records/class_figures.h"
#include "records/class_summary.h"
#include "sheets/worksheet_making.h"

#include <QList>
#include <QString>
#include <optional>

namespace portena {

// The pupil's retries (the problems missed or right only later), weak
// divisors (weakest first, RankWeakestFirst) and the level played last
// (LastLevelPlayed), from their cells within the range; nothing when the
// pupil has no set there.
std::optional<PupilSheetInput> PupilSheetInputOf(const PupilSummary& pupil, const DateRange& range);

// The class's divisors of the level within the range that were not always
// right at the first try, weakest first (RankWeakestFirst).
QList<int> ClassWeakDivisors(const ClassSummary& summary, int level, const DateRange& range);

// The pupil's sheet from their cells within the range, at the level they
// played last or, when given, at level; nothing when the summary has no
// such pupil or they have no set there.
std::optional<PracticeSheet> PupilWorksheet(const ClassSummary& summary, const QString& name, const DateRange& range,
                                            std::optional<int> level, int count, RandomSource& random);

// The class's sheet at the level, from the summary's counts within the range.
PracticeSheet ClassWorksheet(const ClassSummary& summary, int level, const DateRange& range, int count,
                             RandomSource& random);

} // namespace portena
