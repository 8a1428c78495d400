// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/class_summary.h"
#include "records/record_format.h"
#include "records/summary_csv.h"
#include "state/levels.h"
#include "support/class_fixture.h"
#include "support/files_on_disk.h"
#include "support/pdf_text.h"
#include "support/program_run.h"
#include "support/write_targets.h"
#include "ui/qt_translations.h"
#include "ui/summary/period_chooser.h"
#include "ui/summary/summary_print.h"
#include "ui/summary/summary_report.h"
#include "ui/summary/summary_tables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace portena;
using namespace portena::testing;

namespace {

// The program under test, whose path comes in through the PORTENA_PROGRAM macro; the strings below
// are its command-line options, put together into argument lists by each case.
const QString Program = QStringLiteral(PORTENA_PROGRAM);
const QString Report = QStringLiteral("--report");
const QString Output = QStringLiteral("--output");
const QString Pupil = QStringLiteral("--pupil");
const QString From = QStringLiteral("--from");
const QString To = QStringLiteral("--to");
// The exit statuses the refusals expect: 1 when the output path cannot or may not be written (a
// missing folder, or a record file, link, fifo or folder as the target); 2 for wrong arguments, an
// unknown pupil, an unreadable folder, or a pupil without records in the period.
constexpr int OutputStatus = 1;
constexpr int UsageStatus = 2;
// A folder where a developer may keep the pages drawn as PNG to look at.
const char* const PagesVariable = "PORTENA_REPORT_PAGES";

// Twenty UTF-16 units, as initTestCase checks, so a table either fits it whole or cuts it short;
// ReadTable accepts both.
const QString LongName = QStringLiteral("オニール・ケイトリン＝アレクサンドラ三世");
const QString Aoki = QStringLiteral("あおき");
const QString Ito = QStringLiteral("いとう");
// The first school term, in which けん (Ken) has no records.
const QString TermFirst = QStringLiteral("2025-04-01");
const QString TermLast = QStringLiteral("2025-07-31");
// The same days as TermFirst and TermLast, used to build the period line that every page of a term
// report must carry.
const DateRange Term{QDate(2025, 4, 1), QDate(2025, 7, 31)};

// Headings and expected phrases are compared with page texts in this form, with ASCII blanks and
// U+3000 ideographic blanks removed; for example "石田 ゆい" becomes "石田ゆい".
QString WithoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' ')).remove(QChar(u'\u3000'));
}

// Words of a page on one line, left to right.
QList<PdfWord> LineOf(const QList<PdfWord>& words, const PdfWord& on)
{
    QList<PdfWord> line;
    // A word belongs to the line when it is on the same page and its centre lies less than half of
    // on's height above or below on's centre: with on 10 high and centred at y 100, centres from
    // 95 to 105, both excluded.
    for (const PdfWord& word : words)
        if (word.page == on.page && std::abs(word.box.center().y() - on.box.center().y()) < on.box.height() / 2)
            line.append(word);
    // Sorting by left edge puts the words in reading order, which ReadTable relies on when it
    // matches the titles one after another.
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
    return line;
}

// A figure of the CSV: the questions and the first-try rate of a pupil at a
// level ("全体" for all).
struct CsvFigures {
    // A row missing from the CSV comes back from QHash::value as 0 questions and an empty rate, so
    // the check of at least 100 questions fails on it.
    int questions = 0;
    QString rate;
};

QHash<QString, CsvFigures> CsvOf(const QByteArray& csv)
{
    QHash<QString, CsvFigures> figures;
    // The CSV's lines end in CRLF; a final empty piece after the last line is dropped.
    const QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The first line holds the column titles and is skipped.
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(QLatin1Char(','));
        // The key is the pupil and the level joined by a tab, as "あおき\t3", the same form the tests
        // build to look figures up; column 2 is the question count and column 6 the rate.
        figures.insert(fields.at(0) + QLatin1Char('\t') + fields.at(1), {fields.at(2).toInt(), fields.at(6)});
    }
    return figures;
}

// The words of a table's rows in the columns under its titles, on the page
// whose text holds heading: row name → column → the words in it.
using PrintedTable = QHash<QString, QList<QStringList>>;

// Finds the first page whose text holds the heading, takes the line of that page's first word
// equal to the first title as the title row, and turns the titles' left edges into column bounds.
// Each name is then looked for in the first column, and every word on its line is placed in the
// column whose bounds hold it. An empty table comes back when the page or a title is not found.
PrintedTable ReadTable(const QList<PdfWord>& words, const QString& heading, const QStringList& titles,
                       const QStringList& names)
{
    const QStringList pages = PageTexts(words);
    // Pages count from 1 here; 0 means that no page holds the heading, and the loop stops at the
    // first page that does.
    int page = 0;
    for (qsizetype i = 0; i < pages.size() && page == 0; ++i)
        if (pages.at(i).contains(WithoutBlanks(heading)))
            page = int(i) + 1;
    const auto first = std::find_if(words.begin(), words.end(),
                                    [&](const PdfWord& word) { return word.page == page && word.text == titles.first(); });
    if (first == words.end())
        return {};
    // The columns' left edges: where their titles begin, a title broken over
    // two lines by its first part.
    QList<qreal> edges;
    // A title word fixes the next column's edge only if the next expected title starts with it, so
    // words that do not begin a title are passed over and a title broken over two lines is found
    // by its first line's part.
    for (const PdfWord& word : LineOf(words, *first))
        if (edges.size() < titles.size() && titles.at(edges.size()).startsWith(word.text))
            edges << word.box.left();
    // Not every title was found on the line; an empty table makes the callers' size comparisons
    // fail.
    if (edges.size() != titles.size())
        return {};
    // The sentinel gives the last column a right bound, so column c always spans edges[c] to
    // edges[c + 1].
    edges << std::numeric_limits<qreal>::max();
    // Lets a word box touching a column edge by up to half a unit still count as inside it.
    constexpr qreal Slack = 0.5;
    PrintedTable table;
    for (const QString& name : names) {
        // The name whole, or cut short with "…" at a character.
        const auto named = std::find_if(words.begin(), words.end(), [&](const PdfWord& word) {
            // The name must end before the second column begins and be longer than one character;
            // the length test keeps a lone "…" out, since chopping it leaves an empty prefix that
            // every name starts with. A cut name such as "オニール…" matches because LongName starts
            // with "オニール".
            return word.page == page && word.box.right() <= edges.at(1) + Slack && word.text.size() > 1
                && (word.text == name || (word.text.endsWith(QChar(u'\u2026')) && name.startsWith(word.text.chopped(1))));
        });
        // A name not printed is left out of the table, so the caller's count of rows falls short.
        if (named == words.end())
            continue;
        // Column 0, the names, stays empty since the loop starts at 1; a pupil's figures for
        // column c are at index c.
        QList<QStringList> columns(titles.size());
        // A word is placed only when it lies wholly inside a column's bounds; a word running
        // across two columns lands in neither, so a cell that spills over shows up as missing
        // words.
        for (const PdfWord& word : LineOf(words, *named))
            for (qsizetype column = 1; column < titles.size(); ++column)
                if (word.box.left() >= edges.at(column) - Slack && word.box.right() <= edges.at(column + 1) + Slack)
                    columns[column] << word.text;
        table.insert(name, columns);
    }
    return table;
}

} // namespace

// Runs the built program without a display as a child process and reads the PDFs it writes through
// the poppler tools, comparing them with the program's CSV and with pages printed in-process.
class TestReportCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void classReportHoldsTheCsvFigures();
    void classReportIsThePrintedPages();
    void pupilReport();
    void tellsWhatWasLeftOut();
    void pupilNamesMatch_data();
    void pupilNamesMatch();
    void refusals_data();
    void refusals();
    void outputTargetsAreRefused_data();
    void outputTargetsAreRefused();
    void helpTellsTheReport();

private:
    // Three pupils with three-digit counts at every level in June, one with
    // a name of 20 characters, one stuck at level 6; けん only in March.
    QString PaperFolder() const { return dir_.filePath(QStringLiteral("paper")); }
    // Pupils whose names differ in blanks and width.
    QString NamesFolder() const { return dir_.filePath(QStringLiteral("names")); }
    // Every report of a case goes into the shared temporary folder, named after the case.
    QString OutputPath(const QString& name) const { return dir_.filePath(name + QStringLiteral(".pdf")); }
    // The PDF written by the report, or empty.
    QString WriteReport(const QString& name, const QStringList& arguments);

    // Made once for the whole test case and filled by initTestCase; QTemporaryDir removes it with
    // everything in it when the object is destroyed.
    QTemporaryDir dir_;
};

void TestReportCommand::initTestCase()
{
    LoadQtJapanese();
    QVERIFY(dir_.isValid());
    // PdfWords, PageTexts and the PNG pages rely on these tools, so the test case stops at once
    // when one is missing.
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), "poppler-utils is needed");
    QCOMPARE(LongName.size(), 20);
    bool written = true;
    // One set per level for each pupil, on June 1 plus the level, so every level is played on its
    // own day.
    for (int level = FirstLevel; level <= LastLevel; ++level) {
        const QDate day = QDate(2025, 6, 1).addDays(level);
        // 98 of 172 at the first try: 57.0 %.
        written = written && WriteSet(PaperFolder(), LongName, day, level, 98, 74)
            && WriteSet(PaperFolder(), Aoki, day, level, 103, 0)
            // 40 of 100 at level 6, played last; 10 of 100 at level 8 before.
            && WriteSet(PaperFolder(), Ito, level == 6 ? day.addDays(LastLevel) : day, level,
                        level == 8 ? 10 : 40 + level, level == 8 ? 90 : 60 - level);
    }
    // けん's only set is in March, outside Term, so term reports find no records for that pupil
    // while reports of all days include them.
    QVERIFY(written && WriteSet(PaperFolder(), Ken, QDate(2025, 3, 10), 1, 3, 0));

    const QStringList names{QStringLiteral("石田 ゆい"), QStringLiteral("石田 ゆうと"), QStringLiteral("石井 ゆか"),
                            QStringLiteral("ﾀﾅｶ ｹﾝ"), QStringLiteral("ＡＢＥ"), QStringLiteral("やまだ　はな"),
                            QStringLiteral("やまだ はな")};
    // One set a day from May 1, with 10 + i right and 2 other answers, so every name in this
    // folder has records.
    for (qsizetype i = 0; i < names.size(); ++i)
        QVERIFY(WriteSet(NamesFolder(), names.at(i), QDate(2025, 5, 1).addDays(i), 1, 10 + int(i), 2));
}

// Runs --report --output with the given arguments. On a non-zero status stderr is logged and an
// empty path returned, so a caller's emptiness check fails with the program's message in the log.
QString TestReportCommand::WriteReport(const QString& name, const QStringList& arguments)
{
    const QString path = OutputPath(name);
    const ProgramRun run = RunWithoutDisplay(Program, QStringList{Report, Output, path} + arguments);
    if (run.status != 0) {
        qWarning("status %d: %s", run.status, run.err.constData());
        return {};
    }
    // Only when PORTENA_REPORT_PAGES names a folder are the pages drawn there as PNG at 80 dpi,
    // with the report's name as the file prefix.
    if (const QByteArray folder = qgetenv(PagesVariable); !folder.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                        path, QDir(QString::fromLocal8Bit(folder)).filePath(name)});
    return path;
}

void TestReportCommand::classReportHoldsTheCsvFigures()
{
    const QString path = WriteReport(QStringLiteral("class-term"), {From, TermFirst, To, TermLast, PaperFolder()});
    QVERIFY(!path.isEmpty());
    // The CSV over the same days and folder gives the figures the printed tables must repeat.
    const ProgramRun summary = RunWithoutDisplay(Program, {QStringLiteral("--summary"), From, TermFirst, To, TermLast, PaperFolder()});
    QCOMPARE(summary.status, 0);
    const QHash<QString, CsvFigures> csv = CsvOf(summary.out);
    const QList<PdfWord> words = PdfWords(path);
    QVERIFY2(!words.isEmpty(), "pdftotext read nothing");
    const QStringList withRecords{LongName, Aoki, Ito};

    // The class by level: every cell "57.0% 172問" whole in its column, the
    // CSV's rate and count.
    const PrintedTable grid = ReadTable(words, QStringLiteral("クラスのレベル"), ClassLevelTitles(), withRecords);
    QCOMPARE(grid.size(), withRecords.size());
    for (const QString& name : withRecords) {
        for (int level = FirstLevel; level <= LastLevel; ++level) {
            const CsvFigures figures = csv.value(name + QLatin1Char('\t') + QString::number(level));
            QVERIFY(figures.questions >= 100);
            // Column 1 holds the stuck mark, as Ito's check below shows, so level L sits at column
            // 1 + L.
            const QStringList cell = grid.value(name).at(1 + level);
            // The cell must be exactly these two words; a cell broken over two lines or cut short
            // gives a different list.
            QCOMPARE(cell, (QStringList{figures.rate + QLatin1Char('%'), QString::number(figures.questions) + QStringLiteral("問")}));
        }
    }
    // 98 first-try answers of 98 + 74 = 172 questions is 0.5698, shown as 57.0%.
    QCOMPARE(grid.value(LongName).at(2).first(), QStringLiteral("57.0%"));
    QCOMPARE(grid.value(LongName).at(2).last(), QStringLiteral("172問"));
    // The stuck mark names its level.
    QCOMPARE(grid.value(Ito).at(1).join(QLatin1Char(' ')), StuckMarkText.arg(6));

    // The class table: each pupil's questions and rate of all levels.
    const PrintedTable table = ReadTable(words, QStringLiteral("クラスのまとめ"), ClassTitles(), withRecords);
    QCOMPARE(table.size(), withRecords.size());
    for (const QString& name : withRecords) {
        const CsvFigures figures = csv.value(name + QLatin1Char('\t') + AllLevelsText);
        // In the class table, column 1 is each pupil's question count and column 2 the rate over
        // all levels, the CSV's "全体" row.
        QCOMPARE(table.value(name).at(1), QStringList{QString::number(figures.questions)});
        QCOMPARE(table.value(name).at(2), QStringList{figures.rate + QLatin1Char('%')});
    }

    // Every page says which days it counts, whatever the folder's length.
    const QStringList pages = PageTexts(words);
    for (const QString& page : pages)
        QVERIFY2(page.contains(WithoutBlanks(PeriodText(Period::Between, Term))), qPrintable(page));
    // A page for each pupil with records, its chart of all levels as its
    // title says; けん, without records in the term, named on one line.
    for (const QString& name : withRecords) {
        const auto page = std::find_if(pages.begin(), pages.end(),
                                       [&](const QString& text) { return text.startsWith(name + QStringLiteral("さん")); });
        QVERIFY2(page != pages.end(), qPrintable(name));
        QVERIFY2(page->contains(QStringLiteral("全体（1日ごと）")), qPrintable(*page));
    }
    // No page starts with けん's name, since no record of that pupil falls in the term.
    QVERIFY(std::none_of(pages.begin(), pages.end(), [](const QString& text) { return text.startsWith(Ken); }));
    QVERIFY(PageTexts(words).join(QString()).contains(WithoutBlanks(WithoutRecordsText.arg(Ken))));
}

void TestReportCommand::classReportIsThePrintedPages()
{
    // Every record: けん's page too. The pages are those the window's 印刷
    // makes for the class, into a PDF, over the same days.
    const QString path = WriteReport(QStringLiteral("class-all"), {PaperFolder()});
    QVERIFY(!path.isEmpty());
    const QString printed = dir_.filePath(QStringLiteral("printed.pdf"));
    {
        // The printer lives only inside this block, so it is destroyed before pdftotext reads the
        // file it wrote.
        const FileResult<ClassSummary> summary = ReadFolderOnDisk(PaperFolder(), {.keep = Keep::Days});
        QVERIFY(summary);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        QVERIFY(PrintSummary(printer, *summary, FolderLabel(FolderOnDisk(PaperFolder())),
                             {.periodText = PeriodText(Period::All, {}), .part = PrintPart::Class}));
    }
    const auto text = [](const QString& pdf) {
        return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    };
    QVERIFY(!text(printed).isEmpty());
    // With -layout both PDFs must give the same text, place for place.
    QCOMPARE(text(path), text(printed));
    // The class's four pages and the four pupils', けん's too.
    const QStringList pages = PageTexts(PdfWords(path));
    // Without a period, けん's March set counts, so four pupils each get a page after the class's
    // four.
    QCOMPARE(pages.size(), 4 + 4);
    QVERIFY(std::any_of(pages.begin(), pages.end(),
                        [](const QString& page) { return page.startsWith(Ken + QStringLiteral("さん")); }));
}

void TestReportCommand::pupilReport()
{
    const QString path = WriteReport(QStringLiteral("pupil"), {Pupil, Ito, From, TermFirst, To, TermLast, PaperFolder()});
    QVERIFY(!path.isEmpty());
    const QStringList pages = PageTexts(PdfWords(path));
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages.first().startsWith(Ito + QStringLiteral("さん")), qPrintable(pages.first()));
    QVERIFY(pages.first().contains(QStringLiteral("全体（1日ごと）")));
    // Neither the other pupils nor the class table may show up on Ito's page.
    for (const QString& other : {LongName, Aoki, Ken, QStringLiteral("クラスのまとめ")})
        QVERIFY2(!pages.first().contains(other), qPrintable(other));
}

void TestReportCommand::tellsWhatWasLeftOut()
{
    // As --summary does beside its CSV: the pages do not say it.
    const QString folder = dir_.filePath(QStringLiteral("fixture"));
    QVERIFY(WriteClassFixture(folder));
    const QString path = OutputPath(QStringLiteral("fixture"));
    const ProgramRun run = RunWithoutDisplay(Program, {Report, Output, path, folder});
    QCOMPARE(run.status, 0);
    // stderr must be exactly the one line that counts the unread files and lines of the fixture,
    // and the pages must not say it.
    QCOMPARE(QString::fromUtf8(run.err), UnreadText.arg(FixtureUnreadFiles).arg(FixtureUnreadLines) + QLatin1Char('\n'));
    QVERIFY(PageTexts(PdfWords(path)).value(0).contains(Taro));
}

void TestReportCommand::pupilNamesMatch_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");       // empty: none
    QTest::addColumn<QStringList>("offered");  // the names the refusal offers, in order

    const QString report = Report;
    const QString sheet = QStringLiteral("--worksheet");
    const QString ishida = QStringLiteral("石田 ゆい");
    for (const QString& command : {report, sheet}) {
        // The lambda hands back the row's address, so the values streamed after it go into the row
        // itself; the tag drops the option's leading "--".
        const auto row = [&](const char* name) { return &QTest::addRow("%s %s", qPrintable(command.mid(2)), name); };
        *row("as written") << command << ishida << ishida << QStringList();
        *row("full-width blank") << command << QStringLiteral("石田　ゆい") << ishida << QStringList();
        *row("no blank") << command << QStringLiteral("石田ゆい") << ishida << QStringList();
        *row("blanks around") << command << QStringLiteral(" 石田  ゆい　") << ishida << QStringList();
        *row("full-width katakana for half-width") << command << QStringLiteral("タナカケン") << QStringLiteral("ﾀﾅｶ ｹﾝ")
                                                   << QStringList();
        *row("half-width letters for full-width") << command << QStringLiteral("ABE") << QStringLiteral("ＡＢＥ")
                                                  << QStringList();
        // Two pupils that differ only in a blank: each by its own name.
        *row("the one of two written so") << command << QStringLiteral("やまだ はな") << QStringLiteral("やまだ はな")
                                          << QStringList();
        *row("two that match") << command << QStringLiteral("やまだはな") << QString()
                               << QStringList{QStringLiteral("やまだ はな"), QStringLiteral("やまだ　はな")};
        // Five names at most, the closest first, the equally close by name.
        *row("none") << command << QStringLiteral("石田ゆいこ") << QString()
                     << QStringList{ishida, QStringLiteral("石田 ゆうと"), QStringLiteral("石井 ゆか"),
                                    QStringLiteral("やまだ はな"), QStringLiteral("やまだ　はな")};
    }
}

void TestReportCommand::pupilNamesMatch()
{
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    QFETCH(QStringList, offered);
    const QString path = OutputPath(QStringLiteral("match"));
    // The path is shared by all rows, so an old file is removed first and the absence check below
    // speaks for this row alone.
    QFile::remove(path);
    const ProgramRun run = RunWithoutDisplay(Program, {command, Pupil, typed, Output, path, NamesFolder()});
    const QString message = QString::fromUtf8(run.err);
    // A found pupil: status 0, nothing on stderr, and the first page names the pupil as stored,
    // without blanks.
    if (!found.isEmpty()) {
        QCOMPARE(run.status, 0);
        QCOMPARE(message, QString());
        const QString first = PageTexts(PdfWords(path)).value(0);
        QVERIFY2(first.contains(WithoutBlanks(found)), qPrintable(first));
        return;
    }
    QCOMPARE(run.status, UsageStatus);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(message.count(QLatin1Char('\n')), 1);
    QVERIFY2(message.startsWith(QStringLiteral("「%1」").arg(typed)), qPrintable(message));
    // The offered names follow ": " and are separated by "、".
    QStringList names = message.section(QStringLiteral(": "), 1).trimmed().split(QStringLiteral("、"));
    // Those that match, in the folder's order.
    if (!message.contains(QStringLiteral("近い名前")))
        names.sort();
    QCOMPARE(names, offered);
}

void TestReportCommand::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("usage");   // the line to the help follows
    // Checked after every row, even rows that name another output or none, so no refusal may leave
    // this file behind.
    const QString out = OutputPath(QStringLiteral("refused"));
    const QString folder = PaperFolder();
    QTest::newRow("no output") << QStringList{Report, folder} << UsageStatus << true;
    QTest::newRow("empty output") << QStringList{Report, Output, QString(), folder} << UsageStatus << true;
    QTest::newRow("empty pupil") << QStringList{Report, Pupil, QString(), Output, out, folder} << UsageStatus << true;
    QTest::newRow("level") << QStringList{Report, QStringLiteral("--level"), QStringLiteral("3"), Output, out, folder}
                           << UsageStatus << true;
    QTest::newRow("with --summary") << QStringList{Report, QStringLiteral("--summary"), Output, out, folder} << UsageStatus
                                    << true;
    QTest::newRow("with --worksheet") << QStringList{Report, QStringLiteral("--worksheet"), Output, out, folder}
                                      << UsageStatus << true;
    QTest::newRow("date in words") << QStringList{Report, From, QStringLiteral("yesterday"), Output, out, folder}
                                   << UsageStatus << true;
    QTest::newRow("reversed dates") << QStringList{Report, From, QStringLiteral("2025-04-20"), To,
                                                   QStringLiteral("2025-04-10"), Output, out, folder}
                                    << UsageStatus << true;
    QTest::newRow("two folders") << QStringList{Report, Output, out, folder, folder} << UsageStatus << true;
    QTest::newRow("pupil without --report") << QStringList{Pupil, Ito, Output, out, folder} << UsageStatus << true;
    // An unreadable folder and a pupil without records are refused without the line pointing to
    // --help.
    QTest::newRow("unreadable folder") << QStringList{Report, Output, out, dir_.filePath(QStringLiteral("missing"))}
                                       << UsageStatus << false;
    QTest::newRow("pupil without records in the period")
        << QStringList{Report, Pupil, Ken, From, TermFirst, To, TermLast, Output, out, folder} << UsageStatus << false;
    QTest::newRow("output in a missing folder")
        << QStringList{Report, Output, dir_.filePath(QStringLiteral("missing/report.pdf")), folder} << OutputStatus
        << false;
}

void TestReportCommand::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(bool, usage);
    const ProgramRun run = RunWithoutDisplay(Program, arguments);
    QCOMPARE(run.status, status);
    // A refusal writes nothing to stdout.
    QCOMPARE(run.out, QByteArray());
    QVERIFY(!QFile::exists(OutputPath(QStringLiteral("refused"))));
    const QString message = QString::fromUtf8(run.err);
    const QString firstLine = message.section(QLatin1Char('\n'), 0, 0);
    // Said in Japanese: the line holds more than ASCII.
    QVERIFY2(std::any_of(firstLine.cbegin(), firstLine.cend(), [](QChar c) { return c.unicode() > 0x7F; }),
             qPrintable(message));
    // One line of reason, plus a second line mentioning --help when usage is set.
    QCOMPARE(message.count(QLatin1Char('\n')), usage ? 2 : 1);
    if (usage)
        QVERIFY2(message.section(QLatin1Char('\n'), 1, 1).contains(QStringLiteral("--help")), qPrintable(message));
}

void TestReportCommand::outputTargetsAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("record file") << QStringLiteral("record") << QStringLiteral("記録ファイルかバックアップファイルの名前");
    QTest::newRow("link to a record file") << QStringLiteral("link") << QStringLiteral("シンボリックリンク");
    QTest::newRow("fifo") << QStringLiteral("fifo") << QStringLiteral("ふつうのファイルでない");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("フォルダです");
    QTest::newRow("new record in the record folder") << QStringLiteral("new record")
                                                     << QStringLiteral("記録フォルダとバックアップフォルダには");
}

void TestReportCommand::outputTargetsAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // Each row gets its own folder under targets/, so a link, fifo or folder left by one row does
    // not meet the next.
    const QString folder = dir_.filePath(QStringLiteral("targets/") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("report.pdf"));
    // The first record file by name in the paper folder serves as the record row's target and as
    // the link's destination.
    const QString record =
        QDir(PaperFolder()).filePath(QDir(PaperFolder()).entryList({QStringLiteral("*.REC")}, QDir::Files, QDir::Name).first());
    QString path = target;
    // The record row writes over the record itself, the link, fifo and folder rows put their
    // object at target, and the last row names a record file that does not exist yet in the record
    // folder.
    if (kind == QStringLiteral("record"))
        path = record;
    else if (kind == QStringLiteral("link"))
        QVERIFY(QFile::link(record, target));
    else if (kind == QStringLiteral("fifo"))
        QVERIFY(MakeFifo(target));
    else if (kind == QStringLiteral("folder"))
        QVERIFY(QDir().mkpath(target));
    else
        path = QDir(PaperFolder()).filePath(QStringLiteral("new_0314_1025.REC"));
    // Taken before the run and compared after it, so the refusal must leave the target and the
    // names in its folder as they were, with nothing created beside them.
    const QString before = PathState(path);
    const QStringList names = FolderNames(QFileInfo(path).absolutePath());

    const ProgramRun run = RunWithoutDisplay(Program, {Report, Output, path, PaperFolder()});
    const QString message = QString::fromUtf8(run.err);
    QCOMPARE(run.status, OutputStatus);
    QCOMPARE(message.count(QLatin1Char('\n')), 1);
    // The message names both the refused path and the reason for its kind.
    QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
    QCOMPARE(PathState(path), before);
    QCOMPARE(FolderNames(QFileInfo(path).absolutePath()), names);
}

void TestReportCommand::helpTellsTheReport()
{
    const ProgramRun run = RunWithoutDisplay(Program, {QStringLiteral("--help")});
    QCOMPARE(run.status, 0);
    const QString help = QString::fromUtf8(run.out);
    // Both halves, the Japanese and the English.
    QCOMPARE(help.count(QStringLiteral("portena --report")), 2);
}

// QTEST_MAIN builds the test's main function, with a QApplication since QApplication is included.
QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
