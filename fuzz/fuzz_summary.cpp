// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The summary's reading of one record file, and of two read in either
// order, by one reader or two whose counts are merged: the figures must
// not depend on the order. The first byte picks the files' names and
// years from a table, what is kept and how the other order is read; the
// rest is the first file, then, after Separator, the second.

#include "fuzz_support.h"

#include "records/summary_csv.h"
#include "records/summary_reading.h"

#include <tuple>

using namespace portena;
using namespace portena::fuzz;

namespace {

// No CP932 text holds these bytes.
const QByteArray Separator = QByteArrayLiteral("\xFF\xFE\xFD\xFC");

struct NamedFile {
    const char* name;
    int modifiedYear;
};

// One pupil's files on one day, the next day, at one minute (a pupil may
// have two names, and the extension any case), a leap day in a leap year
// and in another, and names the summary cannot read.
constexpr NamedFile Names[] = {
    {"太郎_0314_1000.REC", 2005}, {"太郎_0314_1005.REC", 2005}, {"太郎_0315_0900.rec", 2005},
    {"たろう_0314_1000.REC", 2005}, {"太郎_0229_0800.REC", 2004}, {"太郎_0229_0800.REC", 2005},
    {"太郎.REC", 2005},           {"花子_1231_2359.REC", 2005},
};
constexpr int NameCount = int(std::size(Names));

RecordFileBytes FileOf(int pick, const QByteArray& bytes)
{
    const NamedFile& named = Names[pick % NameCount];
    return {QString::fromUtf8(named.name), named.modifiedYear, bytes};
}

void RequireAlike(const ClassSummary& a, const ClassSummary& b, const char* what)
{
    Require(a.keep == b.keep && a.filesRead == b.filesRead && a.unreadFiles == b.unreadFiles
                && a.unreadLines == b.unreadLines,
            what, QStringLiteral("counts of files or lines"));
    Require(a.pupils.size() == b.pupils.size(), what, QStringLiteral("pupils"));
    for (qsizetype i = 0; i < a.pupils.size(); ++i)
        Require(a.pupils.at(i).name == b.pupils.at(i).name && a.pupils.at(i).cells == b.pupils.at(i).cells, what,
                QStringLiteral("cells of ") + a.pupils.at(i).name);
    const auto divisor = [](const DivisorCount& d) { return std::tuple(d.date, d.level, d.divisor, d.questions, d.first); };
    Require(a.divisors.size() == b.divisors.size(), what, QStringLiteral("divisors"));
    for (std::size_t i = 0; i < a.divisors.size(); ++i)
        Require(divisor(a.divisors[i]) == divisor(b.divisors[i]), what, QStringLiteral("divisors"));
    const auto problems = [](const DayProblems& d) { return std::tuple(d.date, d.level, d.packed); };
    Require(a.problems.size() == b.problems.size(), what, QStringLiteral("problems"));
    for (std::size_t i = 0; i < a.problems.size(); ++i)
        Require(problems(a.problems[i]) == problems(b.problems[i]), what, QStringLiteral("problems"));
    const auto skipped = [](const Skipped& s) { return std::tuple(s.file, s.line, s.reason); };
    Require(a.skipped.size() == b.skipped.size(), what, QStringLiteral("skipped"));
    for (std::size_t i = 0; i < a.skipped.size(); ++i)
        Require(skipped(a.skipped[i]) == skipped(b.skipped[i]), what, QStringLiteral("skipped"));
    Require(SummaryCsv(a) == SummaryCsv(b), what, QStringLiteral("CSV"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: the first file's name, the second's, what is kept,
    // and whether the other order is read by one reader or by two.
    constexpr int NameBits = 3;
    constexpr int KeepBit = 1 << (2 * NameBits);
    constexpr int TwoReadersBit = KeepBit << 1;
    const int picks = data[0];
    const auto [first, second] = SplitAt(BytesOf(data + 1, size - 1), Separator);
    const RecordFileBytes a = FileOf(picks, first);
    const RecordFileBytes b = FileOf(picks >> NameBits, second);
    const Keep keep = (picks & KeepBit) ? Keep::Days : Keep::Levels;
    const ClassSummary one = SummaryOfFiles({a}, {.keep = keep});
    Require(one.filesRead + one.unreadFiles == 1, "one file is not one file");
    (void)SummaryCsv(one);
    if (second.isEmpty())
        return 0;
    const ClassSummary ab = SummaryOfFiles({a, b}, {.keep = keep});
    if (picks & TwoReadersBit)
        RequireAlike(ab, SummaryOfFiles({b, a}, {.keep = keep, .threads = 2}), "two readers, the other order");
    else
        RequireAlike(ab, SummaryOfFiles({b, a}, {.keep = keep}), "the other order");
    return 0;
}
