// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/summary_builder.h"

#include "platform/parallel_parts.h"
#include "platform/system_calls.h"

#include "platform/cp932.h"
#include "records/record_format.h"
#include "records/seconds_tally.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace portena {

namespace {

constexpr int TriesPerQuestion = 3;
// A pupil's cells are packed anew once they take twice what they took
// after the last packing, and this much more: a pupil's cells of a term are
// packed a few times, not at every file.
constexpr qint64 CompactionSlackBytes = 16 * 1024;
// Cells that grow or are packed anew leave their old bytes free, in blocks
// too small for the next growth of any pupil's cells: on a school year the
// reading threads would hold a third more than the counts. They are given
// back to the system each time this many bytes were packed.
constexpr qint64 ReleaseAfterBytes = 8 * 1024 * 1024;
// What a name costs beside its characters: the hash entries, the string's
// header and the pupil's own lists.
constexpr qint64 NameOverheadBytes = 96;
// Cells a file of days keeps open before it packs them.
constexpr std::size_t MostOpenCells = 256;
// Lines read ahead of their counting: a school's files have a few hundred.
constexpr std::size_t MostLinesHeld = 4096;
// Fewer questions than this are counted faster on one thread than a thread
// is started.
constexpr qint64 QuestionsPerThread = 50'000;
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

// Hands each line of bytes, CR LF, CR or LF cut off, to take until it
// returns false.
template <class Take>
void EachLine(QByteArrayView bytes, Take take)
{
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
        if (!take(line))
            return;
    }
}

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

// Counts a question of the divisor in a cell's divisors, kept sorted: a
// file of one long set stays a few of them.
void AddQuestion(std::vector<DivisorQuestions>& divisors, qint32 divisor, bool first)
{
    auto at = std::lower_bound(divisors.begin(), divisors.end(), divisor,
                               [](const DivisorQuestions& a, qint32 b) { return a.divisor < b; });
    if (at == divisors.end() || at->divisor != divisor)
        at = divisors.insert(at, {divisor, 0, 0});
    ++at->questions;
    at->first += first;
}

} // namespace

SummaryBuilder::SummaryBuilder(Keep keep, DateRange days, std::optional<QString> onlyPupil,
                               std::optional<int> onlyLevel)
    : keep_(keep), range_(days), onlyPupil_(std::move(onlyPupil)), onlyLevel_(onlyLevel)
{
}

qint64 SummaryBuilder::FootprintOf(const Pupil& pupil)
{
    qint64 absorbed = 0;
    for (const QByteArray& cells : pupil.absorbed)
        absorbed += cells.size();
    return qint64(sizeof(Pupil)) + NameOverheadBytes + pupil.summary.name.size() * qint64(sizeof(QChar))
        + pupil.summary.cells.size() + absorbed;
}

// A cell's problems are left out: they are of one file, packed at its end.
qint64 SummaryBuilder::FootprintOf(const OpenCell& cell)
{
    return qint64(sizeof(OpenCell)) + cell.seconds.Bytes();
}

template <class Change>
void SummaryBuilder::Changing(Pupil& pupil, Change change)
{
    const qint64 before = FootprintOf(pupil);
    change();
    footprint_ += FootprintOf(pupil) - before;
}

int SummaryBuilder::AddPupil(const QString& name)
{
    const int index = int(pupils_.size());
    Pupil pupil;
    pupil.summary.name = name;
    pupil.open.fill(NoCell);
    pupil.counted = !onlyPupil_ || name == *onlyPupil_;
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

bool SummaryBuilder::AddFile(QByteArrayView bytes, QDate date, const QString& file, int minuteOfDay)
{
    // A file with a byte that is no CP932 counts nothing: its lines are read
    // and held before any is counted, and beyond what is held the file is
    // checked whole first.
    held_.clear();
    bool cp932 = true;
    bool allHeld = true;
    EachLine(bytes, [&](QByteArrayView text) {
        if (held_.size() == MostLinesHeld) {
            allHeld = false;
            return false;
        }
        cp932 = ParseCheckedCp932RecordLine(text, held_.emplace_back());
        return cp932;
    });
    if (!cp932 || (!allHeld && !IsCp932(bytes))) {
        held_.clear();
        return false;
    }

    file_ = &file;
    line_ = 0;
    date_ = date;
    minuteOfDay_ = minuteOfDay;
    setsInFile_ = 0;
    outsideDays_ = !range_.Contains(date);
    pupil_ = -1;
    if (allHeld) {
        for (const Cp932RecordLine& line : held_) {
            ++line_;
            AddLine(line);
        }
    } else {
        EachLine(bytes, [&](QByteArrayView text) {
            ++line_;
            AddLine(ParseCp932RecordLine(text));
            return true;
        });
    }
    held_.clear();
    EndSet();
    EndFile();
    ++filesRead_;
    file_ = nullptr;
    return true;
}

namespace {

// Sorted and cut to the first that may be listed, once it has grown to
// twice as many: every part keeps the first of its own, so the merged list
// holds the first of all, whatever thread read which file.
void KeepFirstSkipped(std::vector<Skipped>& skipped, bool now = false)
{
    if (!now && skipped.size() < 2 * MostSkippedListed)
        return;
    std::sort(skipped.begin(), skipped.end());
    if (skipped.size() > MostSkippedListed)
        skipped.resize(MostSkippedListed);
}

} // namespace

void SummaryBuilder::CountUnreadFile(const QString& file, const QString& reason)
{
    ++unreadFiles_;
    skipped_.push_back({file, 0, reason});
    KeepFirstSkipped(skipped_);
}

void SummaryBuilder::Skip(const QString& reason)
{
    ++unreadLines_;
    skipped_.push_back({file_ ? *file_ : QString(), line_, reason});
    KeepFirstSkipped(skipped_);
}

void SummaryBuilder::AddLine(const Cp932RecordLine& line)
{
    switch (line.kind) {
    case LineKind::Header:
        EndSet();
        pupil_ = PupilOf(line.name);
        break;
    case LineKind::LevelStart:
        EndSet();
        // A level start before any header belongs to no pupil.
        if (pupil_ < 0) {
            Skip(LevelBeforeHeader);
            break;
        }
        // Every set of the file has its place, counted or not.
        setPlayedAt_ = PlayedAt(minuteOfDay_, setsInFile_++);
        if (outsideDays_ || !pupils_[std::size_t(pupil_)].counted || (onlyLevel_ && line.level != *onlyLevel_)) {
            passingSet_ = true;
            break;
        }
        StartSet(line.level);
        break;
    case LineKind::MenuReturn:
        EndSet();
        break;
    case LineKind::Answer:
        if (passingSet_)
            break;
        if (set_ == NoCell) {
            Skip(AnswerOutsideSet);
            break;
        }
        // The same bytes give the same numbers, which tell most new
        // questions apart without looking at the bytes.
        if (line.dividend != tally_.dividend || line.divisor != tally_.divisor
            || !SameProblem(line.problem, tally_.problem))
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
        Skip(UnknownLine);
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
            cell.lastPlayed = std::max(cell.lastPlayed, setPlayedAt_);
            if (!first)
                cell.problems.push_back({tally_.dividend, tally_.divisor, later, missed});
            AddQuestion(cell.divisors, tally_.divisor, first);
        }
    }
    tally_ = Tally{};
}

void SummaryBuilder::EndSet()
{
    passingSet_ = false;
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
    OpenCell& open = cells_[std::size_t(index)];
    Pupil& pupil = pupils_[std::size_t(open.pupil)];
    seconds_.clear();
    open.seconds.MoveTo(seconds_);
    Settle(open.problems);
    Settle(open.divisors);
    AppendCell(pupil, Cell{open.date, open.level, open.first, open.later, open.missed, {}, {}, {}, open.lastPlayed},
               seconds_, open.problems, open.divisors);
    open.problems.clear();
    open.divisors.clear();
    open.lastPlayed = 0;
    pupil.open[std::size_t(open.level)] = NoCell;
    open.first = open.later = open.missed = 0;
    footprint_ -= open.footprint;
    open.footprint = 0;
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

void SummaryBuilder::AppendCell(Pupil& pupil, const Cell& cell, const std::vector<SecondsCount>& seconds,
                                const std::vector<ProblemCount>& problems,
                                const std::vector<DivisorQuestions>& divisors)
{
    const qint64 before = pupil.summary.cells.size();
    Changing(pupil, [&] { PackCell(cell, seconds, problems, divisors, pupil.lastCell, pupil.summary.cells); });
    Packed(pupil.summary.cells.size() - before);
    if (CellsOutgrown(pupil))
        CompactCells(pupil);
}

void SummaryBuilder::Packed(qint64 bytes)
{
    packedSinceRelease_ += bytes;
    if (packedSinceRelease_ > ReleaseAfterBytes) {
        ReleaseFreeMemory();
        packedSinceRelease_ = 0;
    }
}

void SummaryBuilder::CompactCells(Pupil& pupil)
{
    footprint_ += PackCellsAnew(pupil, keep_);
    Packed(pupil.compactCells);
}

qint64 SummaryBuilder::PackCellsAnew(Pupil& pupil, Keep keep)
{
    std::vector<SecondsCount> seconds;
    std::vector<ProblemCount> problems;
    std::vector<DivisorQuestions> divisors;
    std::vector<Cell> cells;
    const auto take = [&cells](const Cell& cell) { cells.push_back(cell); };
    pupil.summary.ForEachCell(take);
    for (const QByteArray& absorbed : pupil.absorbed)
        ForEachCell(absorbed, take);
    const bool days = keep == Keep::Days;
    const auto key = [days](const Cell& cell) { return std::pair(days ? cell.date.toJulianDay() : 0, cell.level); };
    // Cells of one key merge into the same counts whatever their order.
    std::sort(cells.begin(), cells.end(), [&](const Cell& a, const Cell& b) { return key(a) < key(b); });

    // Room for every cell as it is: merged and in order they seldom take
    // more, so the bytes are taken once.
    qsizetype bytes = pupil.summary.cells.size();
    for (const QByteArray& absorbed : pupil.absorbed)
        bytes += absorbed.size();
    QByteArray packed;
    packed.reserve(bytes);
    QDate previous;
    for (std::size_t run = 0; run < cells.size();) {
        std::size_t end = run + 1;
        while (end < cells.size() && key(cells[end]) == key(cells[run]))
            ++end;
        if (end - run == 1) {
            PackCell(cells[run], previous, packed);
            run = end;
            continue;
        }
        Cell merged = cells[run];
        seconds.clear();
        problems.clear();
        divisors.clear();
        AddSeconds(merged.seconds, seconds);
        AddProblems(merged.problems, problems);
        AddDivisors(merged.divisors, divisors);
        for (std::size_t i = run + 1; i < end; ++i) {
            const Cell& cell = cells[i];
            merged.date = std::max(merged.date, cell.date);
            // Of one date with days kept; none kept with levels.
            merged.lastPlayed = std::max(merged.lastPlayed, cell.lastPlayed);
            merged.first += cell.first;
            merged.later += cell.later;
            merged.missed += cell.missed;
            AddSeconds(cell.seconds, seconds);
            AddProblems(cell.problems, problems);
            AddDivisors(cell.divisors, divisors);
        }
        Settle(seconds);
        Settle(problems);
        Settle(divisors);
        PackCell(merged, seconds, problems, divisors, previous, packed);
        run = end;
    }
    const qint64 before = FootprintOf(pupil);
    packed.squeeze();
    pupil.summary.cells = std::move(packed);
    pupil.absorbed.clear();
    pupil.lastCell = previous;
    pupil.compactCells = pupil.summary.cells.size();
    return FootprintOf(pupil) - before;
}

bool SummaryBuilder::CellsOutgrown(const Pupil& pupil)
{
    return pupil.summary.cells.size() > 2 * pupil.compactCells + CompactionSlackBytes;
}

void SummaryBuilder::Compact()
{
    CloseCells();
    // Each pupil is packed apart from the others: in parts of about
    // ReleaseAfterBytes, side by side, each of which gives its freed bytes
    // back.
    struct Part {
        std::vector<Pupil*> pupils;
        qint64 bytes = 0;
    };
    std::vector<Part> parts;
    for (Pupil& pupil : pupils_) {
        if (pupil.summary.cells.size() == pupil.compactCells && pupil.absorbed.empty())
            continue;
        if (parts.empty() || parts.back().bytes > ReleaseAfterBytes)
            parts.emplace_back();
        parts.back().pupils.push_back(&pupil);
        parts.back().bytes += FootprintOf(pupil);
    }
    const std::vector<qint64> changes = MapParts(parts.size(), [&parts, keep = keep_](std::size_t index) {
        qint64 change = 0;
        for (Pupil* pupil : parts[index].pupils)
            change += PackCellsAnew(*pupil, keep);
        if (parts[index].bytes > ReleaseAfterBytes)
            ReleaseFreeMemory();
        return change;
    });
    footprint_ += std::accumulate(changes.begin(), changes.end(), qint64(0));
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
        // Their cells are packed apart until the next compaction: none is
        // copied meanwhile.
        Pupil& pupil = pupils_[std::size_t(ours[i])];
        Changing(pupil, [&] {
            pupil.absorbed.push_back(std::move(theirs.summary.cells));
            for (QByteArray& cells : theirs.absorbed)
                pupil.absorbed.push_back(std::move(cells));
        });
        theirs = Pupil{};
    }
    for (auto alias = other.byBytes_.cbegin(); alias != other.byBytes_.cend(); ++alias)
        if (!byBytes_.contains(alias.key())) {
            byBytes_.insert(alias.key(), ours[std::size_t(alias.value())]);
            footprint_ += NameOverheadBytes + alias.key().size();
        }
    filesRead_ += other.filesRead_;
    unreadFiles_ += other.unreadFiles_;
    unreadLines_ += other.unreadLines_;
    skipped_.insert(skipped_.end(), std::make_move_iterator(other.skipped_.begin()),
                    std::make_move_iterator(other.skipped_.end()));
    KeepFirstSkipped(skipped_);
    other = SummaryBuilder(other.keep_);
}

namespace {

// The class's problems of each day and level: the days cut where each
// processor's share of the questions has been asked, the parts added up
// side by side.
std::vector<DayProblems> ClassProblems(const QList<PupilSummary>& pupils, const std::vector<DivisorCount>& divisors)
{
    qint64 questions = 0;
    for (const DivisorCount& count : divisors)
        questions += count.questions;
    const qint64 shares = std::min<qint64>(UsableProcessors(), 1 + questions / QuestionsPerThread);
    std::vector<QDate> lastDays;   // of every part but the last
    qint64 passed = 0;
    for (const DivisorCount& count : divisors) {   // by date
        passed += count.questions;
        const qint64 cut = qint64(lastDays.size()) + 1;
        if (cut < shares && passed * shares >= cut * questions && (lastDays.empty() || count.date > lastDays.back()))
            lastDays.push_back(count.date);
    }
    std::vector<std::vector<DayProblems>> parts = MapParts(lastDays.size() + 1, [&](std::size_t part) {
        const QDate first = part == 0 ? QDate() : lastDays[part - 1].addDays(1);
        return ClassDayProblems(pupils, first, part < lastDays.size() ? lastDays[part] : QDate());
    });
    std::vector<DayProblems> days;
    for (std::vector<DayProblems>& part : parts)
        days.insert(days.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    return days;
}

} // namespace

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
    KeepFirstSkipped(skipped_, true);
    summary.skipped = std::move(skipped_);
    summary.pupils.reserve(qsizetype(pupils_.size()));
    for (Pupil& pupil : pupils_) {
        pupil.summary.cells.squeeze();
        summary.pupils.append(std::move(pupil.summary));
    }
    if (keep_ == Keep::Days) {
        summary.divisors = ClassDivisors(summary.pupils);
        // Those of one pupil or one level are no class's problems.
        if (!onlyPupil_ && !onlyLevel_)
            summary.problems = ClassProblems(summary.pupils, summary.divisors);
    }
    summary.divisors.shrink_to_fit();
    summary.problems.shrink_to_fit();
    *this = SummaryBuilder(keep_, range_, onlyPupil_, onlyLevel_);
    return summary;
}

} // namespace portena
