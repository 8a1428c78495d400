// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/pupil_trend.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace portena {

namespace {

// Rates come in tenths of a point, so 10 tenths make one whole point.
constexpr int TenthsPerPoint = 10;

// Rounds the absolute difference half up to whole points, so 125 tenths gives (125 + 5) / 10 = 13
// points and 5 tenths gives 1; the sign picks rose or fell.
QString RateClause(int differenceTenths)
{
    // Whole points: a tenth of a point tells a teacher nothing.
    const int points = (std::abs(differenceTenths) + TenthsPerPoint / 2) / TenthsPerPoint;
    // Reached for any difference under half a point either way, e.g. -4 tenths gives (4 + 5) / 10
    // = 0.
    if (points == 0)
        return QStringLiteral("1回目の正答率は変わりませんでした。");
    return QStringLiteral("1回目の正答率が %1 ポイント%2ました。")
        .arg(points)
        .arg(differenceTenths > 0 ? QStringLiteral("上がり") : QStringLiteral("下がり"));
}

// Keeps the tenths in the text, so only an exactly equal median counts as unchanged.
QString SecondsClause(int differenceTenths)
{
    if (differenceTenths == 0)
        return QStringLiteral("秒数の中央値は変わりませんでした。");
    return QStringLiteral("秒数の中央値は %1 秒%2ました。")
        .arg(TenthsText(std::abs(differenceTenths)))
        .arg(differenceTenths > 0 ? QStringLiteral("ふえ") : QStringLiteral("へり"));
}

} // namespace

QDate WeekStart(QDate date)
{
    // dayOfWeek runs 1 (Monday) to 7 (Sunday), so a Sunday goes back 6 days and a Monday stays
    // put.
    return date.addDays(1 - date.dayOfWeek());
}

// Two passes over the cells: the first finds the first and last selected dates to choose the span,
// the second gathers the cells into buckets of that span.
PupilTrend TrendOf(const PupilSummary& pupil, int level, const DateRange& range)
{
    const auto selected = [&](const Cell& cell) {
        // Cells without any counted question are skipped, which is what keeps every bucket
        // non-empty.
        return (level == AllLevels || cell.level == level) && range.Contains(cell.date)
               && cell.first + cell.later + cell.missed > 0;
    };
    QDate firstDay;
    QDate lastDay;
    pupil.ForEachCell([&](const Cell& cell) {
        if (!selected(cell))
            return;
        if (!firstDay.isValid())
            firstDay = cell.date;
        lastDay = cell.date;
    });

    PupilTrend trend;
    // No selected cell leaves an empty trend with the default Day span.
    if (!firstDay.isValid())
        return trend;
    // E.g. cells on the 1st and the 15th are 14 days apart and stay daily; on the 1st and the 16th
    // they go by weeks.
    trend.span = firstDay.daysTo(lastDay) <= LongestDailySpan ? BucketSpan::Day : BucketSpan::Week;
    std::vector<SecondsCount> seconds;
    TrendBucket bucket;
    // The guard skips the blank bucket that exists before the first cell; the median is taken over
    // the seconds gathered for this bucket alone.
    const auto close = [&] {
        if (!bucket.first.isValid())
            return;
        bucket.figures.medianSecondsTenths = MedianTenths(seconds);
        trend.buckets.append(bucket);
        bucket = TrendBucket{};
        seconds.clear();
    };
    // The cells lie by date, so a bucket's cells lie together.
    pupil.ForEachCell([&](const Cell& cell) {
        if (!selected(cell))
            return;
        const QDate first = trend.span == BucketSpan::Day ? cell.date : WeekStart(cell.date);
        // A new day or Monday means the cells of the previous bucket are complete.
        if (first != bucket.first)
            close();
        bucket.first = first;
        bucket.figures.first += cell.first;
        bucket.figures.later += cell.later;
        bucket.figures.missed += cell.missed;
        bucket.figures.lastDate = std::max(bucket.figures.lastDate, cell.date);
        AddSeconds(cell.seconds, seconds);
    });
    // The last bucket has no following cell to close it.
    close();
    return trend;
}

std::optional<TrendHalves> HalvesOf(const PupilSummary& pupil, const PupilTrend& trend, int level,
                                    const DateRange& range)
{
    const qsizetype count = trend.buckets.size();
    // Fewer than two buckets cannot be split into two halves.
    if (count < 2)
        return std::nullopt;
    // E.g. 5 buckets: half is 2, earlier covers buckets 0 and 1, later starts at bucket 5 - 2 = 3,
    // and bucket 2 is left out; with 4, later starts at bucket 2.
    const qsizetype half = count / 2;
    // The last day of a half is the day before the next bucket begins.
    // A week's Monday may lie before the range.
    const DateRange earlier{std::max(trend.buckets.first().first, range.first),
                            trend.buckets.at(half).first.addDays(-1)};
    const DateRange later{trend.buckets.at(count - half).first, trend.buckets.last().figures.lastDate};
    // The figures are counted again from the pupil's cells over each half's dates, not summed from
    // the buckets.
    return TrendHalves{FiguresOf(pupil, level, earlier), FiguresOf(pupil, level, later)};
}

QString TrendSentence(const std::optional<TrendHalves>& halves)
{
    if (!halves)
        return TooLittleTrend;
    const std::optional<int> rateBefore = halves->earlier.FirstTryRateTenths();
    const std::optional<int> rateAfter = halves->later.FirstTryRateTenths();
    QString sentence;
    // Each clause needs a value on both sides; a half without one drops that clause.
    if (rateBefore && rateAfter)
        sentence += RateClause(*rateAfter - *rateBefore);
    const std::optional<int>& secondsBefore = halves->earlier.medianSecondsTenths;
    const std::optional<int>& secondsAfter = halves->later.medianSecondsTenths;
    if (secondsBefore && secondsAfter)
        sentence += SecondsClause(*secondsAfter - *secondsBefore);
    // Neither clause possible gives the too-little text rather than an empty sentence.
    return sentence.isEmpty() ? TooLittleTrend : sentence;
}

} // namespace portena
