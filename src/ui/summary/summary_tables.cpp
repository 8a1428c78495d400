// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/summary_tables.h"

#include "problems/generation.h"
#include "state/levels.h"
#include "records/class_figures.h"
#include "records/summary_csv.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <limits>

namespace portena {

namespace {

// Builds the rows of cells for the summary's tables, for the window and for the printout: the
// class, a pupil's levels, the problems missed or right only later, the class by level, and the
// divisors. Each cell keeps its shown text apart from its sort key, so figures sort as numbers,
// names sort by Japanese collation and dates sort by day number. A missing figure takes NoFigure
// and sorts first. Rates are in tenths of a percent throughout, and RateColor turns them into a
// tint from red to green.
const QString PercentUnit = QStringLiteral("%");
const QString LevelWord = QStringLiteral("レベル");
const QString DivideSign = QStringLiteral("÷ ");
const QString LevelCellText = QStringLiteral("%1% %2問");
// Hues of the colour scale, and a light tint that black text reads on.
constexpr int RedHue = 0;
constexpr int GreenHue = 120;
constexpr int TintSaturation = 120;
constexpr int TintValue = 255;
// A rate of 100 % in tenths, the top of the colour scale.
constexpr int FullRateTenths = 1000;
// Sorts an empty figure before every real one.
constexpr int NoFigure = std::numeric_limits<int>::min();
// Sorts a pupil without the mark after every marked one.
constexpr int NotStuck = LastLevel + 1;

SummaryCell Count(int value)
{
    return {QString::number(value), value, true};
}

SummaryCell Rate(std::optional<int> tenths)
{
    // A missing rate leaves the cell blank and sorts it before every rate; a rate shows as
    // TenthsText's form of it followed by the percent sign.
    return {tenths ? TenthsText(tenths) + PercentUnit : QString(), tenths.value_or(NoFigure), true};
}

SummaryCell Seconds(std::optional<int> tenths)
{
    // Unlike Rate, the optional goes to TenthsText as it is, and no unit is added.
    return {TenthsText(tenths), tenths.value_or(NoFigure), true};
}

SummaryCell Date(QDate date)
{
    // The Julian day number sorts dates in order; an invalid date takes NoFigure, widened to
    // qint64 to match, and sorts first.
    return {DateText(date), date.isValid() ? date.toJulianDay() : qint64(NoFigure), false};
}

SummaryCell LevelCell(const LevelTally& tally)
{
    const std::optional<int> rate = tally.FirstTryRateTenths();
    // A level with no rate is blank and uncoloured, and it sorts first.
    if (!rate)
        return {QString(), NoFigure, true, {}, false};
    // The text carries the rate and the question count, and the tint comes from the same rate, so
    // a lower rate is redder.
    return {LevelCellText.arg(TenthsText(rate)).arg(tally.questions), *rate, true, RateColor(*rate), false};
}

// Each pupil's place when the names are in Japanese order, by the
// summary's order.
QList<int> NameRanks(const ClassSummary& summary)
{
    // Numeric mode compares runs of digits by their value, so a name ending in 2 comes before one
    // ending in 10.
    QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
    collator.setNumericMode(true);
    QList<int> order(summary.pupils.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps names that collate equal in the summary's order, so every pupil still
    // gets a distinct place.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return collator.compare(summary.pupils.at(a).name, summary.pupils.at(b).name) < 0;
    });
    // This inverts the sorted order: order lists the pupils by place, and ranks gives each pupil
    // its place; for example, order {2, 0, 1} yields ranks {1, 2, 0}.
    QList<int> ranks(order.size());
    for (int place = 0; place < order.size(); ++place)
        ranks[order.at(place)] = place;
    return ranks;
}

SummaryCell Name(const QString& name, int rank)
{
    return {name, rank, false};
}

SummaryRow FiguresRow(const QString& level, int levelKey, const Figures& figures)
{
    // The first cell's sort key is chosen by the caller; LevelRows passes the level number, which
    // OpenPupilAtLevel later reads back.
    return {{level, levelKey, false},
            Count(figures.Questions()),
            Count(figures.first),
            Count(figures.later),
            Count(figures.missed),
            Rate(figures.FirstTryRateTenths()),
            Seconds(figures.medianSecondsTenths),
            Date(figures.lastDate)};
}

} // namespace

QString LevelName(int level)
{
    return level == AllLevels ? AllLevelsText : LevelWord + QString::number(level);
}

QStringList ClassTitles()
{
    return {NameTitle, QuestionsTitle, FirstTryRateTitle, MedianSecondsTitle, LevelReachedTitle, LastDateTitle};
}

QList<SummaryRow> ClassRows(const ClassSummary& summary, const DateRange& range,
                            const std::vector<PupilOverview>* wholes)
{
    QList<SummaryRow> rows;
    rows.reserve(summary.pupils.size());
    const QList<int> ranks = NameRanks(summary);
    for (qsizetype i = 0; i < summary.pupils.size(); ++i) {
        const PupilSummary& pupil = summary.pupils.at(i);
        // wholes is read at the pupil's index, so it must hold an entry for every pupil, in the
        // summary's order.
        const PupilOverview* whole = wholes ? &wholes->at(std::size_t(i)) : nullptr;
        const auto [figures, reached] = OverviewOf(pupil, range, whole);
        rows.append({Name(pupil.name, ranks.at(i)),
                     Count(figures.Questions()),
                     Rate(figures.FirstTryRateTenths()),
                     Seconds(figures.medianSecondsTenths),
                     {reached ? QString::number(*reached) : QString(), reached.value_or(NoFigure), true},
                     Date(figures.lastDate)});
    }
    return rows;
}

QStringList LevelTitles()
{
    return {LevelTitle,     QuestionsTitle,    FirstTryTitle,      LaterTryTitle,
            MissedTitle,    FirstTryRateTitle, MedianSecondsTitle, LastDateTitle};
}

QList<SummaryRow> LevelRows(const PupilSummary& pupil, const DateRange& range)
{
    QList<SummaryRow> rows;
    // Levels without questions in the range get no row, so a row's position is not its level; the
    // level number is kept in the first cell's sort key.
    for (int level = FirstLevel; level <= LastLevel; ++level) {
        const Figures figures = FiguresOf(pupil, level, range);
        if (figures.Questions() > 0)
            rows.append(FiguresRow(LevelName(level), level, figures));
    }
    // After every level, also when sorted by level.
    rows.append(FiguresRow(AllLevelsText, LastLevel + 1, FiguresOf(pupil, AllLevels, range)));
    return rows;
}

QStringList TroubleTitles()
{
    return {ProblemTitle, TimesTitle, LaterTryTitle, MissedTitle};
}

QList<SummaryRow> TroubleRows(const PupilSummary& pupil, const DateRange& range)
{
    // Picks the pupil's problems in the range, then builds the rows with the list form.
    return TroubleRows(TroubleProblems(pupil, range));
}

QList<SummaryRow> ClassTroubleRows(const ClassSummary& summary, int level, const DateRange& range)
{
    return TroubleRows(ClassTroubleProblems(summary, level, range));
}

QList<SummaryRow> TroubleRows(const QList<TroubleProblem>& problems)
{
    QList<SummaryRow> rows;
    // The problems' own order is the sort key, so sorting by the problem column goes back to that
    // order instead of sorting the text.
    int order = 0;
    for (const TroubleProblem& problem : problems)
        rows.append({{ProblemLine(problem.dividend, problem.divisor), order++, false},
                     Count(problem.Count()),
                     Count(problem.later),
                     Count(problem.missed)});
    return rows;
}

QStringList ClassLevelTitles()
{
    // The column order here is what StuckColumn 1 and FirstLevelColumn 2 rely on: the name, the
    // mark, then one column per level from FirstLevel upward.
    QStringList titles{NameTitle, StuckText};
    for (int level = FirstLevel; level <= LastLevel; ++level)
        titles << LevelName(level);
    return titles;
}

QList<SummaryRow> ClassLevelRows(const ClassSummary& summary, const DateRange& range)
{
    QList<SummaryRow> rows;
    rows.reserve(summary.pupils.size());
    const QList<int> ranks = NameRanks(summary);
    for (qsizetype i = 0; i < summary.pupils.size(); ++i) {
        const PupilSummary& pupil = summary.pupils.at(i);
        const PupilLevels levels = LevelsOf(pupil, range);
        const std::optional<int> stuck = levels.StuckLevel();
        // The mark on the colour of the lowest rate, to catch the eye; the
        // marked first when sorted by it, by level.
        SummaryRow row{Name(pupil.name, ranks.at(i)),
                       {stuck ? StuckMarkText.arg(*stuck) : QString(), stuck.value_or(NotStuck), false,
                        stuck ? RateColor(0) : QColor(), false}};
        for (int level = FirstLevel; level <= LastLevel; ++level) {
            row.append(LevelCell(levels.At(level)));
            // Only the stuck level's cell is framed; when there is no stuck level, comparing with
            // the empty optional is false for every level.
            row.last().outlined = level == stuck;
        }
        rows.append(row);
    }
    return rows;
}

DateRange RecordedDays(const ClassSummary& summary)
{
    DateRange days;
    for (const PupilSummary& pupil : summary.pupils)
        pupil.ForEachCell([&](const Cell& cell) {
            // Cells with no first, later or missed count are skipped, so they never widen the
            // range.
            if (cell.first + cell.later + cell.missed == 0)
                return;
            // An invalid bound means no day has been found yet, so the first counted cell sets
            // both bounds.
            if (!days.first.isValid() || cell.date < days.first)
                days.first = cell.date;
            if (!days.last.isValid() || cell.date > days.last)
                days.last = cell.date;
        });
    return days;
}

QColor RateColor(int tenths)
{
    const int rate = std::clamp(tenths, 0, FullRateTenths);
    // Rates are clamped to 0 to 1000 tenths, and the hue runs linearly from 0 to 120; for example,
    // 500 tenths gives 120 × 500 / 1000 = 60, and integer division rounds down.
    return QColor::fromHsv(RedHue + (GreenHue - RedHue) * rate / FullRateTenths, TintSaturation, TintValue);
}

QStringList DivisorTitles()
{
    return {DivisorTitle, QuestionsTitle, FirstTryTitle, FirstTryRateTitle};
}

QList<SummaryRow> DivisorRows(const ClassSummary& summary, int level, const DateRange& range)
{
    QList<SummaryRow> rows;
    for (const DivisorFigures& figures : MostMissedDivisors(summary, level, range)) {
        // The divisor's number is the sort key, so the column sorts by value and not by its text
        // with the sign in front.
        SummaryRow row{{DivideSign + QString::number(figures.divisor), figures.divisor, true},
                       Count(figures.questions),
                       Count(figures.first),
                       Rate(figures.FirstTryRateTenths())};
        // Every cell of a divisor with few questions is greyed, so the whole row looks alike.
        for (SummaryCell& cell : row)
            cell.aside = figures.Few();
        rows.append(row);
    }
    return rows;
}

} // namespace portena
