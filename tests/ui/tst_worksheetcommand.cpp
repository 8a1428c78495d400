// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/system_platform.h"
#include "problems/worksheet.h"
#include "sheets/record_sheets.h"
#include "support/class_fixture.h"
#include "support/program_run.h"
#include "support/write_targets.h"
#include "support/files_on_disk.h"
#include "support/pdf_text.h"
#include "sheets/worksheet_pages.h"
#include "support/reference_records.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace portena;
using namespace portena::testing;

// Registers the problem list as a metatype so QTest::addColumn and QFETCH can carry each row's
// expected problems.
Q_DECLARE_METATYPE(QList<SheetProblem>)

namespace {

// What stands where the sheet is to be written.
enum class OutputTarget {
    // The first record file of the class folder, in name order; the command must leave it byte for
    // byte as it was.
    RecordFile,
    // A .dat file in the row's own folder, holding one line written as CP932.
    BackupFile,
    // A symbolic link at sheet.pdf pointing to the first record file.
    LinkToRecord,
    // A named pipe at sheet.pdf; it is expected to be refused as not an ordinary file.
    Fifo,
    // A null device node at sheet.pdf, which PrepareTarget only makes when the test runs as root.
    Device,
    // A folder created at the sheet path itself.
    Folder,
    // The row's folder made unwritable: by owner permissions for an ordinary user, by a read-only
    // mounted disk for root.
    UnwritableFolder,
    // A small mounted disk that already holds an older sheet and is then filled, so a new sheet
    // cannot fit.
    FullDisk,
    // A .REC name that does not exist yet, inside the class folder, with that folder also named on
    // the command line.
    NewRecordInRecordFolder,
    // sheet.pdf in an empty folder of its own.
    Fresh,
    // An older sheet.pdf set to mode 0640 (owner read and write, group read); the rewrite must
    // keep that mode.
    ExistingPdf,
    // A new PDF inside the class folder while that folder is also given as the record folder; this
    // is written, not refused.
    BesideRecords,
};

} // namespace

// Lets the enum travel through QTest data columns in the refusal and written-whole tests.
Q_DECLARE_METATYPE(OutputTarget)

namespace {

// The built program under test, its path fixed at build time through PORTENA_PROGRAM.
const QString Program = QStringLiteral(PORTENA_PROGRAM);
const QString Worksheet = QStringLiteral("--worksheet");
const QString Output = QStringLiteral("--output");
const QString Seed = QStringLiteral("--seed");
// Pages are told apart by this title: a page whose text contains it counts as an answer page.
const QString AnswerTitleText = QStringLiteral("こたえ");
// The label printed before the seed on the first page; seedFromTheClockIsPrinted reads the digits
// after it.
const QString NumberLabel = QStringLiteral("プリント番号");
// Exit status for a refused command line; the refusals test expects it on every row, including
// those whose pupil or folder is what fails.
constexpr int UsageStatus = 2;
// Exit status when the sheet cannot be written to the path given with --output.
constexpr int OutputStatus = 1;
// A folder where a developer may keep the pages drawn as PNG to look at.
const char* const PagesVariable = "PORTENA_WORKSHEET_PAGES";

// Builds an answer as the expected text on the answer page: the quotient alone when the remainder
// is 0, otherwise quotient, the remainder word and remainder, so quotient 3 with remainder 2 gives
// "3 あまり 2".
QString AnswerOf(const Problem& problem)
{
    const QString quotient = QString::number(problem.Quotient);
    return problem.Remainder == 0 ? quotient : quotient + QStringLiteral(" あまり ") + QString::number(problem.Remainder);
}

// Counts the non-overlapping matches of the expression in the text by stepping the global match
// iterator to its end.
int Matches(const QRegularExpression& expression, const QString& text)
{
    int matches = 0;
    for (QRegularExpressionMatchIterator match = expression.globalMatch(text); match.hasNext(); match.next())
        ++matches;
    return matches;
}

// Expected page count: problem pages plus answer pages, each rounded up; with twenty problems and
// fifty answers a page, 21 problems give 2 + 1 = 3 pages.
int PagesFor(qsizetype problems, SheetLayout layout)
{
    // Integer ceiling division: (21 + 20 - 1) / 20 = 2, so a partly filled last page still counts.
    const auto pagesOf = [problems](qsizetype perPage) { return int((problems + perPage - 1) / perPage); };
    return pagesOf(ProblemsPerPage(layout)) + pagesOf(AnswersPerPage);
}

// Runs make with a fresh generator seeded by seed, so the expected problems start from the state
// the same --seed value gives; two calls with one seed draw the same values.
template <class Make>
auto Seeded(quint32 seed, const Make& make)
{
    MersenneRandom random;
    random.Seed(seed);
    return make(random);
}

// What the command says on standard error beside the sheet.
QString NoticeLine(const PracticeSheet& sheet)
{
    // Compared whole against the program's standard error: nothing when the sheet has no notice,
    // otherwise the notice and exactly one line end.
    return sheet.notice.isEmpty() ? QString() : sheet.notice + QLatin1Char('\n');
}

} // namespace

// Each test starts the program as a child process without a display and reads the PDF it wrote
// through ReadPdf; the fixture and every output live in dir_.
class TestWorksheetCommand : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests; every other slot depends on the fixture it writes.
    void initTestCase();
    void writesTheSheetAndItsAnswers_data();
    void writesTheSheetAndItsAnswers();
    void pagesForTheCount_data();
    void pagesForTheCount();
    void sameSeedSameSheet();
    void seedFromTheClockIsPrinted();
    void refusals_data();
    void refusals();
    void unwritableOutput_data();
    void unwritableOutput();
    void outputTargetsAreRefused_data();
    void outputTargetsAreRefused();
    void outputIsWrittenWhole_data();
    void outputIsWrittenWhole();
    void helpTellsTheWorksheet();
    void layoutChosenOrByLevel_data();
    void layoutChosenOrByLevel();

private:
    // The class record fixture, written once in initTestCase and shared read-only by every test.
    QString Folder() const { return dir_.filePath(QStringLiteral("class")); }
    // Outputs go to the top of the temporary folder under names unique to each row, so no test
    // reads a sheet another test wrote.
    QString OutputPath(const QString& name) const { return dir_.filePath(name + QStringLiteral(".pdf")); }
    // The target of the row, set up in a folder of its own; empty when the
    // row cannot be run here. folderArgument is set when the row names the
    // record folder on the command line.
    QString PrepareTarget(OutputTarget target, bool& folderArgument);
    // Returns an empty string when the class folder holds no .REC file, and PrepareTarget passes
    // that on.
    QString FirstRecordFile() const;

    // Removed with all its contents when the test object is destroyed, together with every sheet
    // written into it.
    QTemporaryDir dir_;
    // Holds the mounted disk of the UnwritableFolder or FullDisk row; it is reset after each such
    // row so the next row starts without one.
    std::unique_ptr<TinyDisk> disk_;
};

// Fails the whole case up front when the fixture cannot be written or when pdfinfo or pdftotext is
// not on the path.
void TestWorksheetCommand::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(WriteClassFixture(Folder()));
    for (const char* tool : {"pdfinfo", "pdftotext"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), "poppler-utils is needed");
}

// One row per level, four pupil rows and two class rows; every row's expected problems are drawn
// from seed 11, the same seed passed to the program.
void TestWorksheetCommand::writesTheSheetAndItsAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<SheetProblem>>("expected");
    QTest::addColumn<QString>("pupil");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("about");   // the heading: what the problems are

    const quint32 seed = 11;
    const QString seedText = QString::number(seed);
    for (int level = FirstLevel; level <= LastLevel; ++level) {
        QTest::addRow("level %d", level)
            << QStringList{QStringLiteral("--level"), QString::number(level), Seed, seedText}
            << Seeded(seed, [level](RandomSource& random) { return LevelSheet(level, DefaultSheetProblems, random); })
            << QString() << QString() << LevelsText({level});
    }

    // Dereferences the optional results directly, so both readings of the fixture must succeed for
    // the rows to be built.
    const RecordSets records = *ReadReferenceOnDisk(Folder());
    const ClassSummary summary = *ReadFolderOnDisk(Folder(), ReadOptions{.keep = Keep::Days});
    // A pupil row: its tag, its extra arguments, the date range those arguments stand for, and an
    // optional level that replaces the pupil's last level.
    struct PupilRow {
        const char* name;
        QStringList arguments;
        DateRange range;
        std::optional<int> level;
    };
    // The --from row writes its date with slashes and no leading zeros, while the --to row uses
    // hyphens; both forms are expected to be accepted.
    const QList<PupilRow> pupilRows{
        {"pupil", {}, {}, {}},
        {"pupil up to the 14th", {QStringLiteral("--to"), QStringLiteral("2005-03-14")}, {{}, QDate(2005, 3, 14)}, {}},
        {"pupil from 2005/3/15", {QStringLiteral("--from"), QStringLiteral("2005/3/15")}, {QDate(2005, 3, 15), {}}, {}},
        {"pupil at another level", {QStringLiteral("--level"), QStringLiteral("6")}, {}, 6},
    };
    for (const PupilRow& row : pupilRows) {
        // Builds the pupil's input from the reference records over the row's range, as the program
        // should from the folder; an empty result fails the data slot.
        std::optional<PupilSheetInput> input = reference::PupilSheetInputOf(records, Taro, row.range);
        QVERIFY(input);
        // Mirrors --level 6: the sheet is drawn as if the pupil had last played level 6.
        if (row.level)
            input->lastLevel = *row.level;
        // The full worksheet is drawn only for its notice and heading; the expected problems come
        // from a separate draw on the same seed.
        const PracticeSheet expectedSheet = Seeded(
            seed, [&](RandomSource& random) { return PupilWorksheet(Taro, *input, DefaultSheetProblems, random); });
        QTest::newRow(row.name) << (QStringList{QStringLiteral("--pupil"), Taro, Seed, seedText, Folder()} + row.arguments)
                                << Seeded(seed, [&](RandomSource& random) {
                                       return PupilSheet(*input, DefaultSheetProblems, random);
                                   })
                                << Taro << NoticeLine(expectedSheet) << expectedSheet.heading.about;
    }

    // Weak divisors of the whole class at level 1; the row is only meaningful when there are some,
    // hence the check.
    const QList<int> divisors = ClassWeakDivisors(summary, 1, {});
    QVERIFY(!divisors.isEmpty());
    QTest::newRow("class") << QStringList{QStringLiteral("--level"), QStringLiteral("1"), Seed, seedText, Folder()}
                           << Seeded(seed, [&](RandomSource& random) {
                                  return ClassSheet(divisors, 1, DefaultSheetProblems, random);
                              })
                           << QString() << QString()
                           << Seeded(seed, [&](RandomSource& random) {
                                  return ClassWorksheet(divisors, 1, DefaultSheetProblems, random);
                              }).heading.about;
    // The class never played level 6: its own problems, and why on
    // standard error.
    QTest::newRow("class without weak divisors")
        << QStringList{QStringLiteral("--level"), QStringLiteral("6"), Seed, seedText, Folder()}
        << Seeded(seed, [&](RandomSource& random) { return ClassSheet({}, 6, DefaultSheetProblems, random); })
        << QString() << ClassHasNoWeakDivisors.arg(6) + QLatin1Char('\n') << LevelPracticeAbout.arg(LevelsText({6}));
}

// Checks the exit status, empty standard output and the exact notice, then that the PDF holds
// every numbered problem and, on the answer page, each problem with its answer.
void TestWorksheetCommand::writesTheSheetAndItsAnswers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<SheetProblem>, expected);
    QFETCH(QString, pupil);
    QFETCH(QString, notice);
    QFETCH(QString, about);
    // The output name comes from the row tag with each run of other characters turned into one
    // hyphen, so "pupil up to the 14th" becomes "pupil-up-to-the-14th.pdf".
    const QString path = OutputPath(
        QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-")));
    const ProgramRun run = RunWithoutDisplay(Program, QStringList{Worksheet, Output, path} + arguments);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(QString::fromUtf8(run.err), notice);

    const PdfFacts pdf = ReadPdf(path);
    // The layout the sheet's levels want: 筆算 from level 3 on.
    const SheetLayout layout = DefaultLayout(LevelsOf(expected));
    QCOMPARE(pdf.pages, PagesFor(expected.size(), layout));
    // The page size text reported for the PDF must end with "(A4)"; it is printed when the check
    // fails.
    QVERIFY2(pdf.pageSize.endsWith(QStringLiteral("(A4)")), qPrintable(pdf.pageSize));
    QCOMPARE(pdf.texts.size(), pdf.pages);
    // Same rounding as PagesFor: the first pages are problem pages and the last is the answer
    // page.
    const qsizetype problemPages = (expected.size() + ProblemsPerPage(layout) - 1) / ProblemsPerPage(layout);
    // Problem pages are joined with a form feed, so a search cannot match text running across two
    // pages.
    const QString problems = pdf.texts.mid(0, problemPages).join(QLatin1Char('\f'));
    // All answers are looked for on the last page alone, which holds only while the count fits on
    // one answer page.
    const QString& answers = pdf.texts.last();
    QVERIFY(problems.contains(WorksheetTitle));
    QVERIFY(!problems.contains(AnswerTitleText));
    QVERIFY(answers.contains(AnswerTitleText));
    // The levels the problems come from, as the sheet's own heading names
    // them, "のれんしゅう" where weak divisors were asked for and none drawn.
    const QString heading = QString(about).replace(u'\u3000', u' ');
    QVERIFY2(QString(problems).replace(u'\u3000', u' ').contains(heading), qPrintable(heading));
    // A notice together with problems of a single level marks the case where weak divisors were
    // asked for and none were drawn.
    if (!notice.isEmpty() && LevelsOf(expected).size() == 1)
        QVERIFY2(heading.contains(QStringLiteral(" のれんしゅう")), qPrintable(heading));
    if (!pupil.isEmpty()) {
        QVERIFY(problems.contains(pupil));
        QVERIFY(answers.contains(pupil));
    }
    // Each problem with its number, beside the one before it in its column:
    // the first column holds the first half of the page.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Problem& problem = expected.at(i).problem;
        // Problems are numbered from 1, as "(1) ", in the order the generator drew them.
        const QString number = QStringLiteral("(%1) ").arg(i + 1);
        QVERIFY2(problems.contains(number + problem.Line), qPrintable(number + problem.Line));
        const QString answer = number + problem.Line + QLatin1Char(' ') + AnswerOf(problem);
        QVERIFY2(answers.contains(answer), qPrintable(answer));
        // The problem pages must never show a problem line followed by its answer.
        QVERIFY2(!problems.contains(problem.Line + QLatin1Char(' ') + AnswerOf(problem)), "no answer on the sheet");
    }

    // Optional: when the variable names a folder, the pages are also drawn as 60 dpi PNGs there;
    // the exit status of pdftoppm is ignored.
    if (const QByteArray folder = qgetenv(PagesVariable); !folder.isEmpty()) {
        // pdftoppm adds the page number and .png to this prefix, so each sheet's pages keep the
        // PDF's base name.
        const QString prefix = QDir(QString::fromLocal8Bit(folder)).filePath(QFileInfo(path).completeBaseName());
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), path, prefix});
    }
}

// Worked counts: 51 problems take 3 problem pages and 2 answer pages, 5 in all; 100 take 5 and 2,
// 7 in all; 1 takes one of each.
void TestWorksheetCommand::pagesForTheCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    // Twenty problems a page, fifty answers a page.
    QTest::newRow("1") << 1 << 2;
    QTest::newRow("20") << 20 << 2;
    QTest::newRow("21") << 21 << 3;
    QTest::newRow("51") << 51 << 5;
    QTest::newRow("100") << 100 << 7;
}

void TestWorksheetCommand::pagesForTheCount()
{
    QFETCH(int, count);
    QFETCH(int, pages);
    const QString path = OutputPath(QStringLiteral("count-%1").arg(count));
    const ProgramRun run = RunWithoutDisplay(
        Program, {Worksheet, QStringLiteral("--level"), QStringLiteral("1"), QStringLiteral("--count"),
                  QString::number(count), Output, path});
    QCOMPARE(run.status, 0);
    const PdfFacts pdf = ReadPdf(path);
    QCOMPARE(pdf.pages, pages);
    // Every problem and every answer once; level 1 has room for repeats.
    const QRegularExpression problemLine(QStringLiteral("\\(\\d+\\) \\d+ ÷ \\d+ =(?! \\d)"));
    const QRegularExpression answerLine(QStringLiteral("\\(\\d+\\) \\d+ ÷ \\d+ = \\d+"));
    int problems = 0;
    int answers = 0;
    // Each page is counted as answers or problems by whether it carries the answer title.
    for (const QString& text : pdf.texts) {
        if (text.contains(AnswerTitleText))
            answers += Matches(answerLine, text);
        else
            problems += Matches(problemLine, text);
    }
    // Every numbered problem and every answer appears exactly once, so both totals equal the count
    // asked for.
    QCOMPARE(problems, count);
    QCOMPARE(answers, count);
}

// The same seed twice must give identical page texts, and the next seed a different sheet.
void TestWorksheetCommand::sameSeedSameSheet()
{
    const auto textOf = [this](const QString& name, const QString& seed) {
        const QString path = OutputPath(name);
        const ProgramRun run = RunWithoutDisplay(
            Program, {Worksheet, QStringLiteral("--pupil"), Taro, Seed, seed, Output, path, Folder()});
        // A failed run yields an empty list, so the first check stops a comparison of two empty
        // lists from passing.
        return run.status == 0 ? ReadPdf(path).texts : QStringList{};
    };
    const QStringList first = textOf(QStringLiteral("seed-a"), QStringLiteral("4242"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(textOf(QStringLiteral("seed-b"), QStringLiteral("4242")), first);
    QVERIFY(textOf(QStringLiteral("seed-c"), QStringLiteral("4243")) != first);
}

// Without --seed, the first page must print a seed, and running again with that seed must rebuild
// the same pages.
void TestWorksheetCommand::seedFromTheClockIsPrinted()
{
    const QString path = OutputPath(QStringLiteral("clock"));
    const ProgramRun run = RunWithoutDisplay(Program, {Worksheet, QStringLiteral("--level"), QStringLiteral("5"), Output, path});
    QCOMPARE(run.status, 0);
    const PdfFacts pdf = ReadPdf(path);
    const QRegularExpression number(NumberLabel + QStringLiteral(" (\\d+)"));
    const QString seed = number.match(pdf.texts.first()).captured(1);
    QVERIFY2(!seed.isEmpty(), qPrintable(pdf.texts.first()));
    // The printed number makes the same sheet again.
    const QString again = OutputPath(QStringLiteral("clock-again"));
    QCOMPARE(RunWithoutDisplay(Program, {Worksheet, QStringLiteral("--level"), QStringLiteral("5"), Seed, seed, Output, again})
                 .status,
             0);
    QCOMPARE(ReadPdf(again).texts, pdf.texts);
}

// Every row must be refused with UsageStatus; usage says whether a line pointing to the help
// follows the error.
void TestWorksheetCommand::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("usage");   // the help follows the line
    const QString folder = Folder();
    const QString out = OutputPath(QStringLiteral("refused"));
    // A valid command on its own; rows built with this helper become invalid only through what
    // they append.
    const QStringList level{Worksheet, QStringLiteral("--level"), QStringLiteral("3"), Output, out};
    const auto with = [&](const QStringList& more) { return level + more; };
    QTest::newRow("missing value") << QStringList{Worksheet, Output, out, QStringLiteral("--level")} << true;
    QTest::newRow("missing output value") << QStringList{Worksheet, QStringLiteral("--level"), QStringLiteral("3"), Output}
                                          << true;
    QTest::newRow("unknown option") << with({QStringLiteral("--colour")}) << true;
    QTest::newRow("extra argument") << with({folder, folder}) << true;
    QTest::newRow("level 0") << QStringList{Worksheet, QStringLiteral("--level"), QStringLiteral("0"), Output, out} << true;
    QTest::newRow("level 9") << QStringList{Worksheet, QStringLiteral("--level"), QStringLiteral("9"), Output, out} << true;
    QTest::newRow("level three") << QStringList{Worksheet, QStringLiteral("--level"), QStringLiteral("three"), Output, out}
                                 << true;
    QTest::newRow("count 0") << with({QStringLiteral("--count"), QStringLiteral("0")}) << true;
    QTest::newRow("count 101") << with({QStringLiteral("--count"), QStringLiteral("101")}) << true;
    QTest::newRow("count empty") << with({QStringLiteral("--count"), QString()}) << true;
    QTest::newRow("seed -1") << with({Seed, QStringLiteral("-1")}) << true;
    // 4294967296 is 2^32, one past the largest 32-bit unsigned seed, so it must be refused.
    QTest::newRow("seed too large") << with({Seed, QStringLiteral("4294967296")}) << true;
    QTest::newRow("month 13") << with({QStringLiteral("--from"), QStringLiteral("2005-13-01"), folder}) << true;
    QTest::newRow("date with more") << with({QStringLiteral("--to"), QStringLiteral("2005-03-14T10"), folder}) << true;
    QTest::newRow("date in words") << with({QStringLiteral("--to"), QStringLiteral("yesterday"), folder}) << true;
    QTest::newRow("from after to") << with({QStringLiteral("--from"), QStringLiteral("2005-03-16"), QStringLiteral("--to"),
                                            QStringLiteral("2005-03-14"), folder})
                                   << true;
    // Dates filter records, so giving them with no record folder is refused.
    QTest::newRow("dates without records") << with({QStringLiteral("--from"), QStringLiteral("2005-03-14")}) << true;
    QTest::newRow("no output") << QStringList{Worksheet, QStringLiteral("--level"), QStringLiteral("3")} << true;
    QTest::newRow("empty output") << QStringList{Worksheet, QStringLiteral("--level"), QStringLiteral("3"), Output, QString()}
                                  << true;
    QTest::newRow("neither level nor pupil") << QStringList{Worksheet, Output, out} << true;
    QTest::newRow("empty pupil") << QStringList{Worksheet, QStringLiteral("--pupil"), QString(), Output, out, folder} << true;
    QTest::newRow("with --summary") << with({QStringLiteral("--summary")}) << true;
    QTest::newRow("layout unknown") << with({QStringLiteral("--layout"), QStringLiteral("wide")}) << true;
    QTest::newRow("layout in Japanese") << with({QStringLiteral("--layout"), QStringLiteral("筆算")}) << true;
    QTest::newRow("layout without --worksheet")
        << QStringList{QStringLiteral("--summary"), QStringLiteral("--layout"), QStringLiteral("normal"), folder} << true;
    QTest::newRow("level without --worksheet") << QStringList{QStringLiteral("--level"), QStringLiteral("3"), Output, out}
                                               << true;
    // From here on the arguments parse, but the pupil or the folder fails, so only the error line
    // is printed.
    QTest::newRow("pupil not found") << QStringList{Worksheet, QStringLiteral("--pupil"), QStringLiteral("じろう"), Output,
                                                    out, folder}
                                     << false;
    QTest::newRow("pupil without records in the range")
        << QStringList{Worksheet, QStringLiteral("--pupil"), Taro, QStringLiteral("--to"), QStringLiteral("2005-03-01"),
                       Output, out, folder}
        << false;
    QTest::newRow("unreadable folder") << QStringList{Worksheet, QStringLiteral("--pupil"), Taro, Output, out,
                                                      dir_.filePath(QStringLiteral("missing"))}
                                       << false;
}

// Besides the status, a refusal prints nothing on standard output and leaves no file at the
// "refused" path that the rows share.
void TestWorksheetCommand::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, usage);
    const ProgramRun run = RunWithoutDisplay(Program, arguments);
    QCOMPARE(run.status, UsageStatus);
    QCOMPARE(run.out, QByteArray());
    QVERIFY(!QFile::exists(OutputPath(QStringLiteral("refused"))));
    const QString message = QString::fromUtf8(run.err);
    // The first line of standard error is the error itself.
    const QString firstLine = message.section(QLatin1Char('\n'), 0, 0);
    // Said in Japanese: the line holds more than ASCII.
    QVERIFY2(std::any_of(firstLine.cbegin(), firstLine.cend(), [](QChar c) { return c.unicode() > 0x7F; }),
             qPrintable(message));
    if (usage) {
        // The error, then one line to the help: the error never scrolls away.
        QCOMPARE(message.count(QLatin1Char('\n')), 2);
        QVERIFY2(message.section(QLatin1Char('\n'), 1, 1).contains(QStringLiteral("--help")), qPrintable(message));
    } else
        QCOMPARE(message.count(QLatin1Char('\n')), 1);
}

// An output whose parent folder does not exist, and an output that is a folder.
void TestWorksheetCommand::unwritableOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("missing folder") << dir_.filePath(QStringLiteral("missing/sheet.pdf"));
    QTest::newRow("a folder") << dir_.path();
}

// The program must fail with OutputStatus and one line naming the path.
void TestWorksheetCommand::unwritableOutput()
{
    QFETCH(QString, output);
    const ProgramRun run = RunWithoutDisplay(Program, {Worksheet, QStringLiteral("--level"), QStringLiteral("2"), Output, output});
    QCOMPARE(run.status, OutputStatus);
    const QString message = QString::fromUtf8(run.err);
    QCOMPARE(message.count(QLatin1Char('\n')), 1);
    QVERIFY2(message.contains(output) && message.contains(QStringLiteral("書き出せません")), qPrintable(message));
}

QString TestWorksheetCommand::FirstRecordFile() const
{
    const QStringList records = QDir(Folder()).entryList({QStringLiteral("*.REC")}, QDir::Files, QDir::Name);
    return records.isEmpty() ? QString() : QDir(Folder()).filePath(records.first());
}

// Each row gets a folder under targets named by its data tag, with sheet.pdf as the default path;
// an empty return means the target could not be made here.
QString TestWorksheetCommand::PrepareTarget(OutputTarget target, bool& folderArgument)
{
    const QString folder = dir_.filePath(QStringLiteral("targets/") + QString::fromLatin1(QTest::currentDataTag()));
    QDir().mkpath(folder);
    const QString sheet = QDir(folder).filePath(QStringLiteral("sheet.pdf"));
    folderArgument = false;
    switch (target) {
    case OutputTarget::RecordFile:
        // Points into the class folder itself, not the row's folder.
        return FirstRecordFile();
    case OutputTarget::BackupFile: {
        const QString backup = QDir(folder).filePath(QStringLiteral("たろう.dat"));
        WriteFileBytes(backup, Cp932Lines({QStringLiteral("ポルテナ 'たろう'")}));
        return backup;
    }
    case OutputTarget::LinkToRecord:
        return QFile::link(FirstRecordFile(), sheet) ? sheet : QString();
    case OutputTarget::Fifo:
        return MakeFifo(sheet) ? sheet : QString();
    case OutputTarget::Device:
        return IsRoot() && MakeNullDevice(sheet) ? sheet : QString();
    case OutputTarget::Folder:
        return QDir().mkpath(sheet) ? sheet : QString();
    case OutputTarget::UnwritableFolder:
        if (IsRoot()) {
            // Root writes past permissions; a read-only disk stops it.
            disk_ = std::make_unique<TinyDisk>(folder, TinyDisk::Mode::ReadOnly);
            return disk_->Mounted() ? sheet : QString();
        }
        // The row's folder set to owner read and search only, so no file can be created in it.
        return QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner) ? sheet : QString();
    case OutputTarget::FullDisk:
        disk_ = std::make_unique<TinyDisk>(folder, TinyDisk::Mode::Writable);
        if (!disk_->Mounted())
            return {};
        // An older sheet is written before the disk is filled, so the refused write targets an
        // existing file that must be left unchanged.
        WriteFileBytes(sheet, QByteArrayLiteral("%PDF- an older sheet"));
        return disk_->Fill() ? sheet : QString();
    case OutputTarget::NewRecordInRecordFolder:
        folderArgument = true;
        return QDir(Folder()).filePath(QStringLiteral("new_0314_1025.REC"));
    case OutputTarget::Fresh:
        return sheet;
    case OutputTarget::ExistingPdf:
        WriteFileBytes(sheet, QByteArrayLiteral("%PDF- an older sheet"));
        // An empty return if the mode cannot be set, which fails the written-whole row.
        return QFile::setPermissions(sheet, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) ? sheet : QString();
    case OutputTarget::BesideRecords:
        folderArgument = true;
        return QDir(Folder()).filePath(QStringLiteral("クラスのプリント.pdf"));
    }
    // Only reached for a value outside the enum.
    return {};
}

void TestWorksheetCommand::outputTargetsAreRefused_data()
{
    QTest::addColumn<OutputTarget>("target");
    QTest::addColumn<QString>("reason");
    const QString kept = QStringLiteral("記録ファイルかバックアップファイルの名前");
    const QString notAFile = QStringLiteral("ふつうのファイルでない");
    QTest::newRow("record file") << OutputTarget::RecordFile << kept;
    QTest::newRow("backup file") << OutputTarget::BackupFile << kept;
    QTest::newRow("link to a record file") << OutputTarget::LinkToRecord << QStringLiteral("シンボリックリンク");
    QTest::newRow("fifo") << OutputTarget::Fifo << notAFile;
    QTest::newRow("character device") << OutputTarget::Device << notAFile;
    QTest::newRow("folder") << OutputTarget::Folder << QStringLiteral("フォルダです");
    // Root writes past permissions, so for root the expected reason is the read-only disk rather
    // than a permission error.
    QTest::newRow("unwritable folder") << OutputTarget::UnwritableFolder
                                       << (IsRoot() ? QStringLiteral("書きこみが禁止されています")
                                                    : QStringLiteral("使う権限がありません"));
    QTest::newRow("full disk") << OutputTarget::FullDisk << QStringLiteral("ディスクがいっぱいです");
    QTest::newRow("new record in the record folder") << OutputTarget::NewRecordInRecordFolder
                                                     << QStringLiteral("記録フォルダとバックアップフォルダには");
}

// Records the target's state and its folder's names before the run, then requires both unchanged
// after the refusal.
void TestWorksheetCommand::outputTargetsAreRefused()
{
    QFETCH(OutputTarget, target);
    QFETCH(QString, reason);
    bool folderArgument = false;
    const QString path = PrepareTarget(target, folderArgument);
    if (path.isEmpty()) {
        // The disk is released before QSKIP, which returns from the test at once.
        disk_.reset();
        QSKIP("needs root (a device node, a disk mounted for the test)");
    }
    const QString folder = QFileInfo(path).absolutePath();
    const QString before = PathState(path);
    const QStringList names = FolderNames(folder);
    QStringList arguments{Worksheet, QStringLiteral("--level"), QStringLiteral("2"), Seed, QStringLiteral("7"), Output, path};
    // Names the class folder as the record folder, so the program knows the target lies inside it.
    if (folderArgument)
        arguments << Folder();

    const ProgramRun run = RunWithoutDisplay(Program, arguments);
    const QString message = QString::fromUtf8(run.err);
    QCOMPARE(run.status, OutputStatus);
    QCOMPARE(message.count(QLatin1Char('\n')), 1);
    QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
    QCOMPARE(PathState(path), before);
    QCOMPARE(FolderNames(folder), names);
    disk_.reset();
}

void TestWorksheetCommand::outputIsWrittenWhole_data()
{
    QTest::addColumn<OutputTarget>("target");
    QTest::addColumn<uint>("mode");
    QTest::newRow("fresh path") << OutputTarget::Fresh << uint(NewFileMode());
    QTest::newRow("existing PDF, its permissions kept") << OutputTarget::ExistingPdf << 0640u;
    QTest::newRow("beside the records") << OutputTarget::BesideRecords << uint(NewFileMode());
}

// After a successful write, the sheet must be a whole PDF with the expected mode, and it must be
// the only new name in its folder.
void TestWorksheetCommand::outputIsWrittenWhole()
{
    QFETCH(OutputTarget, target);
    QFETCH(uint, mode);
    bool folderArgument = false;
    const QString path = PrepareTarget(target, folderArgument);
    QVERIFY(!path.isEmpty());
    // A sheet written into the class folder is removed on leaving, so later tests see the fixture
    // as written.
    const auto removeAfter = qScopeGuard([&] {
        if (folderArgument)
            QFile::remove(path);
    });
    QStringList names = FolderNames(QFileInfo(path).absolutePath());
    QStringList arguments{Worksheet, QStringLiteral("--level"), QStringLiteral("2"), Seed, QStringLiteral("7"), Output, path};
    if (folderArgument)
        arguments << Folder();

    const ProgramRun run = RunWithoutDisplay(Program, arguments);
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    const PdfFacts pdf = ReadPdf(path);
    // Level 2 with the default count and the normal layout, as no --layout is given.
    QCOMPARE(pdf.pages, PagesFor(DefaultSheetProblems, SheetLayout::Normal));
    QVERIFY(pdf.texts.last().contains(AnswerTitleText));
    // A PDF cut short would lack the trailing %%EOF marker.
    QVERIFY(ReadFileBytes(path).trimmed().endsWith("%%EOF"));
    QCOMPARE(ModeOf(path), mode);
    // Nothing else is left in the folder.
    if (!names.contains(QFileInfo(path).fileName()))
        names << QFileInfo(path).fileName();
    names.sort();
    QCOMPARE(FolderNames(QFileInfo(path).absolutePath()), names);
}

// The help must describe the worksheet command twice, once in each language.
void TestWorksheetCommand::helpTellsTheWorksheet()
{
    const ProgramRun run = RunWithoutDisplay(Program, {QStringLiteral("--help")});
    QCOMPARE(run.status, 0);
    const QString help = QString::fromUtf8(run.out);
    // Both halves, the Japanese and the English.
    QCOMPARE(help.count(QStringLiteral("portena --worksheet")), 2);
    QVERIFY(help.contains(QStringLiteral("練習プリント")));
    QVERIFY(help.contains(QStringLiteral("practice sheet")));
}

// With twenty problems, the normal layout fills one page and the hissan layout takes four, since
// six a page need ceil(20 / 6) = 4 pages.
void TestWorksheetCommand::layoutChosenOrByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("layout");   // empty: left to the level
    QTest::addColumn<int>("problemPages");
    // Twenty problems: one page of twenty, or four of six.
    QTest::newRow("level 1 by its level") << 1 << QString() << 1;
    QTest::newRow("level 1 as hissan") << 1 << QStringLiteral("hissan") << 4;
    QTest::newRow("level 3 by its level") << 3 << QString() << 4;
    QTest::newRow("level 4 by its level") << 4 << QString() << 4;
    QTest::newRow("level 5 by its level") << 5 << QString() << 1;
    QTest::newRow("level 8 by its level") << 8 << QString() << 4;
    QTest::newRow("level 8 as normal") << 8 << QStringLiteral("normal") << 1;
}

// The answer page is the same whatever the layout: every problem with its
// answer.
void TestWorksheetCommand::layoutChosenOrByLevel()
{
    QFETCH(int, level);
    QFETCH(QString, layout);
    QFETCH(int, problemPages);
    // A row without a layout gets a name such as "layout-3-.pdf".
    const QString path = OutputPath(QStringLiteral("layout-%1-%2").arg(level).arg(layout));
    QStringList arguments{Worksheet, QStringLiteral("--level"), QString::number(level), Seed, QStringLiteral("5"),
                          Output, path};
    if (!layout.isEmpty())
        arguments << QStringLiteral("--layout") << layout;
    const ProgramRun run = RunWithoutDisplay(Program, arguments);
    QCOMPARE(run.status, 0);
    const PdfFacts pdf = ReadPdf(path);
    // One answer page follows the problem pages whatever the layout.
    QCOMPARE(pdf.pages, problemPages + 1);
    const QList<SheetProblem> expected =
        Seeded(5, [level](RandomSource& random) { return LevelSheet(level, DefaultSheetProblems, random); });
    const QString problems = pdf.texts.mid(0, problemPages).join(QLatin1Char('\f'));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Problem& problem = expected.at(i).problem;
        const QString number = QStringLiteral("(%1) ").arg(i + 1);
        QVERIFY2(problems.contains(number + problem.Line), qPrintable(number + problem.Line));
        const QString answer = number + problem.Line + QLatin1Char(' ') + AnswerOf(problem);
        QVERIFY2(pdf.texts.last().contains(answer), qPrintable(answer));
    }
}

// No GUI application is created here; the sheets are drawn by the program in its own process.
QTEST_GUILESS_MAIN(TestWorksheetCommand)
#include "tst_worksheetcommand.moc"
