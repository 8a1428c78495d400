#pragma once

// A pupil's days on one chart: the first-try rate against the left axis,
// the median seconds against the right one.

#include "records/class_figures.h"

class QChart;

namespace portena {

inline const QString DaysCaption = QStringLiteral("%1 さんの記録（1日ごと）");

// A new chart, owned by the caller.
QChart* MakePupilChart(const PupilSummary& pupil, const DateRange& range = {});

} // namespace portena
