// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/sheets/record_sheets.h"

#include "state/levels.h"

#include <QMap>
#include <algorithm>

namespace portena {

namespace {

// The counts for one divisor: questions that got an outcome, and how many of those were right at
// the first try.
struct DivisorTally {
    int divisor = 0;
    int questions = 0;
    int first = 0;
};

class DivisorTallies {
public:
    void Add(const Question& question)
    {
        // Open questions are left out. FirstTry counts toward both numbers; LaterTry and Missed
        // count as a question only.
        if (question.outcome != Outcome::Open)
            Add(question.divisor, 1, question.outcome == Outcome::FirstTry ? 1 : 0);
    }

    // Summary counts arrive in bulk; calls for the same divisor add up in one tally.
    void Add(int divisor, int questions, int first)
    {
        DivisorTally& tally = tallies_[divisor];
        tally.divisor = divisor;
        tally.questions += questions;
        tally.first += first;
    }

    // Lowest first-try rate first, then the most questions, then the
    // smallest divisor; a divisor always right at the first try is not weak.
    QList<int> Weakest() const
    {
        QList<DivisorTally> weak;
        for (const DivisorTally& tally : tallies_) {
            // A divisor with 5 of 5 right at the first try is dropped. A tally of no questions is
            // dropped too, since 0 < 0 is false.
            if (tally.first < tally.questions)
                weak.append(tally);
        }
        std::stable_sort(weak.begin(), weak.end(), [](const DivisorTally& a, const DivisorTally& b) {
            // The two rates are compared by cross-multiplying, with no division or rounding, in 64
            // bits against overflow. For a = 2/4 and b = 3/5: rateA = 10 and rateB = 12, so a
            // comes first. The stable sort keeps the map's ascending order, so on equal rate and
            // count the smaller divisor stays first.
            const qint64 rateA = qint64(a.first) * b.questions;
            const qint64 rateB = qint64(b.first) * a.questions;
            if (rateA != rateB)
                return rateA < rateB;
            return a.questions > b.questions;
        });
        QList<int> divisors;
        for (const DivisorTally& tally : weak)
            divisors.append(tally.divisor);
        return divisors;
    }

private:
    QMap<int, DivisorTally> tallies_;   // by divisor, so ties keep the smallest first
};

bool Counts(const RecordSet& set, const DateRange& range)
{
    // Only sets of a known level dated within the range are counted.
    return IsLevel(set.level) && range.Contains(set.date);
}

} // namespace

std::optional<PupilSheetInput> PupilSheetInputFromRecords(const RecordSets& records, const QString& name,
                                                          const DateRange& range)
{
    const auto pupil = std::find_if(records.pupils.cbegin(), records.pupils.cend(),
                                    [&name](const PupilSets& candidate) { return candidate.name == name; });
    if (pupil == records.pupils.cend())
        return std::nullopt;
    PupilSheetInput input;
    DivisorTallies tallies;
    bool played = false;
    for (const RecordSet& set : pupil->sets) {
        if (!Counts(set, range))
            continue;
        played = true;
        // Ends as the level of the last counted set.
        input.lastLevel = set.level;   // the sets are oldest first
        for (const Question& question : set.questions) {
            // Each such question adds a retry with times 1. The same question twice gives two
            // entries.
            if (question.outcome == Outcome::LaterTry || question.outcome == Outcome::Missed)
                input.retries.append({.dividend = question.dividend, .divisor = question.divisor, .times = 1});
            tallies.Add(question);
        }
    }
    // A pupil with no set in the range gives nothing, just like a pupil not found.
    if (!played)
        return std::nullopt;
    input.weakDivisors = tallies.Weakest();
    return input;
}

QList<int> ClassWeakDivisorsFromSummary(const ClassSummary& summary, int level, const DateRange& range)
{
    DivisorTallies tallies;
    for (const DivisorCount& count : summary.divisors) {
        // Only counts of the asked level inside the range are added. Each divisor's counts over
        // several days add up.
        if (count.level == level && range.Contains(count.date))
            tallies.Add(count.divisor, count.questions, count.first);
    }
    return tallies.Weakest();
}

std::optional<PracticeSheet> PupilWorksheet(const RecordSets& records, const QString& name, const DateRange& range,
                                            std::optional<int> level, int count, RandomSource& random)
{
    std::optional<PupilSheetInput> input = PupilSheetInputFromRecords(records, name, range);
    if (!input)
        return std::nullopt;
    // A given level replaces the last one played. The retries and weak divisors still come from
    // sets of every level in the range.
    if (level)
        input->lastLevel = *level;
    return PupilWorksheet(name, *input, count, random);
}

PracticeSheet ClassWorksheet(const ClassSummary& summary, int level, const DateRange& range, int count,
                             RandomSource& random)
{
    return ClassWorksheet(ClassWeakDivisorsFromSummary(summary, level, range), level, count, random);
}

} // namespace portena
