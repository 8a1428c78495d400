// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/reference_records.h"

#include "platform/cp932.h"
#include "state/levels.h"
#include "records/class_summary.h"
#include "records/record_format.h"
#include "records/summary_csv.h"
#include "records/summary_reading.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <tuple>

namespace portena::testing::reference {

namespace {

// Reference figures for the tests, worked out again on every call from every kept set and
// question. Figures adds up outcomes, the seconds of right answers and the last date of the sets
// given to it. FiguresOf filters sets by level and date range, and HighestLevelReached,
// FiguresByDay and SummaryCsv build on it. The trouble, divisor, last-level and sheet functions
// walk the sets themselves. SummaryCsv writes one row for each level with questions plus an
// all-levels row for each pupil, with every field through CsvField, CRLF line ends and a byte
// order mark.
constexpr int Decimal = 10;
// 100 % in tenths of a percent.
constexpr int PercentTenths = 1000;

// first / questions in tenths of a percent, a half rounded up.
std::optional<int> RateTenths(int first, int questions)
{
    // With no questions there is no rate, not a rate of zero.
    if (questions <= 0)
        return std::nullopt;
    // Computes (2·first·1000 + q) / 2q, which is first·1000/q rounded half up. For example, first
    // 1 and q 3 give 2003/6 = 333 (33.3 %), and first 1 and q 2000 give 4000/4000 = 1.
    const qint64 twice = 2 * qint64(first) * PercentTenths;
    return int((twice + questions) / (2 * qint64(questions)));
}

bool Counted(const Question& question)
{
    // Open questions, with no right line and fewer than three wrong ones, are left out of every
    // count.
    return question.outcome != Outcome::Open;
}

const QString LineEnd = QStringLiteral("\r\n");
constexpr QChar Comma(u',');
constexpr QChar Quote(u'"');
constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

// Joins the CsvField form of each field with commas and ends the row with CRLF.
QString Row(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << CsvField(field);
    return quoted.join(Comma) + LineEnd;
}

QString FiguresRow(const QString& name, const QString& level, const Figures& figures)
{
    // The field order must match the titles of the first row written by SummaryCsv.
    return Row({name, level, QString::number(figures.Questions()), QString::number(figures.first),
                QString::number(figures.later), QString::number(figures.missed),
                TenthsText(figures.FirstTryRateTenths()), TenthsText(figures.MedianSecondsTenths()),
                DateText(figures.lastDate)});
}

} // namespace

std::optional<int> Figures::FirstTryRateTenths() const
{
    return RateTenths(first, Questions());
}

std::optional<int> Figures::MedianSecondsTenths() const
{
    if (rightSeconds.isEmpty())
        return std::nullopt;
    // Works on a copy, so that nth_element does not reorder the Figures' own list.
    QList<qint32> seconds = rightSeconds;
    const auto middle = seconds.begin() + seconds.size() / 2;
    // nth_element puts the upper middle (index n/2) in its sorted place, with every value before
    // it no larger.
    std::nth_element(seconds.begin(), middle, seconds.end());
    if (seconds.size() % 2 == 1)
        return *middle * Decimal;
    // The lower middle is the largest value below the upper one. Halves
    // are exact in tenths: (a + b) / 2 * 10.
    constexpr int HalfInTenths = Decimal / 2;
    const qint32 lower = *std::max_element(seconds.begin(), middle);
    // For example, 4, 1, 3, 2 put 3 at the upper middle, the largest value before it is 2, and (2
    // + 3) · 5 = 25 tenths, that is 2.5 s. An odd list 5, 1, 3 gives 3 · 10 = 30.
    return (lower + *middle) * HalfInTenths;
}

void Figures::Add(const RecordSet& set)
{
    for (const Question& question : set.questions) {
        // Each bool adds 0 or 1; an open question adds to none of the counts.
        first += question.outcome == Outcome::FirstTry;
        later += question.outcome == Outcome::LaterTry;
        missed += question.outcome == Outcome::Missed;
    }
    // An open question has no ○ line, so every one of them counts.
    rightSeconds += set.rightSeconds;
    // Takes the latest date among the sets added, including a set whose questions are all open.
    if (!lastDate.isValid() || set.date > lastDate)
        lastDate = set.date;
}

Figures FiguresOf(const Pupil& pupil, int level, const DateRange& range)
{
    Figures figures;
    for (const RecordSet& set : pupil.sets)
        if ((level == AllLevels || set.level == level) && range.Contains(set.date))
            figures.Add(set);
    return figures;
}

std::optional<int> HighestLevelReached(const Pupil& pupil, const DateRange& range)
{
    // Goes from the top level down and stops at the first level with at least
    // LevelReachedQuestions counted questions. Each level scans all the sets again.
    for (int level = LastLevel; level >= FirstLevel; --level)
        if (FiguresOf(pupil, level, range).Questions() >= LevelReachedQuestions)
            return level;
    return std::nullopt;
}

QList<DayFigures> FiguresByDay(const Pupil& pupil, const DateRange& range)
{
    // The QMap keeps the days in date order.
    QMap<QDate, Figures> days;
    for (const RecordSet& set : pupil.sets)
        if (range.Contains(set.date))
            days[set.date].Add(set);
    QList<DayFigures> result;
    for (auto day = days.cbegin(); day != days.cend(); ++day)
        if (day.value().Questions() > 0)
            result.append(DayFigures{day.key(), day.value()});
    return result;
}

namespace {

using ProblemsByProblem = QMap<std::pair<qint32, qint32>, TroubleProblem>;

// Only LaterTry and Missed questions count. They are keyed by the (dividend, divisor) pair, so one
// problem merges across sets and, for the class, across pupils.
void AddTroubles(const Pupil& pupil, int level, const DateRange& range, ProblemsByProblem& problems)
{
    for (const RecordSet& set : pupil.sets) {
        if (!range.Contains(set.date) || (level != AllLevels && set.level != level))
            continue;
        for (const Question& question : set.questions) {
            if (question.outcome != Outcome::LaterTry && question.outcome != Outcome::Missed)
                continue;
            TroubleProblem& problem = problems[{question.dividend, question.divisor}];
            problem.dividend = question.dividend;
            problem.divisor = question.divisor;
            ++(question.outcome == Outcome::Missed ? problem.missed : problem.later);
        }
    }
}

// Orders by Count() and then by missed, largest first; the stable sort leaves ties in map order,
// by dividend and then divisor.
QList<TroubleProblem> MostFrequentFirst(const ProblemsByProblem& problems)
{
    QList<TroubleProblem> result = problems.values();
    // The map's order (by problem) breaks the ties.
    std::stable_sort(result.begin(), result.end(), [](const TroubleProblem& a, const TroubleProblem& b) {
        return std::tuple(a.Count(), a.missed) > std::tuple(b.Count(), b.missed);
    });
    return result;
}

} // namespace

QList<TroubleProblem> TroubleProblems(const Pupil& pupil, const DateRange& range)
{
    ProblemsByProblem problems;
    AddTroubles(pupil, AllLevels, range, problems);
    return MostFrequentFirst(problems);
}

QList<TroubleProblem> ClassTroubleProblems(const ClassRecords& records, int level, const DateRange& range)
{
    ProblemsByProblem problems;
    for (const Pupil& pupil : records.pupils)
        AddTroubles(pupil, level, range, problems);
    return MostFrequentFirst(problems);
}

// Counts only counted questions, per divisor; the map gives the starting order by divisor.
QList<DivisorFigures> FiguresByDivisor(const ClassRecords& records, int level, const DateRange& range)
{
    QMap<qint32, DivisorFigures> divisors;
    for (const Pupil& pupil : records.pupils)
        for (const RecordSet& set : pupil.sets) {
            if ((level != AllLevels && set.level != level) || !range.Contains(set.date))
                continue;
            for (const Question& question : set.questions) {
                if (!Counted(question))
                    continue;
                DivisorFigures& figures = divisors[question.divisor];
                figures.divisor = question.divisor;
                ++figures.questions;
                if (question.outcome == Outcome::FirstTry)
                    ++figures.first;
            }
        }
    QList<DivisorFigures> result = divisors.values();
    // Exact fractions, so that two rates that round alike still sort apart;
    // then the divisor with more questions, then the smaller divisor.
    std::stable_sort(result.begin(), result.end(), [](const DivisorFigures& a, const DivisorFigures& b) {
        // Cross-multiplying compares first/questions without division, lowest rate first. For
        // example, 1/3 and 2/6 are equal, so the divisor with 6 questions comes first; full ties
        // keep the smaller divisor first.
        const qint64 left = qint64(a.first) * b.questions;
        const qint64 right = qint64(b.first) * a.questions;
        if (left != right)
            return left < right;
        return a.questions > b.questions;
    });
    return result;
}

namespace {

bool Counts(const RecordSet& set, const DateRange& range)
{
    // Only sets whose level IsLevel accepts and whose date lies in the range.
    return IsLevel(set.level) && range.Contains(set.date);
}

} // namespace

QList<DivisorFigures> PupilDivisors(const Pupil& pupil, const DateRange& range)
{
    QMap<qint32, DivisorFigures> divisors;
    for (const RecordSet& set : pupil.sets) {
        if (!Counts(set, range))
            continue;
        for (const Question& question : set.questions) {
            if (!Counted(question))
                continue;
            DivisorFigures& figures = divisors[question.divisor];
            figures.divisor = question.divisor;
            ++figures.questions;
            figures.first += question.outcome == Outcome::FirstTry ? 1 : 0;
        }
    }
    QList<DivisorFigures> ranked = divisors.values();
    // The ranking here comes from RankWeakestFirst, not from the comparison used by
    // FiguresByDivisor.
    RankWeakestFirst(ranked);
    return ranked;
}

std::optional<int> LastLevelPlayed(const Pupil& pupil, const DateRange& range)
{
    // By the date and minute of the set's file, then its place in the file
    // (two files of one minute have no order of their own), then the
    // higher level.
    constexpr int MinutesPerHour = 60;
    using Key = std::tuple<QDate, int, int, int>;
    std::optional<Key> last;
    for (const RecordSet& set : pupil.sets) {
        // Sets with no counted question are skipped.
        if (!Counts(set, range) || std::none_of(set.questions.cbegin(), set.questions.cend(), Counted))
            continue;
        // Places from SetsAMinute - 1 upward compare equal, so among them the higher level
        // decides.
        const Key key{set.date, set.hour * MinutesPerHour + set.minute, std::min(set.placeInFile, SetsAMinute - 1),
                      set.level};
        // value_or(key) lets the first key compare with itself.
        last = std::max(last.value_or(key), key);
    }
    return last ? std::optional<int>(std::get<3>(*last)) : std::nullopt;
}

std::optional<PupilSheetInput> PupilSheetInputOf(const ClassRecords& records, const QString& name,
                                                 const DateRange& range)
{
    // The name must match exactly.
    const auto pupil = std::find_if(records.pupils.cbegin(), records.pupils.cend(),
                                    [&name](const Pupil& candidate) { return candidate.name == name; });
    if (pupil == records.pupils.cend())
        return std::nullopt;
    PupilSheetInput input;
    // Without a counted question, the highest level of the last day.
    std::optional<int> lastSetLevel;
    QDate lastDate;
    for (const RecordSet& set : pupil->sets) {
        if (!Counts(set, range))
            continue;
        // Sets are oldest first, so a date equal to the previous set's date means the same day,
        // and the highest level of that day is kept. lastDate starts invalid, so the first set
        // takes its own level.
        lastSetLevel = set.date == lastDate ? std::max(*lastSetLevel, set.level) : set.level;
        lastDate = set.date;
        for (const Question& question : set.questions) {
            // Each LaterTry or Missed question becomes its own retry with times 1, even when the
            // same problem comes up again.
            if (question.outcome == Outcome::LaterTry || question.outcome == Outcome::Missed)
                input.retries.append(
                    {.dividend = question.dividend, .divisor = question.divisor, .times = 1, .levels = {set.level}});
        }
    }
    // No set in the range gives no input at all.
    if (!lastSetLevel)
        return std::nullopt;
    for (const DivisorFigures& divisor : PupilDivisors(*pupil, range))
        if (divisor.first < divisor.questions)
            input.weakDivisors.append(divisor.divisor);
    // Without a counted question, the last level falls back to the highest level of the last day.
    input.lastLevel = LastLevelPlayed(*pupil, range).value_or(*lastSetLevel);
    return input;
}

QByteArray SummaryCsv(const ClassRecords& records)
{
    QString text = Row({NameTitle, LevelTitle, QuestionsTitle, FirstTryTitle, LaterTryTitle, MissedTitle,
                        FirstTryRateTitle, MedianSecondsTitle, LastDateTitle});
    for (const Pupil& pupil : records.pupils) {
        for (int level = FirstLevel; level <= LastLevel; ++level) {
            // No range is given, so every date counts; a level row is written only when that level
            // has questions.
            const Figures figures = FiguresOf(pupil, level);
            if (figures.Questions() > 0)
                text += FiguresRow(pupil.name, QString::number(level), figures);
        }
        // The all-levels row is written for every pupil, even one with no questions.
        text += FiguresRow(pupil.name, AllLevelsText, FiguresOf(pupil));
    }
    return QByteArray(ByteOrderMark) + text.toUtf8();
}

} // namespace portena::testing::reference
