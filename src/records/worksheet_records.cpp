/*
 * Draws the practice sheets' inputs straight from the sets of the class records. Both functions
 * keep only sets of a known level dated within the range and feed their questions to
 * DivisorTallies, which counts, per divisor, the answered questions and those right at the first
 * try, then ranks the divisors missed at least once. The pupil's input also gathers each question
 * right only later or missed as a retry, and takes the level of the last set kept.
 */
#include "records/worksheet_records.h"

#include "problems/levels.h"

#include <QMap>
#include <algorithm>

namespace portena {

namespace {

struct DivisorTally {
    int divisor = 0;
    int questions = 0;
    int first = 0;
};

class DivisorTallies {
public:
    void Add(const Question& question)
    {
        // Open questions count neither way, so they never make a divisor weak.
        if (question.outcome == Outcome::Open)
            return;
        DivisorTally& tally = tallies_[question.divisor];
        tally.divisor = question.divisor;
        ++tally.questions;
        if (question.outcome == Outcome::FirstTry)
            ++tally.first;
    }

    // Lowest first-try rate first, then the most questions, then the
    // smallest divisor; a divisor always right at the first try is not weak.
    QList<int> Weakest() const
    {
        QList<DivisorTally> weak;
        for (const DivisorTally& tally : tallies_) {
            if (tally.first < tally.questions)
                weak.append(tally);
        }
        std::stable_sort(weak.begin(), weak.end(), [](const DivisorTally& a, const DivisorTally& b) {
            // Rates are compared by cross-multiplying in 64 bits: 1 of 4 against 2 of 5 gives 5 <
            // 8, so the first is weaker.
            const qint64 rateA = qint64(a.first) * b.questions;
            const qint64 rateB = qint64(b.first) * a.questions;
            if (rateA != rateB)
                return rateA < rateB;
            // Equal rates, as 1 of 2 and 2 of 4, put the larger count first; the stable sort keeps
            // the map's ascending order for full ties.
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
    return IsLevel(set.level) && range.Holds(set.date);
}

} // namespace

bool DateRange::Holds(QDate date) const
{
    // An invalid date lies outside any range with a valid end, but inside a range with neither.
    if (from.isValid() && (!date.isValid() || date < from))
        return false;
    return !to.isValid() || (date.isValid() && date <= to);
}

std::optional<PupilSheetInput> PupilSheetInputFromRecords(const ClassRecords& records, const QString& name,
                                                          const DateRange& range)
{
    const auto pupil = std::find_if(records.pupils.cbegin(), records.pupils.cend(),
                                    [&name](const Pupil& candidate) { return candidate.name == name; });
    if (pupil == records.pupils.cend())
        return std::nullopt;
    PupilSheetInput input;
    DivisorTallies tallies;
    bool played = false;
    for (const RecordSet& set : pupil->sets) {
        if (!Counts(set, range))
            continue;
        played = true;
        input.lastLevel = set.level;   // the sets are oldest first
        for (const Question& question : set.questions) {
            // Each such question is a retry of its own with one time, even when the same problem
            // recurs.
            if (question.outcome == Outcome::LaterTry || question.outcome == Outcome::Missed)
                input.retries.append({.dividend = question.dividend, .divisor = question.divisor, .times = 1});
            tallies.Add(question);
        }
    }
    if (!played)
        return std::nullopt;
    input.weakDivisors = tallies.Weakest();
    return input;
}

QList<int> ClassWeakDivisorsFromRecords(const ClassRecords& records, int level, const DateRange& range)
{
    DivisorTallies tallies;
    for (const Pupil& pupil : records.pupils) {
        for (const RecordSet& set : pupil.sets) {
            if (set.level != level || !Counts(set, range))
                continue;
            for (const Question& question : set.questions)
                tallies.Add(question);
        }
    }
    return tallies.Weakest();
}

} // namespace portena
