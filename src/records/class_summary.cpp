#include "records/class_summary.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace portena {

namespace {

// Seven bits a byte, low ones first; the high bit says that more follow.
constexpr unsigned VarintBits = 7;
constexpr quint64 VarintMore = 1u << VarintBits;
constexpr quint64 VarintPayload = VarintMore - 1;
constexpr int MostVarintBytes = (std::numeric_limits<quint64>::digits + VarintBits - 1) / VarintBits;
constexpr int SignBit = std::numeric_limits<qint64>::digits;

// Signed values as unsigned ones, small magnitudes small either way.
quint64 ZigZag(qint64 value)
{
    return (quint64(value) << 1) ^ quint64(value >> SignBit);
}

qint64 UnZigZag(quint64 value)
{
    return qint64(value >> 1) ^ -qint64(value & 1);
}

qsizetype VarintSize(quint64 value)
{
    qsizetype size = 1;
    for (; value >= VarintMore; value >>= VarintBits)
        ++size;
    return size;
}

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
    qsizetype size = 0;
    write([&size](quint64 value) { size += VarintSize(value); });
    const qsizetype at = out.size();
    MakeRoom(out, size);
    out.resize(at + size);
    char* to = out.data() + at;
    write([&to](quint64 value) { to = PutVarint(to, value); });
}

class VarintReader {
public:
    explicit VarintReader(QByteArrayView bytes)
        : at_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(at_ + bytes.size())
    {
    }

    bool AtEnd() const { return at_ >= end_; }
    const char* Position() const { return reinterpret_cast<const char*>(at_); }
    qsizetype Left() const { return end_ - at_; }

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
    qint32 previous = 0;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        const SecondsCount& bin = seconds[i];
        const quint64 step = i == 0 ? ZigZag(bin.seconds) : quint64(bin.seconds - previous);
        const bool counted = bin.count > 1;
        put((step << 1) | quint64(counted));
        if (counted)
            put(quint64(bin.count - 2));
        previous = bin.seconds;
    }
}

template <class Item, class Key, class Add>
void SortAndFold(std::vector<Item>& items, Key key, Add add)
{
    const auto less = [&](const Item& a, const Item& b) { return key(a) < key(b); };
    // Lists merged from sorted ones need no sorting.
    if (!std::is_sorted(items.begin(), items.end(), less))
        std::sort(items.begin(), items.end(), less);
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
    if (unit >= PrivateUseFirst)
        return unit - PrivateUseDrop;
    if (unit >= SurrogateFirst)
        return unit + SurrogateLift;
    return unit;
}

} // namespace

namespace {

struct CellHead {
    quint64 step = 0;     // the days from the cell before, signed
    quint64 level = 0;
    quint64 first = 0;
    quint64 later = 0;
    quint64 missed = 0;
};

CellHead HeadOf(const Cell& cell, QDate& previous)
{
    const qint64 step = cell.date.toJulianDay() - (previous.isValid() ? previous.toJulianDay() : 0);
    previous = cell.date;
    return {ZigZag(step), quint64(cell.level), quint64(cell.first), quint64(cell.later), quint64(cell.missed)};
}

template <class Put>
void PutHead(const CellHead& head, qsizetype secondsSize, Put put)
{
    put(head.step);
    put(head.level);
    put(head.first);
    put(head.later);
    put(head.missed);
    put(quint64(secondsSize));
}

} // namespace

void PackCell(const Cell& cell, const std::vector<SecondsCount>& seconds, QDate& previous, QByteArray& out)
{
    const CellHead head = HeadOf(cell, previous);
    qsizetype secondsSize = 0;
    PutSeconds(seconds, [&secondsSize](quint64 value) { secondsSize += VarintSize(value); });
    PutVarints(out, [&](auto put) {
        PutHead(head, secondsSize, put);
        PutSeconds(seconds, put);
    });
}

void PackCell(const Cell& cell, QDate& previous, QByteArray& out)
{
    const CellHead head = HeadOf(cell, previous);
    PutVarints(out, [&](auto put) { PutHead(head, cell.seconds.size(), put); });
    MakeRoom(out, cell.seconds.size());
    out.append(cell.seconds);
}

bool UnpackCell(QByteArrayView& packed, QDate& previous, Cell& cell)
{
    if (packed.isEmpty())
        return false;
    VarintReader reader(packed);
    const qint64 day = UnZigZag(reader.Next()) + (previous.isValid() ? previous.toJulianDay() : 0);
    cell.date = QDate::fromJulianDay(day);
    previous = cell.date;
    cell.level = reader.NextCount();
    cell.first = reader.NextCount();
    cell.later = reader.NextCount();
    cell.missed = reader.NextCount();
    const quint64 size = reader.Next();
    if (size > quint64(reader.Left()))
        return false;
    cell.seconds = QByteArrayView(reader.Position(), qsizetype(size));
    reader.Skip(qsizetype(size));
    packed = packed.sliced(reader.Position() - packed.data());
    return true;
}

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

QByteArray PackProblems(const std::vector<ProblemCount>& problems)
{
    QByteArray out;
    PutVarints(out, [&problems](auto put) {
        for (const ProblemCount& problem : problems) {
            put(quint64(problem.dividend));
            put(quint64(problem.divisor));
            put(quint64(problem.later));
            put(quint64(problem.missed));
        }
    });
    return out;
}

std::vector<ProblemCount> PupilSummary::Problems() const
{
    return UnpackProblems(problems);
}

std::vector<ProblemCount> DayProblems::Problems() const
{
    return UnpackProblems(packed);
}

std::vector<ProblemCount> UnpackProblems(const QByteArray& packed)
{
    std::vector<ProblemCount> list;
    VarintReader reader(packed);
    while (!reader.AtEnd()) {
        ProblemCount problem;
        problem.dividend = reader.NextCount();
        problem.divisor = reader.NextCount();
        problem.later = reader.NextCount();
        problem.missed = reader.NextCount();
        list.push_back(problem);
    }
    return list;
}

void Settle(std::vector<SecondsCount>& seconds)
{
    SortAndFold(
        seconds, [](const SecondsCount& a) { return a.seconds; },
        [](SecondsCount& into, const SecondsCount& from) { into.count += from.count; });
}

void Settle(std::vector<ProblemCount>& problems)
{
    SortAndFold(
        problems, [](const ProblemCount& a) { return std::pair(a.dividend, a.divisor); },
        [](ProblemCount& into, const ProblemCount& from) {
            into.later += from.later;
            into.missed += from.missed;
        });
}

void Settle(std::vector<DivisorCount>& divisors)
{
    SortAndFold(
        divisors, [](const DivisorCount& a) { return std::tuple(a.date.toJulianDay(), a.level, a.divisor); },
        [](DivisorCount& into, const DivisorCount& from) {
            into.questions += from.questions;
            into.first += from.first;
        });
}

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
