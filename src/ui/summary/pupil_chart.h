// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A pupil's days or weeks on one chart: the questions as bars, the
// first-try rate and the median seconds as lines, each on its own axis.

#include "records/class_figures.h"

class QChart;

namespace portena {

// The name, then the level the chart is of (全体 for all).
inline const QString DaysCaption = QStringLiteral("%1 さんの記録　%2（1日ごと）");
inline const QString WeeksCaption = QStringLiteral("%1 さんの記録　%2（1週ごと）");
inline const QString RecordCaption = QStringLiteral("%1 さんの記録　%2");
inline const QString NoRecordNote = QStringLiteral("この期間の記録はありません");
// The legend carries the units, so that no axis title stands sideways.
inline const QString QuestionsLegend = QStringLiteral("問題数（問）");
inline const QString RateLegend = QStringLiteral("1回目の正答率（%）");
inline const QString SecondsLegend = QStringLiteral("秒数の中央値（秒）");

// A new chart of one level or all, owned by the caller. Days or weeks
// without questions keep their place on the time axis, empty.
QChart* MakePupilChart(const PupilSummary& pupil, const DateRange& range = {}, int level = AllLevels);

} // namespace portena
