// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Practice sheets made from a record folder: for a pupil, from their own
// sets; for the class, from the summary's counts by divisor. The one place
// that knows where these inputs come from; the command line and the summary
// window both make their sheets here. Free of widgets: it sits in ui only
// because it joins the records with the sheets.

#include "board/worksheet_making.h"
#include "problems/worksheet.h"
#include "records/class_figures.h"
#include "records/class_summary.h"
#include "records/record_sets.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace portena {

// The pupil's retries, weak divisors and last level from their sets within
// the range; nothing when the pupil has no set there.
std::optional<PupilSheetInput> PupilSheetInputFromRecords(const RecordSets& records, const QString& name,
                                                          const DateRange& range);

// The divisors of the class's questions of the level within the range that
// were not always right at the first try, weakest first. Needs a summary
// that kept days.
QList<int> ClassWeakDivisorsFromSummary(const ClassSummary& summary, int level, const DateRange& range);

// The pupil's sheet from their sets within the range, at the level they
// played last or, when given, at level; nothing when they have no set there.
std::optional<PracticeSheet> PupilWorksheet(const RecordSets& records, const QString& name, const DateRange& range,
                                            std::optional<int> level, int count, RandomSource& random);

// The class's sheet at the level, from the summary's counts within the
// range; the summary must have kept days.
PracticeSheet ClassWorksheet(const ClassSummary& summary, int level, const DateRange& range, int count,
                             RandomSource& random);

} // namespace portena
