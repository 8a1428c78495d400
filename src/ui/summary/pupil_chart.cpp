#include "ui/summary/pupil_chart.h"

#include "board/fonts.h"
#include "records/class_figures.h"
#include "records/summary_csv.h"

#include <QChart>
#include <QCategoryAxis>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>

namespace portena {

namespace {

const QString PercentAxisTitle = QStringLiteral("%");
const QString SecondsAxisTitle = QStringLiteral("秒");
const QString DayFormat = QStringLiteral("M/d");
constexpr int TitlePixels = 18;
constexpr int LabelPixels = 14;
constexpr int LineWidth = 2;
constexpr int PointSize = 9;
constexpr double FullRate = 100.0;
constexpr double TenthsPerUnit = 10.0;
// Days labelled on the axis at most; the first and the last always are.
constexpr int MostDayLabels = 8;
// Half a day of room on either side of the first and last points.
constexpr qreal DayMargin = 0.5;
// Room above the slowest day.
constexpr double Headroom = 1.1;
constexpr double LeastSecondsShown = 1.0;
// Ink of the ○ mark for the rate, a dark blue for the time.
const QColor RateColor(192, 0, 0);
const QColor SecondsColor(0, 0, 160);

// Marks on every day while they stay apart; a year of days is a line.
constexpr int MostDaysMarked = 31;

QLineSeries* Series(const QString& name, const QColor& color, bool marked)
{
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(QPen(color, LineWidth));
    series->setPointsVisible(marked);
    series->setMarkerSize(PointSize);
    return series;
}

} // namespace

QChart* MakePupilChart(const PupilSummary& pupil, const DateRange& range)
{
    auto* chart = new QChart;
    chart->setTitle(DaysCaption.arg(pupil.name));
    chart->setTitleFont(MakeFont(Face::PGothic, TitlePixels, true));
    chart->legend()->setFont(MakeFont(Face::PGothic, LabelPixels, false));
    chart->legend()->setAlignment(Qt::AlignBottom);

    double slowest = 0;
    const QList<DayFigures> days = FiguresByDay(pupil, range);
    const bool marked = days.size() <= MostDaysMarked;
    QLineSeries* rate = Series(FirstTryRateTitle, RateColor, marked);
    QLineSeries* seconds = Series(MedianSecondsTitle, SecondsColor, marked);
    // Days are spaced as the calendar spaces them, counted from the first.
    const QDate firstDay = days.isEmpty() ? QDate() : days.first().date;
    for (const DayFigures& day : days) {
        const qreal when = qreal(firstDay.daysTo(day.date));
        if (const std::optional<int> tenths = day.figures.FirstTryRateTenths())
            rate->append(when, *tenths / TenthsPerUnit);
        if (const std::optional<int> tenths = day.figures.medianSecondsTenths) {
            seconds->append(when, *tenths / TenthsPerUnit);
            slowest = std::max(slowest, *tenths / TenthsPerUnit);
        }
    }
    chart->addSeries(rate);
    chart->addSeries(seconds);

    const QFont labels = MakeFont(Face::PGothic, LabelPixels, false);
    auto* dates = new QCategoryAxis;
    dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    dates->setLabelsFont(labels);
    const qsizetype step = std::max<qsizetype>(1, (days.size() + MostDayLabels - 2) / (MostDayLabels - 1));
    for (qsizetype i = 0; i < days.size(); ++i)
        if (i % step == 0 || i + 1 == days.size())
            dates->append(days.at(i).date.toString(DayFormat), qreal(firstDay.daysTo(days.at(i).date)));
    const qreal span = days.isEmpty() ? 0 : qreal(firstDay.daysTo(days.last().date));
    dates->setRange(-DayMargin, span + DayMargin);
    auto* percent = new QValueAxis;
    percent->setRange(0, FullRate);
    percent->setTitleText(PercentAxisTitle);
    percent->setLabelFormat(QStringLiteral("%d"));
    percent->setLabelsFont(labels);
    percent->setLabelsColor(RateColor);
    auto* time = new QValueAxis;
    time->setRange(0, std::max(LeastSecondsShown, slowest * Headroom));
    time->applyNiceNumbers();
    time->setTitleText(SecondsAxisTitle);
    time->setLabelFormat(QStringLiteral("%.0f"));
    time->setLabelsFont(labels);
    time->setLabelsColor(SecondsColor);

    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(percent, Qt::AlignLeft);
    chart->addAxis(time, Qt::AlignRight);
    rate->attachAxis(dates);
    rate->attachAxis(percent);
    seconds->attachAxis(dates);
    seconds->attachAxis(time);
    return chart;
}

} // namespace portena
