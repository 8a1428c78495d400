#pragma once

// What the practice sheets need from a record folder, read from the sets of
// the class records. The one place that knows where these inputs come from,
// so that it can be switched to the summary's aggregates.

#include "records/class_records.h"
#include "records/worksheet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace portena {

// The days from from to to, both included; an invalid end is open.
struct DateRange {
    QDate from;
    QDate to;

    bool Holds(QDate date) const;
};

// The pupil's retries, weak divisors and last level from their sets within
// the range; nothing when the pupil has no set there.
std::optional<PupilSheetInput> PupilSheetInputFromRecords(const ClassRecords& records, const QString& name,
                                                          const DateRange& range);

// The divisors of the class's questions of the level within the range that
// were not always right at the first try, weakest first.
QList<int> ClassWeakDivisorsFromRecords(const ClassRecords& records, int level, const DateRange& range);

} // namespace portena
