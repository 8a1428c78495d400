// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/pupil_chart.h"

#include "board/fonts.h"
#include "records/pupil_trend.h"
#include "ui/summary/summary_tables.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>

namespace portena {

namespace {

const QString DayFormat = QStringLiteral("M/d");
const QString YearDayFormat = QStringLiteral("yyyy/M/d");
const QString PercentFormat = QStringLiteral("%d%%");
constexpr int TitlePixels = 18;
constexpr int LabelPixels = 14;
constexpr int NotePixels = 18;
constexpr int LineWidth = 2;
constexpr int PointSize = 9;
constexpr double TenthsPerUnit = 10.0;
// Room above 100 %, so that a mark there is drawn whole; labels stop at 100.
constexpr double RateTop = 110.0;
constexpr int RateLabelStep = 20;
// Buckets labelled on the axis at most; the first and the last always are.
constexpr int MostLabels = 8;
// Half a bucket of room on either side, the width of a bar's slot.
constexpr qreal BucketMargin = 0.5;
// Room above the highest bar or point.
constexpr double Headroom = 1.1;
// Steps of the count axes: whole numbers only, never "0 0 1 1".
constexpr std::array<int, 3> StepMantissas{1, 2, 5};
constexpr int StepBase = 10;
constexpr int MostSteps = 5;
// Ink of the ○ mark for the rate, a dark blue for the time, grey for the bars.
const QColor RateLineColor(192, 0, 0);
const QColor SecondsColor(0, 0, 160);
const QColor BarColor(200, 200, 200);
const QColor BarLabelColor(96, 96, 96);
// Marks on every bucket while they stay apart.
constexpr int MostMarked = 31;

QLineSeries* Line(const QString& name, const QColor& color, bool marked)
{
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(QPen(color, LineWidth));
    series->setPointsVisible(marked);
    series->setMarkerSize(PointSize);
    return series;
}

// An axis from 0 in whole steps of 1, 2 or 5 times a power of ten.
QValueAxis* CountAxis(double highest, const QFont& font, const QColor& color)
{
    const double wanted = std::max(1.0, highest * Headroom);
    int step = 1;
    for (int power = 1;; power *= StepBase) {
        const auto fits = std::find_if(StepMantissas.begin(), StepMantissas.end(),
                                       [&](int mantissa) { return wanted <= double(mantissa * power * MostSteps); });
        if (fits != StepMantissas.end()) {
            step = *fits * power;
            break;
        }
    }
    const int steps = int(std::ceil(wanted / step));
    auto* axis = new QValueAxis;
    axis->setRange(0, double(steps * step));
    axis->setTickCount(steps + 1);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setLabelsFont(font);
    axis->setLabelsColor(color);
    return axis;
}

// Ticks every 20 % from 0 stop at 100, below the top of the axis; a
// category axis would cut its labels short on a low chart.
QValueAxis* RateAxis(const QFont& font)
{
    auto* axis = new QValueAxis;
    axis->setRange(0, RateTop);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(RateLabelStep);
    axis->setLabelFormat(PercentFormat);
    axis->setLabelsFont(font);
    axis->setLabelsColor(RateLineColor);
    return axis;
}

constexpr int DaysPerWeek = 7;

// The days a bucket spans.
int BucketDays(BucketSpan span)
{
    return span == BucketSpan::Week ? DaysPerWeek : 1;
}

// A bucket's place on the time axis: days or weeks since the first.
int Slot(const PupilTrend& trend, const TrendBucket& bucket)
{
    return int(trend.buckets.first().first.daysTo(bucket.first) / BucketDays(trend.span));
}

QCategoryAxis* BucketAxis(const PupilTrend& trend, int places, const QFont& font)
{
    const QDate first = trend.buckets.first().first;
    // The year only where the period has two.
    const bool twoYears = first.year() != trend.buckets.last().first.year();
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setLabelsFont(font);
    const int step = std::max(1, (places + MostLabels - 2) / (MostLabels - 1));
    for (int i = 0; i < places; ++i)
        if (i % step == 0 || i + 1 == places)
            axis->append(first.addDays(qint64(i) * BucketDays(trend.span))
                             .toString(twoYears ? YearDayFormat : DayFormat),
                         qreal(i));
    axis->setRange(-BucketMargin, qreal(places - 1) + BucketMargin);
    return axis;
}

// The note in the middle of an empty chart, kept there as it is resized.
void AddNote(QChart* chart)
{
    auto* note = new QGraphicsSimpleTextItem(NoRecordNote, chart);
    note->setFont(MakeFont(Face::PGothic, NotePixels, false));
    QObject::connect(chart, &QGraphicsWidget::geometryChanged, chart, [chart, note] {
        const QRectF box = note->boundingRect();
        note->setPos((chart->size().width() - box.width()) / 2, (chart->size().height() - box.height()) / 2);
    });
}

} // namespace

QChart* MakePupilChart(const PupilSummary& pupil, const DateRange& range, int level)
{
    const PupilTrend trend = TrendOf(pupil, level, range);
    auto* chart = new QChart;
    const QString caption = trend.buckets.isEmpty()                ? RecordCaption
                            : trend.span == BucketSpan::Week ? WeeksCaption
                                                             : DaysCaption;
    chart->setTitle(caption.arg(pupil.name, LevelName(level)));
    chart->setTitleFont(MakeFont(Face::PGothic, TitlePixels, true));
    chart->legend()->setFont(MakeFont(Face::PGothic, LabelPixels, false));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The window gives the chart little height: no room lost around it.
    chart->setMargins(QMargins());
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    if (trend.buckets.isEmpty()) {
        chart->legend()->hide();
        AddNote(chart);
        return chart;
    }

    const int places = Slot(trend, trend.buckets.last()) + 1;
    const bool marked = places <= MostMarked;
    auto* questions = new QBarSet(QuestionsLegend);
    questions->setColor(BarColor);
    questions->setBorderColor(BarColor);
    QLineSeries* rate = Line(RateLegend, RateLineColor, marked);
    QLineSeries* seconds = Line(SecondsLegend, SecondsColor, marked);
    int most = 0;
    double slowest = 0;
    for (const TrendBucket& bucket : trend.buckets) {
        const int i = Slot(trend, bucket);
        // An empty bar for each day or week without questions before it.
        while (questions->count() < i)
            questions->append(0);
        const Figures& figures = bucket.figures;
        questions->append(figures.Questions());
        most = std::max(most, figures.Questions());
        if (const std::optional<int> tenths = figures.FirstTryRateTenths())
            rate->append(qreal(i), *tenths / TenthsPerUnit);
        if (const std::optional<int> tenths = figures.medianSecondsTenths) {
            seconds->append(qreal(i), *tenths / TenthsPerUnit);
            slowest = std::max(slowest, *tenths / TenthsPerUnit);
        }
    }
    auto* bars = new QBarSeries;
    bars->append(questions);
    // The bars first, so that the lines are drawn over them.
    chart->addSeries(bars);
    chart->addSeries(rate);
    chart->addSeries(seconds);

    const QFont labels = MakeFont(Face::PGothic, LabelPixels, false);
    QCategoryAxis* buckets = BucketAxis(trend, places, labels);
    QValueAxis* percent = RateAxis(labels);
    QValueAxis* time = CountAxis(slowest, labels, SecondsColor);
    QValueAxis* count = CountAxis(double(most), labels, BarLabelColor);
    count->setGridLineVisible(false);
    time->setGridLineVisible(false);
    chart->addAxis(buckets, Qt::AlignBottom);
    chart->addAxis(percent, Qt::AlignLeft);
    chart->addAxis(count, Qt::AlignLeft);
    chart->addAxis(time, Qt::AlignRight);
    bars->attachAxis(buckets);
    bars->attachAxis(count);
    rate->attachAxis(buckets);
    rate->attachAxis(percent);
    seconds->attachAxis(buckets);
    seconds->attachAxis(time);
    return chart;
}

} // namespace portena
