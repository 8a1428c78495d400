// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The summary counted as the files are read against the reference reader
// that keeps every question, on seeded folders full of damage; and the
// summary the same whatever the order of the files and the threads.

#include "platform/cp932.h"
#include "state/levels.h"
#include "state/problem_text.h"
#include "records/class_figures.h"
#include "records/class_levels.h"
#include "records/class_summary.h"
#include "records/record_format.h"
#include "records/seconds_tally.h"
#include "records/summary_builder.h"
#include "records/summary_csv.h"
#include "records/summary_reading.h"
#include "support/address_limit.h"
#include "support/class_fixture.h"
#include "support/files_on_disk.h"
#include "support/record_folder_maker.h"
#include "support/reference_records.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>
#include <random>
#include <sched.h>
#include <tuple>
#include <unistd.h>

using namespace portena;
using namespace portena::testing;

namespace {

// Number of damaged folders written before any test runs, one for each seed from 1 through 8;
// matchesReference runs once for each of them.
constexpr int Seeds = 8;

// Shape of every seeded folder: one pupil for each name DamagedFolderNames gives, seven files a
// pupil, three sets a file, six questions a set, over forty days, with damage written in.
FolderShape DamagedShape()
{
    FolderShape shape;
    shape.pupilsPerClass = int(DamagedFolderNames().size());
    shape.filesPerPupil = 7;
    shape.setsPerFile = 3;
    shape.questionsPerSet = 6;
    // Across a new year, and so across two years of the files' times.
    shape.firstDay = QDate(2004, 12, 20);
    // Forty days from 20 December run to 28 January, so the sets carry dates in both 2004 and
    // 2005.
    shape.days = 40;
    shape.damaged = true;
    return shape;
}

// Puts seven figures on one line of text, so the counted and the reference figures compare as
// strings and a failing QCOMPARE prints both whole. The rate and the median are optional and go
// through TenthsText, so an absent value compares by the text TenthsText gives for it.
QString FiguresText(int questions, int first, int later, int missed, std::optional<int> rate,
                    std::optional<int> median, QDate lastDate)
{
    // The last three texts go through one multi-argument arg call. It fills %5, %6 and %7 in a
    // single pass, so a percent sign inside one of those texts is never read as a marker.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(questions)
        .arg(first)
        .arg(later)
        .arg(missed)
        .arg(TenthsText(rate), TenthsText(median), DateText(lastDate));
}

// The counted figures store their median as medianSecondsTenths, already worked out from the
// packed counts.
QString Text(const Figures& f)
{
    return FiguresText(f.Questions(), f.first, f.later, f.missed, f.FirstTryRateTenths(), f.medianSecondsTenths,
                       f.lastDate);
}

// The reference figures work out the median with MedianSecondsTenths from the seconds they keep,
// so the same text compares the two ways of getting it.
QString Text(const reference::Figures& f)
{
    return FiguresText(f.Questions(), f.first, f.later, f.missed, f.FirstTryRateTenths(), f.MedianSecondsTenths(),
                       f.lastDate);
}

QString Text(std::optional<int> level)
{
    // An absent level prints as "none", so having no level and having some level compare as
    // different strings.
    return level ? QString::number(*level) : QStringLiteral("none");
}

QStringList Texts(const QList<TroubleProblem>& problems)
{
    // Keeps the list's order, so comparing the texts checks the order of the problems as well as
    // their counts.
    QStringList texts;
    for (const TroubleProblem& p : problems)
        texts << QStringLiteral("%1/%2 %3 %4").arg(p.dividend).arg(p.divisor).arg(p.later).arg(p.missed);
    return texts;
}

QStringList Texts(const QList<DivisorFigures>& divisors)
{
    // Keeps the order, so comparing the texts also checks how the divisors are ranked.
    QStringList texts;
    for (const DivisorFigures& d : divisors)
        texts << QStringLiteral("%1 %2 %3").arg(d.divisor).arg(d.questions).arg(d.first);
    return texts;
}

// The days of the sets, and ranges over them: all, each half, one day, and
// one before any set.
QList<DateRange> RangesOf(const reference::ClassRecords& records)
{
    // Gathers the date of every set of every pupil, with repeats, so the middle is taken over sets
    // and not over distinct days.
    QList<QDate> days;
    for (const reference::Pupil& pupil : records.pupils)
        for (const reference::RecordSet& set : pupil.sets)
            days << set.date;
    // Sorted, so first() is the earliest day and the middle element is the day halfway through the
    // sets.
    std::sort(days.begin(), days.end());
    // With no sets there is no day to split on, and only the range with neither end is checked.
    if (days.isEmpty())
        return {DateRange{}};
    // Index size/2: with five set days this is the third, with four it is the third as well.
    const QDate middle = days.at(days.size() / 2);
    // Both halves include the middle day, so the two halves overlap on it. The last range ends the
    // day before the earliest set, so every figure for it must be empty on both sides.
    return {DateRange{},
            DateRange{days.first(), middle},
            DateRange{middle, {}},
            DateRange{middle, middle},
            DateRange{{}, days.first().addDays(-1)}};
}

// Two summaries alike to the byte: counts are packed in one form only.
bool Alike(const ClassSummary& a, const ClassSummary& b)
{
    // The sizes are compared first, so the loops below never index past the shorter list. The
    // skipped list is not part of this check; the tests that need it compare it on their own.
    if (a.keep != b.keep || a.filesRead != b.filesRead || a.unreadFiles != b.unreadFiles
        || a.unreadLines != b.unreadLines || a.pupils.size() != b.pupils.size()
        || a.divisors.size() != b.divisors.size() || a.problems.size() != b.problems.size())
        return false;
    for (qsizetype i = 0; i < a.pupils.size(); ++i) {
        const PupilSummary& x = a.pupils.at(i);
        const PupilSummary& y = b.pupils.at(i);
        // The cells are compared as packed bytes, which says the counts are equal only because a
        // set of counts packs in one form.
        if (x.name != y.name || x.cells != y.cells)
            return false;
    }
    for (std::size_t i = 0; i < a.problems.size(); ++i) {
        const DayProblems& x = a.problems[i];
        const DayProblems& y = b.problems[i];
        // The problems are compared packed too, with their date and level, in one tuple
        // comparison.
        if (std::tuple(x.date, x.level, x.packed) != std::tuple(y.date, y.level, y.packed))
            return false;
    }
    for (std::size_t i = 0; i < a.divisors.size(); ++i) {
        const DivisorCount& x = a.divisors[i];
        const DivisorCount& y = b.divisors[i];
        // Divisor counts are compared field by field, keyed by date, level and divisor.
        if (std::tuple(x.date, x.level, x.divisor, x.questions, x.first)
            != std::tuple(y.date, y.level, y.divisor, y.questions, y.first))
            return false;
    }
    return true;
}

// The files of a folder as the reader takes them: the bytes and the day of
// the readable ones, and how many are not.
struct ReadableFile {
    // The file's bytes as read, at most MaxRecordFileBytes of them.
    QByteArray bytes;
    // Year from the file's modified time, month and day from its name.
    QDate date;
    // Minute of the day as the file name gives it.
    int minuteOfDay = 0;
};

struct FolderFiles {
    QList<ReadableFile> readable;
    // Files with a name that does not parse, a failed read, an impossible date or bytes that are
    // not CP932.
    int unreadable = 0;
};

// Makes the reader's choice of files without summing anything, so a test can feed the files to
// builders itself. A folder that cannot be listed gives no files at all, not even unreadable ones.
FolderFiles FilesOf(const QString& path)
{
    FolderFiles files;
    const Folder folder = FolderOnDisk(path);
    const FileResult<QList<FolderEntry>> entries = TestDisk().ListEntries(folder, QStringLiteral("*.rec"));
    if (!entries)
        return files;
    for (const FolderEntry& entry : *entries) {
        const std::optional<RecordFileName> name = ParseRecordFileName(entry.name);
        QByteArray bytes;
        const FileResult<EntryFacts> read =
            name ? TestDisk().ReadEntry(folder, entry, MaxRecordFileBytes, bytes) : FileResult<EntryFacts>();
        // A file named for 29 February with a modified year of 2005 gives QDate(2005, 2, 29),
        // which is invalid, so the file counts as unreadable.
        const QDate date = name && read ? QDate(read->modifiedYear, name->month, name->day) : QDate();
        // A file is readable only with both a valid date and bytes that are wholly CP932.
        if (date.isValid() && IsCp932(bytes))
            files.readable.append({bytes, date, name->MinuteOfDay()});
        else
            ++files.unreadable;
    }
    return files;
}

// Builds a summary the way split reading does: shuffles the files by seed, deals them out to the
// builders in turn, shuffles the builders, then absorbs all of them into the first and finishes
// it. The same seed gives the same order each time, so a failing case can be run again.
ClassSummary Built(const FolderFiles& files, Keep keep, int builders, quint32 seed)
{
    QList<ReadableFile> order = files.readable;
    std::mt19937 random(seed);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<SummaryBuilder> parts;
    for (int i = 0; i < builders; ++i)
        parts.emplace_back(keep);
    for (qsizetype i = 0; i < order.size(); ++i) {
        // File i goes to builder i modulo the count: with three builders, files 0, 3, 6 and so on
        // go to the first.
        SummaryBuilder& part = parts[std::size_t(i) % parts.size()];
        // A file the builder refuses counts as unread, with an empty name and reason, as the test
        // needs only the count.
        if (!part.AddFile(order.at(i).bytes, order.at(i).date, {}, order.at(i).minuteOfDay))
            part.CountUnreadFile(QString(), QString());
    }
    // The unreadable files all go to the last builder; its count ends up in the sum whichever
    // builder absorbs it.
    for (int i = 0; i < files.unreadable; ++i)
        parts.back().CountUnreadFile(QString(), QString());
    // The builders are shuffled as well, so the order of absorbing changes with the seed along
    // with the order of the files.
    std::shuffle(parts.begin(), parts.end(), random);
    // Each builder is moved into the first and not used again.
    for (std::size_t i = 1; i < parts.size(); ++i)
        parts.front().Absorb(std::move(parts[i]));
    return std::move(parts.front()).Finish();
}

} // namespace

// Checks the summary counted while files are read against the reference reader, for each keep
// mode, thread count, date range, pupil and level, and checks that it comes out the same in any
// order.
class TestClassSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void matchesReference_data();
    void matchesReference();
    void sameWhateverTheOrder_data();
    void sameWhateverTheOrder();
    void folderBeyondBudgetIsRefused_data();
    void folderBeyondBudgetIsRefused();
    void packsCountsWhole_data();
    void packsCountsWhole();
    void mediansFromCounts_data();
    void mediansFromCounts();
    void talliesSecondsNearAndFar_data();
    void talliesSecondsNearAndFar();
    void fileOfManyPupilsAndLevels();
    void levelPlayedLastIsTheLastSets_data();
    void levelPlayedLastIsTheLastSets();
    void listsWhatItSkipped();
    void skippedListIsTheFirstWhateverTheThreads();
    void folderOfLinksToOneBigFileStaysBounded_data();
    void folderOfLinksToOneBigFileStaysBounded();
    void twoFilesAlikeInEitherOrder_data();
    void twoFilesAlikeInEitherOrder();
    void classProblemsAlikeOnOneProcessorOrMany();
    void fileCountsWholeOrNotAtAll_data();
    void fileCountsWholeOrNotAtAll();

private:
    // Path of the folder written for a seed, inside dir_.
    QString Seeded(int seed) const { return dir_.filePath(QStringLiteral("seed%1").arg(seed)); }

    // Holds the seeded folders for the whole run; it is removed when the test object is destroyed.
    QTemporaryDir dir_;
};

// Writes the eight damaged folders once, before any test. The tests only read them, so every test
// reads the same files.
void TestClassSummary::initTestCase()
{
    QVERIFY(dir_.isValid());
    for (int seed = 1; seed <= Seeds; ++seed)
        QVERIFY(WriteRecordFolder(Seeded(seed), DamagedShape(), quint32(seed)).written);
}

void TestClassSummary::matchesReference_data()
{
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= Seeds; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

// Reads one seeded folder with the reference reader, then with the counting reader in several
// ways, and compares them: the CSV, the unread counts, and every per-pupil and class figure over
// each range from RangesOf.
void TestClassSummary::matchesReference()
{
    QFETCH(int, seed);
    const FileResult<reference::ClassRecords> records = ReadReferenceOnDisk(Seeded(seed));
    QVERIFY(records);
    // Guards that the folder really holds unreadable files and lines, so the damaged paths are
    // taken.
    QVERIFY2(records->unreadFiles > 0 && records->unreadLines > 0, "the folder is damaged");
    const QByteArray csv = reference::SummaryCsv(*records);
    // Levels kept with two threads and Days kept with three threads must both give the reference's
    // CSV.
    const FileResult<ClassSummary> levels = ReadFolderOnDisk(Seeded(seed), {.keep = Keep::Levels, .threads = 2});
    QVERIFY(levels);
    QCOMPARE(SummaryCsv(*levels), csv);
    const FileResult<ClassSummary> days = ReadFolderOnDisk(Seeded(seed), {.keep = Keep::Days, .threads = 3});
    QVERIFY(days);
    QCOMPARE(SummaryCsv(*days), csv);
    QCOMPARE(days->unreadFiles, records->unreadFiles);
    QCOMPARE(days->unreadLines, records->unreadLines);
    QCOMPARE(days->pupils.size(), records->pupils.size());
    // Read by many threads at once, as over a network share, and summed up
    // by a few.
    const FileResult<ClassSummary> inFlight =
        ReadFolderOnDisk(Seeded(seed), {.keep = Keep::Days, .threads = 2, .readsInFlight = 9});
    QVERIFY(inFlight);
    QCOMPARE(SummaryCsv(*inFlight), csv);
    QCOMPARE(inFlight->unreadFiles, records->unreadFiles);
    QCOMPARE(inFlight->unreadLines, records->unreadLines);
    // Read for one pupil alone, as their practice sheet is: their cells
    // whole, every other pupil only named.
    const QString only = records->pupils.first().name;
    const FileResult<ClassSummary> one =
        ReadFolderOnDisk(Seeded(seed), {.keep = Keep::Days, .threads = 2, .onlyPupil = only});
    QVERIFY(one);
    // Reading for one pupil still lists every pupil, in the same order, since the cells are
    // compared by index.
    QCOMPARE(one->pupils.size(), days->pupils.size());
    for (qsizetype i = 0; i < one->pupils.size(); ++i) {
        const PupilSummary& pupil = one->pupils.at(i);
        if (pupil.name == only)
            QCOMPARE(pupil.cells, days->pupils.at(i).cells);
        else
            QVERIFY(pupil.cells.isEmpty());
    }

    for (const DateRange& range : RangesOf(*records)) {
        // Label for failure messages, the two ends of the range joined by a tilde.
        const QString where = DateText(range.first) + QLatin1Char('~') + DateText(range.last);
        for (qsizetype i = 0; i < records->pupils.size(); ++i) {
            const reference::Pupil& expected = records->pupils.at(i);
            const PupilSummary& pupil = days->pupils.at(i);
            QCOMPARE(pupil.name, expected.name);
            // Every level value from AllLevels through LastLevel, so the figures over all levels
            // are checked along with each level's.
            for (int level = AllLevels; level <= LastLevel; ++level)
                QCOMPARE(Text(FiguresOf(pupil, level, range)), Text(reference::FiguresOf(expected, level, range)));
            QCOMPARE(Text(HighestLevelReached(pupil, range)), Text(reference::HighestLevelReached(expected, range)));
            // The class table's rows, also where they come from the pupil's whole.
            const PupilOverview whole = OverviewOf(pupil);
            for (const PupilOverview& overview : {OverviewOf(pupil, range), OverviewOf(pupil, range, &whole)}) {
                QCOMPARE(Text(overview.figures), Text(reference::FiguresOf(expected, AllLevels, range)));
                QCOMPARE(Text(overview.levelReached), Text(reference::HighestLevelReached(expected, range)));
            }
            QStringList gotDays;
            QStringList expectedDays;
            for (const DayFigures& day : FiguresByDay(pupil, range))
                gotDays << DateText(day.date) + QLatin1Char(' ') + Text(day.figures);
            for (const reference::DayFigures& day : reference::FiguresByDay(expected, range))
                expectedDays << DateText(day.date) + QLatin1Char(' ') + Text(day.figures);
            QCOMPARE(gotDays, expectedDays);
            // QVERIFY2 prints the range, so a failure shows which range gave it.
            QVERIFY2(Texts(TroubleProblems(pupil, range)) == Texts(reference::TroubleProblems(expected, range)),
                     qPrintable(where));
            // The pupil's divisors from the cells, ranked as every sheet ranks them.
            QVERIFY2(Texts(PupilDivisors(pupil, range)) == Texts(reference::PupilDivisors(expected, range)),
                     qPrintable(where));
            QVERIFY2(Text(LastLevelPlayed(pupil, range)) == Text(reference::LastLevelPlayed(expected, range)),
                     qPrintable(where + QLatin1Char(' ') + expected.name));
        }
        // Class-wide figures: by divisor, the most missed divisors, and the class's trouble
        // problems, for each level.
        for (int level = AllLevels; level <= LastLevel; ++level) {
            QVERIFY2(Texts(FiguresByDivisor(*days, level, range)) == Texts(reference::FiguresByDivisor(*records, level, range)),
                     qPrintable(where));
            // The reference's divisor figures, ranked with RankWeakestFirst, must equal
            // MostMissedDivisors, so the counted side ranks exactly as the sheets do.
            QList<DivisorFigures> ranked = reference::FiguresByDivisor(*records, level, range);
            RankWeakestFirst(ranked);
            QVERIFY2(Texts(MostMissedDivisors(*days, level, range)) == Texts(ranked), qPrintable(where));
            QVERIFY2(Texts(ClassTroubleProblems(*days, level, range))
                         == Texts(reference::ClassTroubleProblems(*records, level, range)),
                     qPrintable(where));
        }

        // Read for the range alone, as the command line does: the same
        // pupils, the range's figures.
        const FileResult<ClassSummary> ranged =
            ReadFolderOnDisk(Seeded(seed), {.keep = Keep::Levels, .threads = 2, .days = range});
        QVERIFY(ranged);
        QCOMPARE(ranged->pupils.size(), records->pupils.size());
        // Unread lines are counted over the whole folder whatever the range.
        QCOMPARE(ranged->unreadLines, records->unreadLines);
        for (qsizetype i = 0; i < records->pupils.size(); ++i) {
            for (int level = AllLevels; level <= LastLevel; ++level)
                QVERIFY2(Text(FiguresOf(ranged->pupils.at(i), level)) == Text(reference::FiguresOf(records->pupils.at(i), level, range)),
                         qPrintable(where));
        }
        // Read for the range and one level alone, as a class's sheet of
        // that level is: the same pupils, the level's divisors ranked.
        const int sheetLevel = FirstLevel + seed % (LastLevel - FirstLevel + 1);
        const FileResult<ClassSummary> oneLevel = ReadFolderOnDisk(
            Seeded(seed), {.keep = Keep::Days, .threads = 2, .days = range, .onlyLevel = sheetLevel});
        QVERIFY(oneLevel);
        QCOMPARE(oneLevel->pupils.size(), records->pupils.size());
        QList<DivisorFigures> ranked = reference::FiguresByDivisor(*records, sheetLevel, range);
        RankWeakestFirst(ranked);
        QVERIFY2(Texts(MostMissedDivisors(*oneLevel, sheetLevel, range)) == Texts(ranked), qPrintable(where));
        // Reading for one level must keep no cell of any other level.
        for (const PupilSummary& pupil : oneLevel->pupils)
            pupil.ForEachCell([&](const Cell& cell) { QCOMPARE(cell.level, sheetLevel); });
    }
}

void TestClassSummary::sameWhateverTheOrder_data()
{
    // Each row is a keep mode and the number of builders the files are split over.
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("builders");
    QTest::newRow("levels, one builder") << int(Keep::Levels) << 1;
    QTest::newRow("levels, three builders") << int(Keep::Levels) << 3;
    QTest::newRow("days, one builder") << int(Keep::Days) << 1;
    QTest::newRow("days, four builders") << int(Keep::Days) << 4;
}

void TestClassSummary::sameWhateverTheOrder()
{
    QFETCH(int, keep);
    QFETCH(int, builders);
    // Files of one pupil on one day and level in every order and split.
    const FolderFiles files = FilesOf(Seeded(1));
    QVERIFY(!files.readable.isEmpty());
    // One builder over the files in the order of seed 0 gives the summary every other build is
    // compared with.
    const ClassSummary first = Built(files, Keep(keep), 1, 0);
    // Four more shuffles, each split over the row's builders, must each be alike to it.
    for (quint32 shuffle = 1; shuffle <= 4; ++shuffle)
        QVERIFY(Alike(Built(files, Keep(keep), builders, shuffle), first));
    // And as the reader reads them, on one thread or several, with files
    // read by threads of their own or not.
    for (const auto& [threads, inFlight] : {std::pair{1, 0}, std::pair{3, 0}, std::pair{1, 5}, std::pair{3, 16}}) {
        const FileResult<ClassSummary> read =
            ReadFolderOnDisk(Seeded(1), {.keep = Keep(keep), .threads = threads, .readsInFlight = inFlight});
        QVERIFY(read);
        // Alike compares unreadFiles too, so this holds only if FilesOf counts unreadable files as
        // the reader does.
        QVERIFY(Alike(*read, first));
    }
}

void TestClassSummary::folderBeyondBudgetIsRefused_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("threads");
    QTest::newRow("levels, one thread") << int(Keep::Levels) << 1;
    QTest::newRow("levels, three threads") << int(Keep::Levels) << 3;
    QTest::newRow("days, one thread") << int(Keep::Days) << 1;
    QTest::newRow("days, three threads") << int(Keep::Days) << 3;
}

// Measures the packed size of a folder's counts, then requires the reader to succeed with exactly
// that budget and to fail, with a reason, one byte under it.
void TestClassSummary::folderBeyondBudgetIsRefused()
{
    QFETCH(int, keep);
    QFETCH(int, threads);
    // What the folder's counts need, packed.
    const FolderFiles files = FilesOf(Seeded(2));
    // A single builder over every readable file; each file must be taken.
    SummaryBuilder all{Keep(keep)};
    for (const ReadableFile& file : files.readable)
        QVERIFY(all.AddFile(file.bytes, file.date, {}, file.minuteOfDay));
    // Compacted before being measured, so the footprint is that of the packed counts.
    all.Compact();
    const qint64 needed = all.Footprint();

    // Just enough, whatever thread reads which file first.
    const FileResult<ClassSummary> enough =
        ReadFolderOnDisk(Seeded(2), {.keep = Keep(keep), .threads = threads, .budgetBytes = needed});
    QVERIFY(enough);
    const FileResult<ClassSummary> short_ =
        ReadFolderOnDisk(Seeded(2), {.keep = Keep(keep), .threads = threads, .budgetBytes = needed - 1});
    QVERIFY(!short_);
    // The refusal must give a reason; its message is printed if not.
    QVERIFY2(!short_.error().reason.isEmpty(), qPrintable(short_.error().message));
}

void TestClassSummary::packsCountsWhole_data()
{
    // Each list is flat, grouped as its comment says; the values in every row are in ascending
    // order, the order the test expects them back in.
    QTest::addColumn<QList<qint32>>("seconds");     // seconds, count, ...
    QTest::addColumn<QList<qint32>>("problems");    // dividend, divisor, later, missed, ...
    QTest::addColumn<QList<qint32>>("divisors");    // divisor, questions, first, ...
    QTest::newRow("nothing") << QList<qint32>{} << QList<qint32>{} << QList<qint32>{};
    QTest::newRow("one of each") << QList<qint32>{12, 1} << QList<qint32>{738, 6, 1, 0} << QList<qint32>{6, 1, 0};
    // Seconds reach a whole day both ways around zero, and a day's count of 7 sits at the far end.
    QTest::newRow("past midnight and a whole day")
        << QList<qint32>{-SecondsPerDay, 2, -1, 1, 0, 5, SecondsPerDay, 7} << QList<qint32>{}
        << QList<qint32>{2, 3, 3, 9, 1, 1};
    // Counts such as 300 and 70000 and numbers such as 999999999 do not fit in a byte.
    QTest::newRow("counts and numbers beyond a byte")
        << QList<qint32>{3, 300, 4, 1, 100000, 70000}
        << QList<qint32>{1000, 25, 0, 130, 999999999, 999999999, 2, 3}
        << QList<qint32>{25, 130, 0, 999999999, 5, 2};
    // Negative dividends and divisors, zero counts, and problems kept for a later answer, for a
    // miss, or for both.
    QTest::newRow("signs, noughts and each kind")
        << QList<qint32>{5, 1} << QList<qint32>{-5, -3, 1, 0, 0, 0, 0, 1, 56, 8, 0, 1, 56, 9, 1, 1, 2999, 98, 1, 0}
        << QList<qint32>{-3, 1, 0, 0, 1, 0, 8, 1, 0, 9, 2, 1, 98, 1, 0};
}

// Packs four cells with the same seconds, problems and divisors, then checks that they unpack to
// what went in and that packing the unpacked cells again gives the same bytes.
void TestClassSummary::packsCountsWhole()
{
    QFETCH(QList<qint32>, seconds);
    QFETCH(QList<qint32>, problems);
    QFETCH(QList<qint32>, divisors);
    std::vector<SecondsCount> bins;
    // The lists are read in pairs, fours and threes, the sizes of the records they stand for.
    for (qsizetype i = 0; i < seconds.size(); i += 2)
        bins.push_back({seconds.at(i), seconds.at(i + 1)});
    std::vector<ProblemCount> list;
    for (qsizetype i = 0; i < problems.size(); i += 4)
        list.push_back({problems.at(i), problems.at(i + 1), problems.at(i + 2), problems.at(i + 3)});
    std::vector<DivisorQuestions> questions;
    for (qsizetype i = 0; i < divisors.size(); i += 3)
        questions.push_back({divisors.at(i), divisors.at(i + 1), divisors.at(i + 2)});

    // Cells back to back, across years and back in time, the seconds of
    // one copied as packed into another.
    const QList<QDate> dates{QDate(2005, 1, 1), QDate(2004, 12, 31), QDate(2005, 1, 1), QDate(9999, 12, 31)};
    PupilSummary pupil;
    QDate previous;
    for (qsizetype i = 0; i < dates.size(); ++i)
        PackCell(Cell{dates.at(i), int(i) + 1, 300, 2, int(i), {}, {}, {}}, bins, list, questions, previous, pupil.cells);
    QByteArray copied;
    QDate copiedPrevious;
    // Each unpacked cell is packed again from its own previous date; matching bytes mean one form
    // for each set of counts.
    pupil.ForEachCell([&](const Cell& cell) { PackCell(cell, copiedPrevious, copied); });
    QCOMPARE(copied, pupil.cells);

    QList<qint32> expected;
    // Per cell the expected values are the Julian day, level, first, later and missed, then the
    // seconds pairs in the order given.
    for (qsizetype i = 0; i < dates.size(); ++i)
        expected << dates.at(i).toJulianDay() << i + 1 << 300 << 2 << i << seconds;
    QList<qint32> got;
    pupil.ForEachCell([&](const Cell& cell) {
        // The Julian day of 9999-12-31 still fits in a qint32.
        got << qint32(cell.date.toJulianDay()) << cell.level << cell.first << cell.later << cell.missed;
        std::vector<SecondsCount> read;
        // AddSeconds appends the cell's seconds to read, which starts empty for each cell.
        AddSeconds(cell.seconds, read);
        for (const SecondsCount& bin : read)
            got << bin.seconds << bin.count;
        QList<qint32> gotProblems;
        for (const ProblemCount& c : UnpackProblems(cell.problems))
            gotProblems << c.dividend << c.divisor << c.later << c.missed;
        // Each of the four cells must give back the same problems.
        QCOMPARE(gotProblems, problems);
        std::vector<DivisorQuestions> readDivisors;
        AddDivisors(cell.divisors, readDivisors);
        QList<qint32> gotDivisors;
        for (const DivisorQuestions& d : readDivisors)
            gotDivisors << d.divisor << d.questions << d.first;
        QCOMPARE(gotDivisors, divisors);
    });
    QCOMPARE(got, expected);
    got.clear();
    // PackProblems and UnpackProblems alone must give back the same list too.
    for (const ProblemCount& c : UnpackProblems(PackProblems(list)))
        got << c.dividend << c.divisor << c.later << c.missed;
    QCOMPARE(got, problems);
}

void TestClassSummary::mediansFromCounts_data()
{
    // Each row is a list of seconds; the reference's median of them is the expected value.
    QTest::addColumn<QList<qint32>>("values");
    QTest::newRow("one") << QList<qint32>{7};
    // The two middle values, 2 and 90, are far apart, so taking the wrong one of them would show.
    QTest::newRow("even, apart") << QList<qint32>{1, 2, 90, 91};
    // The middle falls inside a run of repeats, so counts larger than one cross it.
    QTest::newRow("repeats over the middle") << QList<qint32>{5, 5, 5, 6, 9, 9};
    QTest::newRow("negative and positive") << QList<qint32>{-40, -3, 2, 8};
    // Too far apart to count in an array: sorted instead.
    QTest::newRow("a whole day apart") << QList<qint32>{-SecondsPerDay, 4, 4, SecondsPerDay};
    QTest::newRow("a whole day apart, odd") << QList<qint32>{-SecondsPerDay, 4, 10, SecondsPerDay, 3};
}

// Takes each value's median from counts and compares it with the reference's median of the plain
// list, once as given and once after Settle.
void TestClassSummary::mediansFromCounts()
{
    QFETCH(QList<qint32>, values);
    reference::Figures expected;
    expected.rightSeconds = values;
    // The values in counts, split and in no order.
    std::vector<SecondsCount> counts;
    // Counts are built from the end of the list, each of one, so MedianTenths must not need sorted
    // or merged counts.
    for (qsizetype i = values.size() - 1; i >= 0; --i)
        counts.push_back({values.at(i), 1});
    QCOMPARE(TenthsText(MedianTenths(counts)), TenthsText(expected.MedianSecondsTenths()));
    // After Settle the same median must come out.
    Settle(counts);
    QCOMPARE(TenthsText(MedianTenths(counts)), TenthsText(expected.MedianSecondsTenths()));
}

void TestClassSummary::talliesSecondsNearAndFar_data()
{
    QTest::addColumn<QList<qint32>>("seconds");
    QTest::newRow("one") << QList<qint32>{12};
    QTest::newRow("a pupil's") << QList<qint32>{12, 3, 40, 12, 7, 7, 7, 39};
    // After 500, the values 1, 4000 and -50 push the range first down, then up, then further down.
    QTest::newRow("widening down and up") << QList<qint32>{500, 1, 4000, -50, 499};
    QTest::newRow("too far for the array") << QList<qint32>{0, SecondsPerDay, -SecondsPerDay, 3, SecondsPerDay, 5000};
    QList<qint32> many;
    std::mt19937 random(3);
    std::uniform_int_distribution<qint32> anyTime(-SecondsPerDay, SecondsPerDay);
    // 3000 values from a seeded generator: even places anywhere within a day either way, odd
    // places from 0 to 59, so many repeats fall near zero.
    for (int i = 0; i < 3000; ++i)
        many << (i % 2 == 0 ? anyTime(random) : qint32(i % 60));
    QTest::newRow("many, near and far") << many;
}

// Adds each value to a tally and checks that MoveTo gives every distinct value once, in ascending
// order, with its count, as a std::map keeps them.
void TestClassSummary::talliesSecondsNearAndFar()
{
    QFETCH(QList<qint32>, seconds);
    std::map<qint32, qint32> expected;
    for (const qint32 value : seconds)
        ++expected[value];
    SecondsTally tally;
    // Twice over one tally: the second time from the room the first left.
    for (int round = 0; round < 2; ++round) {
        for (const qint32 value : seconds)
            tally.Add(value);
        std::vector<SecondsCount> counts;
        tally.MoveTo(counts);
        QList<qint32> got;
        for (const SecondsCount& count : counts)
            got << count.seconds << count.count;
        QList<qint32> wanted;
        for (const auto& [value, count] : expected)
            wanted << value << count;
        QCOMPARE(got, wanted);
    }
}

void TestClassSummary::fileOfManyPupilsAndLevels()
{
    // More cells in one file than a file keeps open: they are packed as the
    // file goes, and come out as the reference has them.
    QTemporaryDir dir;
    // Forty pupils times every level, each pupil and level beginning again with a header line.
    QStringList lines;
    for (int pupil = 0; pupil < 40; ++pupil) {
        for (int level = FirstLevel; level <= LastLevel; ++level) {
            // pupil % 37 names pupils 37, 38 and 39 as p0, p1 and p2 again, so those pupils turn
            // up twice, far apart in one file.
            lines << HeaderLine(QStringLiteral("p%1").arg(pupil % 37));
            lines << LevelStartLine(level, QStringLiteral("10:00:00"));
            // One right answer, 2 times the pupil divided by 2.
            lines << CorrectAnswerLine(QStringLiteral("%1 ÷ 2 = ").arg(pupil * 2), QString::number(pupil), 5, level);
            // Missed: three wrong tries.
            for (int wrong = 0; wrong < 3; ++wrong)
                lines << WrongAnswerLine(QStringLiteral("9 ÷ %1 = ").arg(level + 1), QStringLiteral("0"), 9, pupil);
        }
    }
    // Named month 04, day 01, time 10:00, as record file names are in the other tests.
    WriteFileBytes(dir.filePath(QStringLiteral("x_0401_1000.REC")), Cp932Lines(lines));
    const FileResult<reference::ClassRecords> records = ReadReferenceOnDisk(dir.path());
    const FileResult<ClassSummary> days = ReadFolderOnDisk(dir.path(), {.keep = Keep::Days});
    QVERIFY(records && days);
    QCOMPARE(SummaryCsv(*days), reference::SummaryCsv(*records));
    // Guards that the reference finds trouble problems, so the comparison below is not of empty
    // lists.
    QVERIFY(!reference::TroubleProblems(records->pupils.first()).isEmpty());
    for (qsizetype i = 0; i < records->pupils.size(); ++i)
        QCOMPARE(Texts(TroubleProblems(days->pupils.at(i))), Texts(reference::TroubleProblems(records->pupils.at(i))));
    QCOMPARE(Texts(FiguresByDivisor(*days)), Texts(reference::FiguresByDivisor(*records)));
}

void TestClassSummary::levelPlayedLastIsTheLastSets_data()
{
    // One day's files, each "HHMM:" and its sets' levels in order; a level
    // with "-" is a set that counted no question.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("last");
    QTest::newRow("a lower level later") << QStringList{"1000:3", "1100:2"} << 2;
    QTest::newRow("a higher level later") << QStringList{"1000:2", "1100:3"} << 3;
    // The earlier-listed file bears the later time, so the last level must come from the time in
    // the name, not from the order the files are written.
    QTest::newRow("named in the other order") << QStringList{"1100:2", "1000:3"} << 2;
    QTest::newRow("back down in one file") << QStringList{"1000:3,2"} << 2;
    QTest::newRow("up in one file") << QStringList{"1000:2,3"} << 3;
    // The last set counted no question, so it does not count as played and level 2 is last.
    QTest::newRow("a set without a question last") << QStringList{"1000:3,2,3-"} << 2;
    // Level 4 comes again in the second file, but the third file's level 3 is later.
    QTest::newRow("an earlier file's level again") << QStringList{"0900:4", "1000:3,4", "1100:3"} << 3;
}

// Writes one file for each entry, holding a set for each level listed, reads the folder, and
// checks the last level played both from LastLevelPlayed and from LevelsOf.
void TestClassSummary::levelPlayedLastIsTheLastSets()
{
    QFETCH(QStringList, files);
    QFETCH(int, last);
    QTemporaryDir dir;
    for (const QString& file : files) {
        // "1000:3,2" splits into the time "1000" and the sets "3,2".
        const QStringList parts = file.split(QLatin1Char(':'));
        QStringList lines{HeaderLine(Taro)};
        for (const QString& set : parts.at(1).split(QLatin1Char(','))) {
            // Only the first character is the level, so levels here are a single digit.
            lines << LevelStartLine(set.left(1).toInt(), QStringLiteral("10:00:00"));
            // A set ending in "-" gets a level start but no answer line.
            if (!set.endsWith(QLatin1Char('-')))
                lines << CorrectAnswerLine(QStringLiteral("8 ÷ 4 = "), QStringLiteral("2"), 5, 5);
        }
        // The file name is Taro, then month and day 0401, then the entry's time.
        WriteFileBytes(dir.filePath(Taro + QStringLiteral("_0401_") + parts.at(0) + QStringLiteral(".REC")),
                       Cp932Lines(lines));
    }
    // Read by two threads, and the whole day packed into one cell a level.
    const FileResult<ClassSummary> days = ReadFolderOnDisk(dir.path(), {.keep = Keep::Days, .threads = 2});
    QVERIFY(days);
    QCOMPARE(days->pupils.size(), 1);
    const PupilSummary& pupil = days->pupils.first();
    // An empty range stands for all days.
    QCOMPARE(LastLevelPlayed(pupil, {}), std::optional<int>(last));
    QCOMPARE(LevelsOf(pupil, {}).lastLevel, std::optional<int>(last));
}

// A class big enough for its problems by day to be counted in parts, one
// per processor, gives the same problems as one processor counting alone.
void TestClassSummary::classProblemsAlikeOnOneProcessorOrMany()
{
    // The processors this process may run on.
    cpu_set_t all;
    CPU_ZERO(&all);
    QVERIFY(sched_getaffinity(0, sizeof all, &all) == 0);
    // With one processor the two builds could not differ, so the test is skipped.
    if (CPU_COUNT(&all) < 2)
        QSKIP("one processor only");
    FolderShape shape;
    shape.pupilsPerClass = 30;
    shape.filesPerPupil = 60;   // 54,000 questions
    shape.days = 120;
    const QString path = dir_.filePath(QStringLiteral("big"));
    QVERIFY(WriteRecordFolder(path, shape, 1).written);
    const FolderFiles files = FilesOf(path);
    // Built uses a single builder here, so any counting spread over processors happens inside the
    // builder and Finish.
    const ClassSummary many = Built(files, Keep::Days, 1, 0);
    // More than one day of problems, so there is something to count in parts.
    QVERIFY(many.problems.size() > 1);

    cpu_set_t one;
    CPU_ZERO(&one);
    // Picks the lowest-numbered processor allowed.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    // Pins the process to that one processor for the second build.
    QVERIFY(sched_setaffinity(0, sizeof one, &one) == 0);
    const ClassSummary alone = Built(files, Keep::Days, 1, 0);
    // Restored before comparing, so the process keeps all its processors for the tests after this
    // one even if Alike fails.
    QVERIFY(sched_setaffinity(0, sizeof all, &all) == 0);
    QVERIFY(Alike(many, alone));
}

void TestClassSummary::fileCountsWholeOrNotAtAll_data()
{
    QTest::addColumn<int>("answers");
    // -1 leaves the file wholly CP932.
    QTest::addColumn<int>("badAnswer");   // one with a byte no CP932 character has; -1 for none
    QTest::newRow("short") << 100 << -1;
    QTest::newRow("short, bad at the end") << 100 << 99;
    QTest::newRow("long") << 6000 << -1;
    QTest::newRow("long, bad near the start") << 6000 << 3;
    QTest::newRow("long, bad near the end") << 6000 << 5990;
}

// A file is counted whole or, when any byte of it is no CP932, not at all,
// however long it is.
void TestClassSummary::fileCountsWholeOrNotAtAll()
{
    QFETCH(int, answers);
    QFETCH(int, badAnswer);
    // One pupil, one set of level 2, then answers numbered from 0.
    QStringList lines{HeaderLine(QStringLiteral("まり")), LevelStartLine(2, QStringLiteral("10:00:00"))};
    for (int i = 0; i < answers; ++i) {
        // Problem i ÷ 1, whose right answer is i.
        const QString problem = QString::number(i) + ProblemDivideSign + QString::number(1) + ProblemLineEnd
            + ProblemTextBlank;
        lines << CorrectAnswerLine(problem, QString::number(i), i, 1);
    }
    QByteArray bytes = Cp932Lines(lines);
    if (badAnswer >= 0) {
        // The space after the number matters: for answer 3 it keeps the search from stopping at 30
        // or 300.
        const qsizetype line = bytes.indexOf("\n'" + QByteArray::number(badAnswer) + ' ');
        QVERIFY(line > 0);
        // Puts 0x80 just after the next "','", inside that answer's line.
        bytes.insert(bytes.indexOf("','", line) + 3, '\x80');
    }
    SummaryBuilder builder(Keep::Days);
    // AddFile must take the file only when it holds no bad byte.
    QCOMPARE(builder.AddFile(bytes, QDate(2005, 6, 1)), badAnswer < 0);
    const ClassSummary summary = std::move(builder).Finish();
    // A bad byte anywhere, even after 5990 good answers, leaves no file read and no pupil, so no
    // part of the file is counted.
    QCOMPARE(summary.filesRead, badAnswer < 0 ? 1 : 0);
    QCOMPARE(summary.pupils.size(), badAnswer < 0 ? 1 : 0);
    if (badAnswer < 0)
        QCOMPARE(FiguresOf(summary.pupils.front()).first, answers);
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestClassSummary)
namespace {

// A record file of one pupil just within the size the summary reads: set
// after set of wrong and right answers, as a pupil's year would hold many
// times over.
QByteArray Cp932Line(const QString& line)
{
    // Encodes the line as CP932 and ends it with CR LF.
    QByteArray encoded;
    EncodeCp932(line, encoded);
    return encoded + "\r\n";
}

// Adds whole blocks, each a level start, ten questions answered first wrongly and then rightly,
// and a return to the menu, until one more block would pass MaxRecordFileBytes.
QByteArray BigRecordFile()
{
    QByteArray out = Cp932Line(HeaderLine(QStringLiteral("たろう")));
    for (int set = 0;; ++set) {
        // Levels cycle from FirstLevel through every level, set by set.
        QByteArray block = Cp932Line(LevelStartLine(FirstLevel + set % LevelCount, QStringLiteral("10:25:33")));
        for (int q = 0; q < 10; ++q) {
            // The dividend is 7 times q + 2, so q = 0 asks 14 ÷ 7 and its right answer is 2.
            const QString problem = QStringLiteral("%1 ÷ 7 = ").arg(7 * (q + 2));
            block += Cp932Line(WrongAnswerLine(problem, QStringLiteral("1"), q * 20, q % 5));
            block += Cp932Line(CorrectAnswerLine(problem, QString::number(q + 2), q * 20 + 9, q % 7 + 1));
        }
        block += Cp932Line(MenuReturnLine(QStringLiteral("10:31:02")));
        // Checked before appending, so the file never passes the limit and ends on a whole block.
        if (out.size() + block.size() > MaxRecordFileBytes)
            return out;
        out += block;
    }
}

} // namespace

void TestClassSummary::folderOfLinksToOneBigFileStaysBounded_data()
{
    // Each row is the number of hard links and the keep mode.
    QTest::addColumn<int>("links");
    QTest::addColumn<int>("keep");
    QTest::newRow("400 links, days") << 400 << int(Keep::Days);
    QTest::newRow("400 links, levels") << 400 << int(Keep::Levels);
}

// Hard links make a folder far bigger to read than the disk it takes. The
// reader that kept every question needed over 900 MB for 400 links of a
// 4 MiB file; the summary counts it within a small bound, or refuses it
// with its reason, and never dies.
void TestClassSummary::folderOfLinksToOneBigFileStaysBounded()
{
    // Under the address sanitizer the address space cannot be limited, so the test cannot run.
    if (AddressSanitized)
        QSKIP("the address space cannot be limited under the address sanitizer");
    QFETCH(int, links);
    QFETCH(int, keep);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("big.bin"));
    const QByteArray big = BigRecordFile();
    // Over half the limit, so 400 links come to over 200 times the largest file the summary reads.
    QVERIFY(big.size() > MaxRecordFileBytes / 2 && big.size() <= MaxRecordFileBytes);
    WriteFileBytes(first, big);
    // The folder holds only the links; the first file is written outside it.
    const QString folder = dir.filePath(QStringLiteral("KIROKU"));
    QVERIFY(QDir().mkpath(folder));
    constexpr int MinutesPerDay = 24 * 60;
    for (int i = 0; i < links; ++i) {
        // Month 1 + (i / 1440) % 12, day 1, time from i % 1440: link 75 is named for 01:15. With
        // 400 links every name is on 1 January at a different minute.
        const QString name = RecordFileNameText(QStringLiteral("たろう"), 1 + i / MinutesPerDay % 12, 1,
                                                QStringLiteral("%1:%2:00")
                                                    .arg(i % MinutesPerDay / 60, 2, 10, QLatin1Char('0'))
                                                    .arg(i % 60, 2, 10, QLatin1Char('0')));
        // A hard link shares the file's data; the name is printed if linking fails.
        QVERIFY2(::link(QFile::encodeName(first).constData(),
                        QFile::encodeName(folder + QLatin1Char('/') + name).constData()) == 0,
                 qPrintable(name));
    }
    // The data stays on disk through the links, and only they are in the folder.
    QFile::remove(first);

    // Room for the program and its threads' buffers, far from what keeping
    // every question would take.
    constexpr qint64 Headroom = 256LL * 1024 * 1024;
    constexpr int WatchdogSeconds = 600;
    // Reads in a child process under the address limit and a watchdog. The child passes when it
    // refuses with a reason, or when it reads every link as a file of one pupil.
    const ChildEnd end = RunWithAddressLimit(Headroom, WatchdogSeconds, [&] {
        const FileResult<ClassSummary> summary = ReadFolderOnDisk(folder, {.keep = Keep(keep), .threads = 2});
        if (!summary)
            return !summary.error().reason.isEmpty();
        return summary->filesRead == links && summary->pupils.size() == 1;
    });
    // Describe prints how the child ended when it did not pass.
    QVERIFY2(end == ChildEnd::Passed, Describe(end));
}

void TestClassSummary::listsWhatItSkipped()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Writes the class fixture and reads it with two threads.
    QVERIFY(WriteClassFixture(dir.path()));
    const FileResult<ClassSummary> summary = ReadFolderOnDisk(dir.path(), {.keep = Keep::Days, .threads = 2});
    QVERIFY(summary);
    QStringList listed;
    for (const Skipped& skipped : summary->skipped)
        listed << QStringLiteral("%1 %2 %3").arg(skipped.file).arg(skipped.line).arg(skipped.reason);
    QCOMPARE(listed, (QStringList{QStringLiteral("じろう_0314_1030.REC 0 ") + NotCp932,
                                  QStringLiteral("たろう_0314_1025.REC 13 ") + UnknownLine,
                                  QStringLiteral("メモ.rec 0 ") + NotARecordFileName}));
    // Each unread file and each unread line is listed once.
    QCOMPARE(summary->unreadFiles + summary->unreadLines, int(summary->skipped.size()));
}

// More damaged lines than are listed, spread over builders in any order:
// the list is the first of them all and the counts count every one.
void TestClassSummary::skippedListIsTheFirstWhateverTheThreads()
{
    constexpr int Files = 30;
    constexpr int JunkLinesPerFile = 100;
    // Every file holds the same bytes: a header line, then 100 lines of junk.
    QByteArray bytes = Cp932Line(HeaderLine(QStringLiteral("たろう")));
    for (int i = 0; i < JunkLinesPerFile; ++i)
        bytes += "junk\r\n";
    QStringList names;
    // Two digits, zero-padded, so f00 to f29 sort as text in number order.
    for (int i = 0; i < Files; ++i)
        names << QStringLiteral("f%1.REC").arg(i, 2, 10, QLatin1Char('0'));

    // Shuffles the names by seed, deals the files out to the builders in turn, and absorbs every
    // builder into the first.
    const auto build = [&](int builders, quint32 seed) {
        QStringList order = names;
        std::mt19937 random(seed);
        std::shuffle(order.begin(), order.end(), random);
        std::vector<SummaryBuilder> parts;
        for (int i = 0; i < builders; ++i)
            parts.emplace_back(Keep::Levels);
        for (qsizetype i = 0; i < order.size(); ++i)
            if (!parts[std::size_t(i) % parts.size()].AddFile(bytes, QDate(2005, 3, 14), order.at(i)))
                parts.front().CountUnreadFile(order.at(i), NotCp932);
        // a.REC is counted last but sorts before every f name, so it must head the list, showing
        // the list is ordered and not kept in the order things are counted.
        parts.front().CountUnreadFile(QStringLiteral("a.REC"), NotCp932);
        for (std::size_t i = 1; i < parts.size(); ++i)
            parts.front().Absorb(std::move(parts[i]));
        return std::move(parts.front()).Finish();
    };
    const ClassSummary one = build(1, 1);
    // Every junk line counts: 30 files of 100 lines make 3000.
    QCOMPARE(one.unreadLines, Files * JunkLinesPerFile);
    // The list stops at MostSkippedListed however many lines are skipped.
    QCOMPARE(one.skipped.size(), MostSkippedListed);
    QCOMPARE(one.skipped.front().file, QStringLiteral("a.REC"));
    QCOMPARE(one.skipped.at(1).file, QStringLiteral("f00.REC"));
    QCOMPARE(one.skipped.at(1).line, 2);
    // In the order Skipped's own comparison gives.
    QVERIFY(std::is_sorted(one.skipped.begin(), one.skipped.end()));
    // Seeds 2 through 5, each with that many builders and its own shuffle.
    for (quint32 seed = 2; seed < 6; ++seed) {
        const ClassSummary many = build(int(seed), seed);
        QCOMPARE(many.unreadLines, one.unreadLines);
        QCOMPARE(many.skipped.size(), one.skipped.size());
        for (std::size_t i = 0; i < one.skipped.size(); ++i) {
            QCOMPARE(many.skipped[i].file, one.skipped[i].file);
            QCOMPARE(many.skipped[i].line, one.skipped[i].line);
        }
    }
}

// Pairs of files that once read otherwise in one order than in the other
// (found by fuzz/fuzz_summary.cpp).
void TestClassSummary::twoFilesAlikeInEitherOrder_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<int>("firstYear");
    QTest::addColumn<QByteArray>("firstBytes");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<int>("secondYear");
    QTest::addColumn<QByteArray>("secondBytes");
    // One name in two forms of bytes: the skipped list orders them by reason.
    QTest::newRow("one name, two reasons")
        << QStringLiteral("太郎_0229_0800.REC") << 2004 << QByteArray("\xFF\x02\n")
        << QStringLiteral("太郎_0229_0800.REC") << 2005 << QByteArray("\x01\x04\n");
}

// Reads each pair of files in one order and then in the other, for both keep modes, and requires
// the same counts, skipped list and CSV.
void TestClassSummary::twoFilesAlikeInEitherOrder()
{
    QFETCH(QString, firstName);
    QFETCH(int, firstYear);
    QFETCH(QByteArray, firstBytes);
    QFETCH(QString, secondName);
    QFETCH(int, secondYear);
    QFETCH(QByteArray, secondBytes);
    // A file's name, the year its time gives, and its bytes, read without a folder on disk.
    const RecordFileBytes first{firstName, firstYear, firstBytes};
    const RecordFileBytes second{secondName, secondYear, secondBytes};
    const auto listed = [](const ClassSummary& summary) {
        QStringList lines;
        for (const Skipped& skipped : summary.skipped)
            lines << QStringLiteral("%1 %2 %3").arg(skipped.file).arg(skipped.line).arg(skipped.reason);
        return lines;
    };
    for (const Keep keep : {Keep::Levels, Keep::Days}) {
        // The pair in the given order on the default threads is the one the reversed reads are
        // compared with.
        const ClassSummary read = SummaryOfFiles({first, second}, {.keep = keep});
        for (const int threads : {1, 2}) {
            const ClassSummary other = SummaryOfFiles({second, first}, {.keep = keep, .threads = threads});
            QVERIFY(Alike(other, read));
            // Alike leaves out the skipped list, so it is compared here as text.
            QCOMPARE(listed(other), listed(read));
            QCOMPARE(SummaryCsv(other), SummaryCsv(read));
        }
    }
}

#include "tst_classsummary.moc"
