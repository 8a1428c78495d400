#include "records/summary_builder.h"

#include "platform/cp932.h"
#include "records/record_format.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace portena {

namespace {

constexpr int TriesPerQuestion = 3;
// A pupil's counts are packed anew once they take twice what they took
// after the last packing, and this much more: a pupil of a few sets is not
// packed at every set.
constexpr qint64 CompactionSlackBytes = 1024;
// What a name costs beside its characters: the hash entries, the string's
// header and the pupil's own lists.
constexpr qint64 NameOverheadBytes = 96;
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';

// The first CR or LF from at on, found a run at a time.
class LineEnds {
public:
    LineEnds(const char* begin, const char* end) : end_(end), cr_(Find(begin, CarriageReturn)), lf_(Find(begin, LineFeed)) {}

    const char* From(const char* at)
    {
        if (cr_ < at)
            cr_ = Find(at, CarriageReturn);
        if (lf_ < at)
            lf_ = Find(at, LineFeed);
        return std::min(cr_, lf_);
    }

private:
    const char* Find(const char* at, char byte) const
    {
        const void* found = std::memchr(at, byte, std::size_t(end_ - at));
        return found ? static_cast<const char*>(found) : end_;
    }

    const char* end_;
    const char* cr_;
    const char* lf_;
};

} // namespace

SummaryBuilder::SummaryBuilder(Keep keep) : keep_(keep)
{
}

qint64 SummaryBuilder::FootprintOf(const Pupil& pupil)
{
    return qint64(sizeof(Pupil)) + NameOverheadBytes + pupil.summary.name.size() * qint64(sizeof(QChar))
        + qint64(pupil.summary.cells.size() * sizeof(LevelDay)) + pupil.summary.packed.size();
}

int SummaryBuilder::AddPupil(const QString& name)
{
    const int index = int(pupils_.size());
    pupils_.push_back(Pupil{PupilSummary{name, {}, {}}, 0});
    byName_.insert(name, index);
    footprint_ += FootprintOf(pupils_.back());
    return index;
}

int SummaryBuilder::PupilOf(QByteArrayView name)
{
    const auto known = byBytes_.constFind(QByteArray::fromRawData(name.data(), name.size()));
    if (known != byBytes_.constEnd())
        return known.value();
    // Two forms of bytes may decode to one name: CP932 holds some
    // characters twice.
    const QByteArray bytes = name.toByteArray();
    const QString decoded = DecodeCp932(bytes);
    const auto found = byName_.constFind(decoded);
    const int index = found != byName_.constEnd() ? found.value() : AddPupil(decoded);
    byBytes_.insert(bytes, index);
    footprint_ += NameOverheadBytes + bytes.size();
    return index;
}

void SummaryBuilder::AddFile(QByteArrayView bytes, QDate date)
{
    pupil_ = -1;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    LineEnds lineEnds(at, end);
    while (at < end) {
        const char* lineEnd = lineEnds.From(at);
        const QByteArrayView line(at, lineEnd - at);
        at = lineEnd;
        if (at < end) {
            const bool crlf = *at == CarriageReturn && at + 1 < end && at[1] == LineFeed;
            at += crlf ? 2 : 1;
        }
        AddLine(line, date);
    }
    EndSet();
    ++filesRead_;
}

void SummaryBuilder::AddLine(QByteArrayView text, QDate date)
{
    const Cp932RecordLine line = ParseCp932RecordLine(text);
    switch (line.kind) {
    case LineKind::Header:
        EndSet();
        pupil_ = PupilOf(line.name);
        break;
    case LineKind::LevelStart:
        EndSet();
        // A level start before any header belongs to no pupil.
        if (pupil_ < 0) {
            ++unreadLines_;
            break;
        }
        setOpen_ = true;
        set_ = LevelDay{date, line.level, 0};
        break;
    case LineKind::MenuReturn:
        EndSet();
        break;
    case LineKind::Answer:
        if (!setOpen_) {
            ++unreadLines_;
            break;
        }
        if (line.problem != tally_.problem)
            EndQuestion();
        if (tally_.empty) {
            tally_.problem = line.problem;
            tally_.dividend = line.dividend;
            tally_.divisor = line.divisor;
            tally_.firstRight = line.mark == AnswerMark::Right;
            tally_.empty = false;
        }
        if (line.mark == AnswerMark::Right) {
            tally_.anyRight = true;
            setCounts_.seconds.push_back({line.questionSeconds, 1});
        } else {
            ++tally_.wrong;
        }
        break;
    case LineKind::Unknown:
        ++unreadLines_;
        break;
    }
}

void SummaryBuilder::EndQuestion()
{
    if (tally_.empty)
        return;
    const bool first = tally_.firstRight;
    const bool later = !first && tally_.anyRight;
    const bool missed = !tally_.anyRight && tally_.wrong >= TriesPerQuestion;
    if (first || later || missed) {
        setCounts_.first += first;
        setCounts_.later += later;
        setCounts_.missed += missed;
        if (keep_ == Keep::Days) {
            setCounts_.divisors.push_back({tally_.divisor, 1, first});
            if (!first)
                setCounts_.problems.push_back({tally_.dividend, tally_.divisor, later, missed});
        }
    }
    tally_ = Tally{};
}

void SummaryBuilder::EndSet()
{
    if (!setOpen_)
        return;
    EndQuestion();
    setCounts_.Settle();
    AddCell(pupils_[std::size_t(pupil_)], set_, setCounts_);
    setCounts_.Clear();
    setOpen_ = false;
}

void SummaryBuilder::AddCell(Pupil& pupil, const LevelDay& cell, const CellCounts& counts)
{
    const qint64 before = FootprintOf(pupil);
    pupil.summary.cells.push_back(LevelDay{cell.date, cell.level, quint32(pupil.summary.packed.size())});
    PackCounts(counts, pupil.summary.packed);
    const qint64 after = FootprintOf(pupil);
    footprint_ += after - before;
    if (after > 2 * pupil.compactFootprint + CompactionSlackBytes)
        CompactPupil(pupil);
}

void SummaryBuilder::CompactPupil(Pupil& pupil)
{
    const qint64 before = FootprintOf(pupil);
    PupilSummary& summary = pupil.summary;
    const bool days = keep_ == Keep::Days;
    const auto key = [&](std::size_t i) {
        const LevelDay& cell = summary.cells[i];
        return std::pair(days ? cell.date.toJulianDay() : 0, cell.level);
    };
    std::vector<std::size_t> order(summary.cells.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Cells of one key merge into the same counts whatever their order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });

    std::vector<LevelDay> cells;
    cells.reserve(order.size());
    QByteArray packed;
    packed.reserve(summary.packed.size());
    for (std::size_t run = 0; run < order.size();) {
        std::size_t end = run + 1;
        while (end < order.size() && key(order[end]) == key(order[run]))
            ++end;
        LevelDay cell = summary.cells[order[run]];
        cell.countsAt = quint32(packed.size());
        if (end - run == 1) {
            packed.append(summary.PackedCounts(order[run]));
        } else {
            merged_.Clear();
            for (std::size_t i = run; i < end; ++i) {
                summary.AddCounts(order[i], merged_);
                cell.date = std::max(cell.date, summary.cells[order[i]].date);
            }
            merged_.Settle();
            PackCounts(merged_, packed);
        }
        cells.push_back(cell);
        run = end;
    }
    summary.cells = std::move(cells);
    summary.packed = std::move(packed);
    pupil.compactFootprint = FootprintOf(pupil);
    footprint_ += pupil.compactFootprint - before;
}

void SummaryBuilder::Compact()
{
    for (Pupil& pupil : pupils_)
        if (FootprintOf(pupil) != pupil.compactFootprint)
            CompactPupil(pupil);
}

void SummaryBuilder::Absorb(SummaryBuilder&& other)
{
    std::vector<int> ours(other.pupils_.size());
    for (std::size_t i = 0; i < other.pupils_.size(); ++i) {
        Pupil& theirs = other.pupils_[i];
        const auto found = byName_.constFind(theirs.summary.name);
        if (found == byName_.constEnd()) {
            ours[i] = int(pupils_.size());
            byName_.insert(theirs.summary.name, ours[i]);
            footprint_ += FootprintOf(theirs);
            pupils_.push_back(std::move(theirs));
            continue;
        }
        ours[i] = found.value();
        Pupil& pupil = pupils_[std::size_t(ours[i])];
        const qint64 before = FootprintOf(pupil);
        const quint32 base = quint32(pupil.summary.packed.size());
        for (LevelDay cell : theirs.summary.cells) {
            cell.countsAt += base;
            pupil.summary.cells.push_back(cell);
        }
        pupil.summary.packed.append(theirs.summary.packed);
        footprint_ += FootprintOf(pupil) - before;
    }
    for (auto alias = other.byBytes_.cbegin(); alias != other.byBytes_.cend(); ++alias)
        if (!byBytes_.contains(alias.key())) {
            byBytes_.insert(alias.key(), ours[std::size_t(alias.value())]);
            footprint_ += NameOverheadBytes + alias.key().size();
        }
    filesRead_ += other.filesRead_;
    unreadFiles_ += other.unreadFiles_;
    unreadLines_ += other.unreadLines_;
    other = SummaryBuilder(other.keep_);
}

ClassSummary SummaryBuilder::Finish() &&
{
    Compact();
    std::sort(pupils_.begin(), pupils_.end(),
              [](const Pupil& a, const Pupil& b) { return CodePointLess(a.summary.name, b.summary.name); });
    ClassSummary summary;
    summary.keep = keep_;
    summary.filesRead = filesRead_;
    summary.unreadFiles = unreadFiles_;
    summary.unreadLines = unreadLines_;
    summary.pupils.reserve(qsizetype(pupils_.size()));
    for (Pupil& pupil : pupils_) {
        pupil.summary.cells.shrink_to_fit();
        pupil.summary.packed.squeeze();
        summary.pupils.append(std::move(pupil.summary));
    }
    *this = SummaryBuilder(keep_);
    return summary;
}

} // namespace portena
