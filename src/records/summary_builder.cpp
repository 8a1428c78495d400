#include "records/summary_builder.h"

#include "platform/cp932.h"
#include "records/record_format.h"
#include "records/seconds_tally.h"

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
// Cells a file of days keeps open before it packs them.
constexpr std::size_t MostOpenCells = 256;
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

// A problem's few bytes, compared without a call.
bool SameProblem(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

SummaryBuilder::SummaryBuilder(Keep keep) : keep_(keep)
{
}

qint64 SummaryBuilder::FootprintOf(const Pupil& pupil)
{
    return qint64(sizeof(Pupil)) + NameOverheadBytes + pupil.summary.name.size() * qint64(sizeof(QChar))
        + qint64(pupil.summary.cells.size() * sizeof(LevelDay)) + pupil.summary.packed.size();
}

qint64 SummaryBuilder::FootprintOf(const OpenCell& cell)
{
    return qint64(sizeof(OpenCell)) + cell.seconds.Bytes()
        + qint64(cell.divisors.capacity() * sizeof(DivisorCount) + cell.problems.capacity() * sizeof(ProblemCount));
}

int SummaryBuilder::AddPupil(const QString& name)
{
    const int index = int(pupils_.size());
    Pupil pupil{PupilSummary{name, {}, {}}, 0, {}};
    pupil.open.fill(NoCell);
    pupils_.push_back(std::move(pupil));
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
    date_ = date;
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
        AddLine(line);
    }
    EndSet();
    EndFile();
    ++filesRead_;
}

void SummaryBuilder::AddLine(QByteArrayView text)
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
        StartSet(line.level);
        break;
    case LineKind::MenuReturn:
        EndSet();
        break;
    case LineKind::Answer:
        if (set_ == NoCell) {
            ++unreadLines_;
            break;
        }
        if (!SameProblem(line.problem, tally_.problem))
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
            cells_[std::size_t(set_)].seconds.Add(line.questionSeconds);
        } else {
            ++tally_.wrong;
        }
        break;
    case LineKind::Unknown:
        ++unreadLines_;
        break;
    }
}

void SummaryBuilder::StartSet(qint32 level)
{
    // A file of a great many pupils and levels is packed as it goes.
    if (keep_ == Keep::Days && touched_.size() >= MostOpenCells)
        EndFile();
    int& open = pupils_[std::size_t(pupil_)].open[std::size_t(level)];
    if (open == NoCell) {
        if (freeCells_.empty()) {
            open = int(cells_.size());
            cells_.emplace_back();
        } else {
            open = freeCells_.back();
            freeCells_.pop_back();
        }
        OpenCell& cell = cells_[std::size_t(open)];
        cell.pupil = pupil_;
        cell.level = level;
        cell.date = date_;
    }
    OpenCell& cell = cells_[std::size_t(open)];
    cell.date = std::max(cell.date, date_);
    if (!cell.touched) {
        cell.touched = true;
        touched_.push_back(open);
    }
    set_ = open;
}

void SummaryBuilder::EndQuestion()
{
    if (tally_.empty)
        return;
    const bool first = tally_.firstRight;
    const bool later = !first && tally_.anyRight;
    const bool missed = !tally_.anyRight && tally_.wrong >= TriesPerQuestion;
    if (first || later || missed) {
        OpenCell& cell = cells_[std::size_t(set_)];
        cell.first += first;
        cell.later += later;
        cell.missed += missed;
        if (keep_ == Keep::Days) {
            cell.divisors.push_back({tally_.divisor, 1, first});
            if (!first)
                cell.problems.push_back({tally_.dividend, tally_.divisor, later, missed});
        }
    }
    tally_ = Tally{};
}

void SummaryBuilder::EndSet()
{
    if (set_ == NoCell)
        return;
    EndQuestion();
    set_ = NoCell;
}

// A file is of one day: with days kept, its cells are done with.
void SummaryBuilder::EndFile()
{
    for (const int index : touched_) {
        OpenCell& cell = cells_[std::size_t(index)];
        cell.touched = false;
        if (keep_ == Keep::Days) {
            CloseCell(index);
            continue;
        }
        const qint64 footprint = FootprintOf(cell);
        footprint_ += footprint - cell.footprint;
        cell.footprint = footprint;
    }
    touched_.clear();
}

void SummaryBuilder::CloseCell(int index)
{
    OpenCell& cell = cells_[std::size_t(index)];
    packing_.Clear();
    packing_.first = cell.first;
    packing_.later = cell.later;
    packing_.missed = cell.missed;
    cell.seconds.MoveTo(packing_.seconds);
    packing_.divisors.swap(cell.divisors);
    packing_.problems.swap(cell.problems);
    packing_.Settle();
    Pupil& pupil = pupils_[std::size_t(cell.pupil)];
    AddCell(pupil, LevelDay{cell.date, cell.level, 0}, packing_);
    pupil.open[std::size_t(cell.level)] = NoCell;
    // The lists' room stays with the cell for the next one.
    packing_.divisors.swap(cell.divisors);
    packing_.problems.swap(cell.problems);
    cell.divisors.clear();
    cell.problems.clear();
    cell.first = cell.later = cell.missed = 0;
    footprint_ -= cell.footprint;
    cell.footprint = 0;
    freeCells_.push_back(index);
}

// Every cell, and the room they kept.
void SummaryBuilder::CloseCells()
{
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (pupils_[std::size_t(cells_[i].pupil)].open[std::size_t(cells_[i].level)] == int(i))
            CloseCell(int(i));
    cells_.clear();
    cells_.shrink_to_fit();
    freeCells_.clear();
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
            packing_.Clear();
            for (std::size_t i = run; i < end; ++i) {
                summary.AddCounts(order[i], packing_);
                cell.date = std::max(cell.date, summary.cells[order[i]].date);
            }
            packing_.Settle();
            PackCounts(packing_, packed);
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
    CloseCells();
    for (Pupil& pupil : pupils_)
        if (FootprintOf(pupil) != pupil.compactFootprint)
            CompactPupil(pupil);
}

void SummaryBuilder::Absorb(SummaryBuilder&& other)
{
    CloseCells();
    other.CloseCells();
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
