#pragma once

// What the practice sheets need from a record folder: for a pupil, from
// their own sets; for the class, from the summary's counts by divisor. The
// one place that knows where these inputs come from.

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

} // namespace portena
