// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A pupil's figures over time, in buckets of a day or of a week, and one
// sentence on how they went over the period.

#include "records/class_figures.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace portena {

// Counted days at most this far apart are shown day by day; a longer
// period by weeks, which keeps a few questions from weighing as a full day.
inline constexpr int LongestDailySpan = 14;

enum class BucketSpan { Day, Week };

// The questions of one day, or of a week from its Monday.
struct TrendBucket {
    QDate first;      // the day, or the Monday of the week
    Figures figures;  // questions counted only; never empty
};

struct PupilTrend {
    BucketSpan span = BucketSpan::Day;
    QList<TrendBucket> buckets;
};

// The Monday of the week of date.
QDate WeekStart(QDate date);

// Needs a summary that kept days. Buckets without questions are left out.
PupilTrend TrendOf(const PupilSummary& pupil, int level = AllLevels, const DateRange& range = {});

// The questions of the earlier and the later half of the buckets.
struct TrendHalves {
    Figures earlier;
    Figures later;
};
// Halves by bucket, the middle one of an odd count left out, so that each
// half holds as many buckets; nothing with fewer than two buckets.
// Level and range as for the trend.
std::optional<TrendHalves> HalvesOf(const PupilSummary& pupil, const PupilTrend& trend, int level = AllLevels,
                                    const DateRange& range = {});

inline const QString TooLittleTrend = QStringLiteral("変化を見るには、まだ記録が足りません。");
// "1回目の正答率が 12 ポイント上がりました。秒数の中央値は 3.5 秒へりました。"
QString TrendSentence(const std::optional<TrendHalves>& halves);

} // namespace portena
