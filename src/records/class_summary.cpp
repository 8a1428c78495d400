#include "records/class_summary.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace portena {

namespace {

// Seven bits a byte, low ones first; the high bit says that more follow.
constexpr unsigned VarintBits = 7;
constexpr quint32 VarintMore = 1u << VarintBits;
constexpr quint32 VarintPayload = VarintMore - 1;

void PutVarint(QByteArray& out, quint32 value)
{
    constexpr int MostBytes = (std::numeric_limits<quint32>::digits + VarintBits - 1) / VarintBits;
    char bytes[MostBytes];
    int size = 0;
    for (; value >= VarintMore; value >>= VarintBits)
        bytes[size++] = char((value & VarintPayload) | VarintMore);
    bytes[size++] = char(value);
    out.append(bytes, size);
}

// Signed values as unsigned ones, small magnitudes small either way.
quint32 ZigZag(qint32 value)
{
    return (quint32(value) << 1) ^ quint32(value >> 31);
}

qint32 UnZigZag(quint32 value)
{
    return qint32(value >> 1) ^ -qint32(value & 1);
}

class VarintReader {
public:
    explicit VarintReader(QByteArrayView bytes)
        : begin_(reinterpret_cast<const unsigned char*>(bytes.data())), at_(begin_), end_(begin_ + bytes.size())
    {
    }

    bool AtEnd() const { return at_ >= end_; }
    qsizetype Offset() const { return at_ - begin_; }

    quint32 Next()
    {
        quint32 value = 0;
        for (unsigned shift = 0; at_ < end_; shift += VarintBits) {
            const unsigned char byte = *at_++;
            value |= quint32(byte & VarintPayload) << shift;
            if ((byte & VarintMore) == 0)
                break;
        }
        return value;
    }

    qint32 NextCount() { return qint32(Next()); }

    // A section's bytes, and the reader moved past them.
    QByteArrayView Section()
    {
        const qsizetype size = std::min<qsizetype>(Next(), end_ - at_);
        const QByteArrayView section(at_, size);
        at_ += size;
        return section;
    }

private:
    const unsigned char* begin_;
    const unsigned char* at_;
    const unsigned char* end_;
};

qsizetype VarintSize(quint32 value)
{
    qsizetype size = 1;
    for (; value >= VarintMore; value >>= VarintBits)
        ++size;
    return size;
}

// The values that write puts, after their size in bytes.
template <class Write>
void PutSection(QByteArray& out, Write write)
{
    qsizetype size = 0;
    write([&size](quint32 value) { size += VarintSize(value); });
    PutVarint(out, quint32(size));
    write([&out](quint32 value) { PutVarint(out, value); });
}

template <class Item, class Key, class Add>
void SortAndFold(std::vector<Item>& items, Key key, Add add)
{
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return key(a) < key(b); });
    auto kept = items.begin();
    for (auto item = items.begin(); item != items.end(); ++item) {
        if (kept != items.begin() && key(*(kept - 1)) == key(*item))
            add(*(kept - 1), *item);
        else
            *kept++ = *item;
    }
    items.erase(kept, items.end());
}

void ReadOutcomes(QByteArrayView part, CellCounts& counts)
{
    VarintReader reader(part);
    counts.first += reader.NextCount();
    counts.later += reader.NextCount();
    counts.missed += reader.NextCount();
}

void ReadSeconds(QByteArrayView section, CellCounts& counts)
{
    VarintReader reader(section);
    qint32 seconds = 0;
    for (bool first = true; !reader.AtEnd(); first = false) {
        const quint32 step = reader.Next();
        seconds = first ? UnZigZag(step) : seconds + qint32(step);
        counts.seconds.push_back({seconds, reader.NextCount()});
    }
}

// The parts of a cell's packed counts, each found without reading the
// ones before it.
struct Parts {
    explicit Parts(QByteArrayView packed)
    {
        constexpr int Outcomes = 3;
        VarintReader reader(packed);
        for (int i = 0; i < Outcomes; ++i)
            reader.Next();
        outcomes = packed.first(reader.Offset());
        seconds = reader.Section();
        divisors = reader.Section();
        problems = packed.sliced(reader.Offset());
    }

    QByteArrayView outcomes;
    QByteArrayView seconds;
    QByteArrayView divisors;
    QByteArrayView problems;
};

void ReadDivisors(QByteArrayView section, CellCounts& counts)
{
    VarintReader reader(section);
    while (!reader.AtEnd()) {
        DivisorCount count;
        count.divisor = reader.NextCount();
        count.questions = reader.NextCount();
        count.first = reader.NextCount();
        counts.divisors.push_back(count);
    }
}

void ReadProblems(QByteArrayView section, CellCounts& counts)
{
    VarintReader reader(section);
    while (!reader.AtEnd()) {
        ProblemCount count;
        count.dividend = reader.NextCount();
        count.divisor = reader.NextCount();
        count.later = reader.NextCount();
        count.missed = reader.NextCount();
        counts.problems.push_back(count);
    }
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

void CellCounts::Clear()
{
    first = later = missed = 0;
    seconds.clear();
    divisors.clear();
    problems.clear();
}

void CellCounts::Settle()
{
    SortAndFold(
        seconds, [](const SecondsCount& a) { return a.seconds; },
        [](SecondsCount& into, const SecondsCount& from) { into.count += from.count; });
    SortAndFold(
        divisors, [](const DivisorCount& a) { return a.divisor; },
        [](DivisorCount& into, const DivisorCount& from) {
            into.questions += from.questions;
            into.first += from.first;
        });
    SortAndFold(
        problems, [](const ProblemCount& a) { return std::pair(a.dividend, a.divisor); },
        [](ProblemCount& into, const ProblemCount& from) {
            into.later += from.later;
            into.missed += from.missed;
        });
}

void PackCounts(const CellCounts& counts, QByteArray& packed)
{
    PutVarint(packed, quint32(counts.first));
    PutVarint(packed, quint32(counts.later));
    PutVarint(packed, quint32(counts.missed));
    // Seconds rise through a sorted list: after the first, each is the step
    // from the one before, mostly a byte.
    const auto seconds = [&counts](auto put) {
        qint32 previous = 0;
        for (std::size_t i = 0; i < counts.seconds.size(); ++i) {
            const SecondsCount& count = counts.seconds[i];
            put(i == 0 ? ZigZag(count.seconds) : quint32(count.seconds - previous));
            put(quint32(count.count));
            previous = count.seconds;
        }
    };
    const auto divisors = [&counts](auto put) {
        for (const DivisorCount& count : counts.divisors) {
            put(quint32(count.divisor));
            put(quint32(count.questions));
            put(quint32(count.first));
        }
    };
    const auto problems = [&counts](auto put) {
        for (const ProblemCount& count : counts.problems) {
            put(quint32(count.dividend));
            put(quint32(count.divisor));
            put(quint32(count.later));
            put(quint32(count.missed));
        }
    };
    PutSection(packed, seconds);
    PutSection(packed, divisors);
    problems([&packed](quint32 value) { PutVarint(packed, value); });
}

QByteArrayView PupilSummary::PackedCounts(std::size_t i) const
{
    const qsizetype at = cells[i].countsAt;
    const qsizetype end = i + 1 < cells.size() ? qsizetype(cells[i + 1].countsAt) : packed.size();
    return QByteArrayView(packed).sliced(at, end - at);
}

void PupilSummary::AddOutcomes(std::size_t i, CellCounts& counts) const
{
    ReadOutcomes(PackedCounts(i), counts);
}

void PupilSummary::AddSeconds(std::size_t i, CellCounts& counts) const
{
    ReadSeconds(Parts(PackedCounts(i)).seconds, counts);
}

void PupilSummary::AddDivisors(std::size_t i, CellCounts& counts) const
{
    ReadDivisors(Parts(PackedCounts(i)).divisors, counts);
}

void PupilSummary::AddProblems(std::size_t i, CellCounts& counts) const
{
    ReadProblems(Parts(PackedCounts(i)).problems, counts);
}

void PupilSummary::AddCounts(std::size_t i, CellCounts& counts) const
{
    const Parts parts(PackedCounts(i));
    ReadOutcomes(parts.outcomes, counts);
    ReadSeconds(parts.seconds, counts);
    ReadDivisors(parts.divisors, counts);
    ReadProblems(parts.problems, counts);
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
