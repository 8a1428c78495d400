// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/class_summary.h"

#include "state/levels.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

namespace portena {

namespace {

// Seven bits a byte, low ones first; the high bit says that more follow.
constexpr unsigned VarintBits = 7;
// With seven bits a byte, 128 is the first value that needs two bytes, and 127 masks one byte's
// payload.
constexpr quint64 VarintMore = 1u << VarintBits;
constexpr quint64 VarintPayload = VarintMore - 1;
// A 64-bit value takes at most (64 + 6) / 7 = 10 bytes.
constexpr int MostVarintBytes = (std::numeric_limits<quint64>::digits + VarintBits - 1) / VarintBits;
// Equals 63, so value >> SignBit gives all ones for a negative value and zero otherwise.
constexpr int SignBit = std::numeric_limits<qint64>::digits;

// Signed values as unsigned ones, small magnitudes small either way.
quint64 ZigZag(qint64 value)
{
    // Maps 0, -1, 1, -2, 2 to 0, 1, 2, 3, 4: the doubled value is inverted for negatives by the
    // XOR with the spread sign.
    return (quint64(value) << 1) ^ quint64(value >> SignBit);
}

qint64 UnZigZag(quint64 value)
{
    // Undoes ZigZag: 3 gives 1 XOR all ones, which is -2.
    return qint64(value >> 1) ^ -qint64(value & 1);
}

// The bytes PutVarint writes: 127 takes 1, while 128 and 300 take 2.
qsizetype VarintSize(quint64 value)
{
    qsizetype size = 1;
    for (; value >= VarintMore; value >>= VarintBits)
        ++size;
    return size;
}

// Writes the low seven bits first and sets the high bit on every byte but the last, so 300 becomes
// 0xAC 0x02. The caller provides the room; the return is the position after the last byte.
char* PutVarint(char* at, quint64 value)
{
    for (; value >= VarintMore; value >>= VarintBits)
        *at++ = char((value & VarintPayload) | VarintMore);
    *at++ = char(value);
    return at;
}

// Room for extra bytes more, and a quarter to spare: packed counts grow a
// little at a time, and room doubled at each step would leave a school's
// counts half empty.
void MakeRoom(QByteArray& out, qsizetype extra)
{
    // Reserves needed plus a quarter: with 1000 bytes at capacity 1000 and 10 more to add, it
    // reserves 1010 + 252 = 1262.
    constexpr qsizetype SpareQuarter = 4;
    const qsizetype needed = out.size() + extra;
    if (needed > out.capacity())
        out.reserve(needed + needed / SpareQuarter);
}

// Appends the values that write puts: sized first, then written in place,
// so that the bytes grow once.
template <class Write>
void PutVarints(QByteArray& out, Write write)
{
    // write is called twice and must put the same values both times: first to add up their sizes,
    // then to write them into the bytes just made.
    qsizetype size = 0;
    write([&size](quint64 value) { size += VarintSize(value); });
    const qsizetype at = out.size();
    MakeRoom(out, size);
    out.resize(at + size);
    char* to = out.data() + at;
    write([&to](quint64 value) { to = PutVarint(to, value); });
}

// Reads varints from bytes it does not own. Skip moves with no bounds check, so callers check Left
// first, as UnpackCell does.
class VarintReader {
public:
    explicit VarintReader(QByteArrayView bytes)
        : at_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(at_ + bytes.size())
    {
    }

    bool AtEnd() const { return at_ >= end_; }
    const char* Position() const { return reinterpret_cast<const char*>(at_); }
    qsizetype Left() const { return end_ - at_; }

    // Stops at a byte with the high bit clear. At the end of the bytes it returns what it has
    // gathered so far, which is 0 when no bytes were left.
    quint64 Next()
    {
        quint64 value = 0;
        for (unsigned shift = 0; at_ < end_; shift += VarintBits) {
            const unsigned char byte = *at_++;
            value |= quint64(byte & VarintPayload) << shift;
            if ((byte & VarintMore) == 0)
                break;
        }
        return value;
    }

    // Keeps the low 32 bits as a qint32.
    qint32 NextCount() { return qint32(Next()); }
    void Skip(qsizetype bytes) { at_ += bytes; }

private:
    const unsigned char* at_;
    const unsigned char* end_;
};

// A bin of seconds is the step from the one before (or the first seconds,
// signed), doubled, and one more when a count beyond one follows: a second
// counted once, as most are, takes a byte.
template <class Put>
void PutSeconds(const std::vector<SecondsCount>& seconds, Put put)
{
    // Bins must come in ascending seconds: only the first value is zigzagged, and each later step
    // is written unsigned.
    qint32 previous = 0;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        const SecondsCount& bin = seconds[i];
        const quint64 step = i == 0 ? ZigZag(bin.seconds) : quint64(bin.seconds - previous);
        const bool counted = bin.count > 1;
        // Bins of 5 s once and 7 s three times give 20, then 5 and 1: ZigZag(5) = 10 doubled, then
        // step 2 doubled plus one, then 3 - 2.
        put((step << 1) | quint64(counted));
        if (counted)
            put(quint64(bin.count - 2));
        previous = bin.seconds;
    }
}

// A cell's problem is the step from the dividend before (or from 0),
// signed, four times over and one of three kinds: right later once, missed
// once, or either counted after. Then its divisor. A problem of a day thus
// takes three bytes or so.
enum ProblemKind : quint64 { LaterOnce, MissedOnce, Counted, ProblemKinds = 4 };

template <class Put>
void PutProblems(const std::vector<ProblemCount>& problems, Put put)
{
    qint64 previous = 0;
    for (const ProblemCount& problem : problems) {
        // A problem with neither count at one (both zero included) takes Counted and writes its
        // two counts.
        const bool laterOnce = problem.later == 1 && problem.missed == 0;
        const bool missedOnce = problem.later == 0 && problem.missed == 1;
        const quint64 kind = laterOnce ? LaterOnce : missedOnce ? MissedOnce : Counted;
        // The kind sits in the low two bits. As the first problem, 12 / 3 right later once gives
        // 24 * 4 + 0 = 96, then 3; a following 15 / 5 right later twice and missed once gives 6 *
        // 4 + 2 = 26, then 5, 2, 1.
        put(ZigZag(problem.dividend - previous) * ProblemKinds + kind);
        put(quint64(problem.divisor));
        if (kind == Counted) {
            put(quint64(problem.later));
            put(quint64(problem.missed));
        }
        previous = problem.dividend;
    }
}

// A cell's divisor is the step from the one before (or from 0), signed,
// then its questions and those right at the first try.
template <class Put>
void PutDivisors(const std::vector<DivisorQuestions>& divisors, Put put)
{
    // The step is zigzagged, so a divisor below the one before still decodes, at the cost of a
    // larger value.
    qint64 previous = 0;
    for (const DivisorQuestions& divisor : divisors) {
        put(ZigZag(divisor.divisor - previous));
        put(quint64(divisor.questions));
        put(quint64(divisor.first));
        previous = divisor.divisor;
    }
}

// Sorts items by key, then merges in place each run of equal keys into its first item through add:
// keys 3, 3, 5 leave two items, the first holding both 3s.
template <class Item, class Key, class Add>
void SortAndFold(std::vector<Item>& items, Key key, Add add)
{
    const auto less = [&](const Item& a, const Item& b) { return key(a) < key(b); };
    // Lists merged from sorted ones need no sorting.
    if (!std::is_sorted(items.begin(), items.end(), less))
        std::sort(items.begin(), items.end(), less);
    // kept marks the end of the merged items. An item whose key equals the last kept one is added
    // into it; any other item is moved down behind it.
    auto kept = items.begin();
    for (auto item = items.begin(); item != items.end(); ++item) {
        if (kept != items.begin() && key(*(kept - 1)) == key(*item))
            add(*(kept - 1), *item);
        else
            *kept++ = *item;
    }
    items.erase(kept, items.end());
}

// High surrogates sort below U+E000..U+FFFF in UTF-16 but stand for code
// points above them.
char32_t CodePointRank(char16_t unit)
{
    constexpr char16_t SurrogateFirst = 0xD800;
    constexpr char16_t PrivateUseFirst = 0xE000;
    constexpr char32_t SurrogateLift = 0x2000;
    constexpr char32_t PrivateUseDrop = 0x800;
    // Units from U+E000 drop by 0x800 and surrogates rise by 0x2000, so 0xFFFF ranks 0xF7FF and
    // 0xD800 ranks 0xF800: a surrogate at the first difference ranks above any other unit.
    if (unit >= PrivateUseFirst)
        return unit - PrivateUseDrop;
    if (unit >= SurrogateFirst)
        return unit + SurrogateLift;
    return unit;
}

} // namespace

namespace {

// The varints that open a packed cell, in the order PutHead writes them and UnpackCell reads them.
// The three sizes are byte lengths of the parts that follow, so a reader can view or skip each
// part without decoding it.
struct CellHead {
    quint64 step = 0;     // the days from the cell before, signed
    quint64 level = 0;
    quint64 first = 0;
    quint64 later = 0;
    quint64 missed = 0;
    quint64 lastPlayed = 0;
    quint64 secondsSize = 0;
    quint64 problemsSize = 0;
    quint64 divisorsSize = 0;
};

// Fills in everything but the sizes and moves previous on to the cell's date. The first cell, with
// previous invalid, stores its whole Julian day.
CellHead HeadOf(const Cell& cell, QDate& previous)
{
    // Cells two days apart give a step of 2, stored as 4 after zigzag.
    const qint64 step = cell.date.toJulianDay() - (previous.isValid() ? previous.toJulianDay() : 0);
    previous = cell.date;
    return {ZigZag(step), quint64(cell.level), quint64(cell.first), quint64(cell.later), quint64(cell.missed),
            quint64(cell.lastPlayed)};
}

template <class Put>
void PutHead(const CellHead& head, Put put)
{
    put(head.step);
    put(head.level);
    put(head.first);
    put(head.later);
    put(head.missed);
    put(head.lastPlayed);
    put(head.secondsSize);
    put(head.problemsSize);
    put(head.divisorsSize);
}

} // namespace

// Runs each part's writer with a counter first, so the head can carry the byte lengths. A single
// PutVarints then writes the head and all parts with one growth of out.
void PackCell(const Cell& cell, const std::vector<SecondsCount>& seconds, const std::vector<ProblemCount>& problems,
              const std::vector<DivisorQuestions>& divisors, QDate& previous, QByteArray& out)
{
    CellHead head = HeadOf(cell, previous);
    // size(x) gives a put that adds each value's varint length to x.
    const auto size = [](quint64& into) { return [&into](quint64 value) { into += quint64(VarintSize(value)); }; };
    PutSeconds(seconds, size(head.secondsSize));
    PutProblems(problems, size(head.problemsSize));
    PutDivisors(divisors, size(head.divisorsSize));
    PutVarints(out, [&](auto put) {
        PutHead(head, put);
        PutSeconds(seconds, put);
        PutProblems(problems, put);
        PutDivisors(divisors, put);
    });
}

// The parts are already packed, so only the head is written as varints. The parts are appended
// unchanged after one reservation for all three.
void PackCell(const Cell& cell, QDate& previous, QByteArray& out)
{
    CellHead head = HeadOf(cell, previous);
    head.secondsSize = quint64(cell.seconds.size());
    head.problemsSize = quint64(cell.problems.size());
    head.divisorsSize = quint64(cell.divisors.size());
    PutVarints(out, [&](auto put) { PutHead(head, put); });
    MakeRoom(out, cell.seconds.size() + cell.problems.size() + cell.divisors.size());
    out.append(cell.seconds);
    out.append(cell.problems);
    out.append(cell.divisors);
}

// On success the cell's three views point into packed's bytes. They hold only while those bytes
// live and stay unchanged.
bool UnpackCell(QByteArrayView& packed, QDate& previous, Cell& cell)
{
    if (packed.isEmpty())
        return false;
    VarintReader reader(packed);
    // Undoes HeadOf: the zigzagged step is added to the previous cell's Julian day, or to 0 for
    // the first cell.
    const qint64 day = UnZigZag(reader.Next()) + (previous.isValid() ? previous.toJulianDay() : 0);
    cell.date = QDate::fromJulianDay(day);
    previous = cell.date;
    cell.level = reader.NextCount();
    cell.first = reader.NextCount();
    cell.later = reader.NextCount();
    cell.missed = reader.NextCount();
    cell.lastPlayed = reader.NextCount();
    const quint64 secondsSize = reader.Next();
    const quint64 problemsSize = reader.Next();
    const quint64 divisorsSize = reader.Next();
    const quint64 left = quint64(reader.Left());
    // Each size is checked against what is left minus the sizes before it. Subtracting instead of
    // adding means no sum of large sizes can overflow.
    if (secondsSize > left || problemsSize > left - secondsSize || divisorsSize > left - secondsSize - problemsSize)
        return false;
    cell.seconds = QByteArrayView(reader.Position(), qsizetype(secondsSize));
    reader.Skip(qsizetype(secondsSize));
    cell.problems = QByteArrayView(reader.Position(), qsizetype(problemsSize));
    reader.Skip(qsizetype(problemsSize));
    cell.divisors = QByteArrayView(reader.Position(), qsizetype(divisorsSize));
    reader.Skip(qsizetype(divisorsSize));
    // packed moves past the cell, ready for the next call.
    packed = packed.sliced(reader.Position() - packed.data());
    return true;
}

// Decodes what PutSeconds wrote. A set low bit means a count follows, stored minus two; a clear
// bit means a count of 1. The first step is zigzagged, and the later ones add up unsigned.
void AddSeconds(QByteArrayView packed, std::vector<SecondsCount>& out)
{
    VarintReader reader(packed);
    qint32 seconds = 0;
    for (bool first = true; !reader.AtEnd(); first = false) {
        const quint64 value = reader.Next();
        const quint64 step = value >> 1;
        seconds = first ? qint32(UnZigZag(step)) : seconds + qint32(step);
        out.push_back({seconds, (value & 1) != 0 ? reader.NextCount() + 2 : 1});
    }
}

// Each divisor adds its zigzagged step to the one before, starting from 0.
void AddDivisors(QByteArrayView packed, std::vector<DivisorQuestions>& out)
{
    VarintReader reader(packed);
    qint64 previous = 0;
    while (!reader.AtEnd()) {
        DivisorQuestions divisor;
        divisor.divisor = qint32(previous + UnZigZag(reader.Next()));
        divisor.questions = reader.NextCount();
        divisor.first = reader.NextCount();
        previous = divisor.divisor;
        out.push_back(divisor);
    }
}

QByteArray PackProblems(const std::vector<ProblemCount>& problems)
{
    QByteArray out;
    PutVarints(out, [&problems](auto put) { PutProblems(problems, put); });
    return out;
}

std::vector<ProblemCount> DayProblems::Problems() const
{
    return UnpackProblems(packed);
}

std::vector<ProblemCount> UnpackProblems(QByteArrayView packed)
{
    std::vector<ProblemCount> list;
    AddProblems(packed, list);
    return list;
}

void AddProblems(QByteArrayView packed, std::vector<ProblemCount>& out)
{
    VarintReader reader(packed);
    qint64 previous = 0;
    while (!reader.AtEnd()) {
        const quint64 value = reader.Next();
        ProblemCount problem;
        // The quotient by four is the zigzagged step from the dividend before.
        problem.dividend = qint32(previous + UnZigZag(value / ProblemKinds));
        problem.divisor = reader.NextCount();
        // The remainder picks the kind: 0 and 1 stand for one later or one missed and read nothing
        // more; any other reads the two counts.
        switch (value % ProblemKinds) {
        case LaterOnce:
            problem.later = 1;
            break;
        case MissedOnce:
            problem.missed = 1;
            break;
        default:
            problem.later = reader.NextCount();
            problem.missed = reader.NextCount();
            break;
        }
        previous = problem.dividend;
        out.push_back(problem);
    }
}

// A problem inside the table's range adds into its place. Any other problem waits in others_ until
// Take merges it.
void ProblemTally::Add(const ProblemCount& problem)
{
    if (problem.dividend < 0 || problem.dividend >= DividendsBelow || problem.divisor < 0
        || problem.divisor > LargestDivisor) {
        others_.push_back(problem);
        return;
    }
    // Each dividend has LargestDivisor + 1 places, so the index orders problems by dividend and
    // then by divisor.
    const qint32 at = problem.dividend * (LargestDivisor + 1) + problem.divisor;
    Sums& sums = SumsAt(at);
    // A place joins touched_ when its sums are zero before this add, so Take finds it without
    // scanning the table.
    if (sums.later == 0 && sums.missed == 0)
        touched_.push_back(at);
    sums.later += problem.later;
    sums.missed += problem.missed;
}

// Makes the block list on first use, with one null pointer per BlockDividends dividends, rounded
// up. A block is allocated, zeroed, when a place in it is first asked for, and blocks stay for
// later Takes.
ProblemTally::Sums& ProblemTally::SumsAt(qint32 at)
{
    if (blocks_.empty())
        blocks_.resize(std::size_t((DividendsBelow + BlockDividends - 1) / BlockDividends));
    // at / BlockSize picks the block: dividends 0..63 are in block 0, dividends 64..127 in block
    // 1.
    std::unique_ptr<Sums[]>& block = blocks_[std::size_t(at / BlockSize)];
    if (!block)
        block = std::make_unique<Sums[]>(std::size_t(BlockSize));
    return block[std::size_t(at % BlockSize)];
}

// unpacked_ is reused, so each cell's problems need no new list.
void ProblemTally::Add(QByteArrayView cellProblems)
{
    unpacked_.clear();
    AddProblems(cellProblems, unpacked_);
    for (const ProblemCount& problem : unpacked_)
        Add(problem);
}

std::vector<ProblemCount> ProblemTally::Take()
{
    // The table's order is the problems' order.
    std::sort(touched_.begin(), touched_.end());
    std::vector<ProblemCount> sums;
    sums.reserve(touched_.size() + others_.size());
    for (const qint32 at : touched_) {
        Sums& counted = SumsAt(at);
        sums.push_back({at / (LargestDivisor + 1), at % (LargestDivisor + 1), counted.later, counted.missed});
        // Resetting each place as it is read leaves the table zeroed for the next Adds.
        counted = {};
    }
    touched_.clear();
    // Without others, sorting touched_ has already put the list in order. With them, Settle sorts
    // the whole list and adds up repeats.
    if (!others_.empty()) {
        sums.insert(sums.end(), others_.begin(), others_.end());
        others_.clear();
        Settle(sums);
    }
    return sums;
}

// Each pupil's cells come by date, so each pupil gets a cursor. Each round takes the earliest day
// among the cursors, then every cell of that day from every pupil, which is several cells for a
// pupil who played several levels.
std::vector<DayProblems> ClassDayProblems(const QList<PupilSummary>& pupils, QDate first, QDate last)
{
    // The pupils' cells are by date: they are gone through side by side, a
    // day at a time. A year has a few hundred days, so the earliest next one
    // is found by looking at every pupil's.
    constexpr qint64 NoDay = std::numeric_limits<qint64>::max();
    struct Cursor {
        QByteArrayView rest;
        QDate previous;
        Cell cell;
        qint64 day = NoDay;   // of cell; NoDay past the last
    };
    // Moves a cursor to its next cell within first..last. Earlier cells are skipped; the first
    // later cell, or the end of the bytes, leaves day at NoDay, since cells after it come later
    // still.
    const auto next = [&](Cursor& cursor) {
        cursor.day = NoDay;
        while (UnpackCell(cursor.rest, cursor.previous, cursor.cell)) {
            if (first.isValid() && cursor.cell.date < first)
                continue;
            if (last.isValid() && cursor.cell.date > last)
                return;
            cursor.day = cursor.cell.date.toJulianDay();
            return;
        }
    };
    std::vector<Cursor> cursors(std::size_t(pupils.size()));
    for (std::size_t i = 0; i < cursors.size(); ++i) {
        cursors[i].rest = pupils.at(qsizetype(i)).cells;
        next(cursors[i]);
    }
    std::vector<DayProblems> days;
    std::vector<std::pair<qint32, QByteArrayView>> ofDay;   // the day's cells' problems, with their levels
    ProblemTally tally;
    for (;;) {
        qint64 day = NoDay;
        for (const Cursor& cursor : cursors)
            day = std::min(day, cursor.day);
        // Every cursor is at NoDay: all pupils are done.
        if (day == NoDay)
            break;
        ofDay.clear();
        for (Cursor& cursor : cursors) {
            for (; cursor.day == day; next(cursor)) {
                if (!cursor.cell.problems.isEmpty())
                    ofDay.emplace_back(cursor.cell.level, cursor.cell.problems);
            }
        }
        // Groups the day's cells by level for the tally. stable_sort keeps the pupils' order
        // within a level, and the output goes by date and then level.
        std::stable_sort(ofDay.begin(), ofDay.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Each run of one level is summed and taken as one DayProblems; a run with empty sums adds
        // nothing.
        for (std::size_t run = 0; run < ofDay.size();) {
            std::size_t end = run;
            for (; end < ofDay.size() && ofDay[end].first == ofDay[run].first; ++end)
                tally.Add(ofDay[end].second);
            const std::vector<ProblemCount> sums = tally.Take();
            if (!sums.empty())
                days.push_back({QDate::fromJulianDay(day), ofDay[run].first, PackProblems(sums)});
            run = end;
        }
    }
    return days;
}

// Unlike ClassDayProblems, it gathers all pupils' cells into days keyed by Julian day and level,
// and sorts only at the end.
std::vector<DivisorCount> ClassDivisors(const QList<PupilSummary>& pupils)
{
    // Per date and level: the divisors the levels draw in an array, any
    // other apart.
    struct Day {
        QDate date;
        qint32 level = 0;
        // Indexed by divisor, and value-initialized so every sum starts at zero.
        std::array<DivisorQuestions, LargestDivisor + 1> drawn{};
        std::vector<DivisorQuestions> others;
    };
    std::vector<Day> days;
    // Maps a Julian day and level to the index of its Day in days.
    QHash<std::pair<qint64, qint32>, std::size_t> dayAt;
    std::vector<DivisorQuestions> unpacked;
    for (const PupilSummary& pupil : pupils) {
        pupil.ForEachCell([&](const Cell& cell) {
            if (cell.divisors.isEmpty())
                return;
            const std::pair key(cell.date.toJulianDay(), cell.level);
            auto at = dayAt.constFind(key);
            if (at == dayAt.cend()) {
                at = dayAt.insert(key, days.size());
                days.push_back({cell.date, cell.level, {}, {}});
            }
            Day& day = days[*at];
            unpacked.clear();
            AddDivisors(cell.divisors, unpacked);
            for (const DivisorQuestions& divisor : unpacked) {
                // Divisors outside 0..LargestDivisor are kept whole and merged later.
                if (divisor.divisor < 0 || divisor.divisor > LargestDivisor) {
                    day.others.push_back(divisor);
                    continue;
                }
                DivisorQuestions& sum = day.drawn[std::size_t(divisor.divisor)];
                sum.questions += divisor.questions;
                sum.first += divisor.first;
            }
        });
    }
    std::sort(days.begin(), days.end(),
              [](const Day& a, const Day& b) { return std::pair(a.date, a.level) < std::pair(b.date, b.level); });
    std::vector<DivisorCount> divisors;
    for (Day& day : days) {
        // Divisors with no questions, as most of the array has, are left out.
        const auto add = [&](qint32 divisor, const DivisorQuestions& sum) {
            if (sum.questions > 0)
                divisors.push_back({day.date, day.level, divisor, sum.questions, sum.first});
        };
        // Settle sorts others, so negative divisors come first, then the array's in ascending
        // order, then those above LargestDivisor: each day's list stays sorted by divisor.
        Settle(day.others);
        for (const DivisorQuestions& other : day.others)
            if (other.divisor < 0)
                add(other.divisor, other);
        for (qint32 divisor = 0; divisor <= LargestDivisor; ++divisor)
            add(divisor, day.drawn[std::size_t(divisor)]);
        for (const DivisorQuestions& other : day.others)
            if (other.divisor > LargestDivisor)
                add(other.divisor, other);
    }
    return divisors;
}

// Repeats of one second add their counts.
void Settle(std::vector<SecondsCount>& seconds)
{
    SortAndFold(
        seconds, [](const SecondsCount& a) { return a.seconds; },
        [](SecondsCount& into, const SecondsCount& from) { into.count += from.count; });
}

// Keyed by dividend and then divisor; repeats add their later and missed counts.
void Settle(std::vector<ProblemCount>& problems)
{
    SortAndFold(
        problems, [](const ProblemCount& a) { return std::pair(a.dividend, a.divisor); },
        [](ProblemCount& into, const ProblemCount& from) {
            into.later += from.later;
            into.missed += from.missed;
        });
}

// Keyed by Julian day, level and divisor, the same order ClassDivisors gives.
void Settle(std::vector<DivisorCount>& divisors)
{
    SortAndFold(
        divisors, [](const DivisorCount& a) { return std::tuple(a.date.toJulianDay(), a.level, a.divisor); },
        [](DivisorCount& into, const DivisorCount& from) {
            into.questions += from.questions;
            into.first += from.first;
        });
}

// Keyed by divisor alone; repeats add their questions and first counts.
void Settle(std::vector<DivisorQuestions>& divisors)
{
    SortAndFold(
        divisors, [](const DivisorQuestions& a) { return a.divisor; },
        [](DivisorQuestions& into, const DivisorQuestions& from) {
            into.questions += from.questions;
            into.first += from.first;
        });
}

// Compares by CodePointRank at the first unit that differs, and otherwise puts the shorter string
// first.
bool CodePointLess(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return CodePointRank(x) < CodePointRank(y);
    }
    return a.size() < b.size();
}

} // namespace portena
