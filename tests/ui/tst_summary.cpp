// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "support/files_on_disk.h"
#include "support/pdf_text.h"
#include "support/class_fixture.h"
#include "support/fake_platform.h"
#include "support/record_folder_maker.h"
#include "support/program_run.h"
#include "support/reference_records.h"
#include "support/viewer_shown.h"
#include "ui/about/legal_notice.h"
#include "ui/form2.h"
#include "ui/qt_translations.h"
#include "records/summary_reading.h"
#include "problems/generation.h"
#include "state/levels.h"
#include "records/class_figures.h"
#include "records/record_format.h"
#include "records/pupil_trend.h"
#include "records/summary_csv.h"
#include "ui/summary/period_chooser.h"
#include "ui/summary/print_choice.h"
#include "ui/summary/save_dialog.h"
#include "ui/summary/pupil_chart.h"
#include "ui/summary/summary_print.h"
#include "ui/summary/summary_tables.h"
#include "ui/summary/summary_window.h"
#include "ui/summary_module.h"

#include <QAbstractItemModel>
#include <QTableWidget>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QBarSeries>
#include <QBarSet>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolButton>
#include <QDialog>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QAbstractProxyModel>
#include <QLabel>
#include <QLineSeries>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QRadioButton>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace portena;
using namespace portena::testing;

namespace {

// Exercises the summary feature end to end. It starts the program as a separate process with
// --summary and checks the exit status, the CSV on standard output and the one-line messages on
// standard error. It opens the summary window through SummaryModule or SummaryWindow and compares
// its table models, chart series and labels with fixed figures, or with a reference reader of the
// same folder. It also prints to PDF and reads the pages or words back. Every record folder lives
// under dir_: initTestCase writes the class fixture at Folder() before any other slot runs, and
// PeriodFolder and PaperFolder build further folders on demand. The helpers in the anonymous
// namespaces flatten models and charts into lists of strings, so a failed QCOMPARE shows the rows
// that differ.
const QString Program = QStringLiteral(PORTENA_PROGRAM);
// Passed as the one entry of the list that every SummaryModule here is built from.
const QString Module = QStringLiteral(PORTENA_SUMMARY_MODULE);
const QString SummaryOption = QStringLiteral("--summary");
// How long the helpers give a window to emit ready once it is shown. A spy that is still empty
// after 30 seconds makes ShowWindow and OpenWindow return null, so the caller's QVERIFY fails
// instead of the slot hanging.
constexpr int ReadMilliseconds = 30000;
// A folder where a developer may have the window's pages saved as PNG.
const char* const GrabVariable = "PORTENA_SUMMARY_GRABS";

using Run = testing::ProgramRun;

// The program without any display: a window would fail to open.
Run RunProgram(const QString& program, const QStringList& arguments, const QString& dataHome = {},
               const QString& workingFolder = {})
{
    // The helper takes the working folder before the data home, the reverse of this function's
    // parameters. Empty strings are passed on as they are.
    return testing::RunWithoutDisplay(program, arguments, workingFolder, dataHome);
}

// Finds the table view by object name anywhere under the window and returns the model it shows, so
// Rows and Column read rows in the order on screen, sorted or not. Returns null when no table has
// that name; callers that dereference the result expect the name to exist.
QAbstractItemModel* TableModel(QWidget& window, const char* name)
{
    auto* table = window.findChild<QTableView*>(QLatin1String(name));
    return table ? table->model() : nullptr;
}

// Every row's texts, a row a line.
QStringList Rows(QAbstractItemModel* model)
{
    // Reads each cell's DisplayRole text and joins the cells of a row with '|'. An empty cell
    // leaves two bars side by side, so a row of "5" and "" becomes "5|". An empty model gives an
    // empty list.
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// With no rate, as for a level or pupil without questions, the cell is empty rather than 0%.
// Otherwise 571 tenths become "57.1%", the form the tables show.
QString RateText(std::optional<int> tenths)
{
    return tenths ? TenthsText(tenths) + QLatin1Char('%') : QString();
}

// The rows the reference reader's figures make, as the tables show them.
QString ReferenceFiguresRow(const QString& first, const reference::Figures& figures)
{
    // The columns follow the level table's order: label, questions, right at the first try, right
    // later, missed, first-try rate, median seconds written from tenths, and the last date.
    // ReferenceLevelRows passes either a level's name or the all-levels name as the label.
    return QStringList{first,
                       QString::number(figures.Questions()),
                       QString::number(figures.first),
                       QString::number(figures.later),
                       QString::number(figures.missed),
                       RateText(figures.FirstTryRateTenths()),
                       TenthsText(figures.MedianSecondsTenths()),
                       DateText(figures.lastDate)}
        .join(QLatin1Char('|'));
}

// One row per pupil, in the reference's own order, so a comparison with Rows also checks that the
// class table lists the pupils in that order. The highest-level cell stays empty for a pupil who
// reached no level.
QStringList ReferenceClassRows(const reference::ClassRecords& records)
{
    QStringList rows;
    for (const reference::Pupil& pupil : records.pupils) {
        const reference::Figures figures = reference::FiguresOf(pupil);
        const std::optional<int> reached = reference::HighestLevelReached(pupil);
        rows << QStringList{pupil.name,
                            QString::number(figures.Questions()),
                            RateText(figures.FirstTryRateTenths()),
                            TenthsText(figures.MedianSecondsTenths()),
                            reached ? QString::number(*reached) : QString(),
                                DateText(figures.lastDate)}
                    .join(QLatin1Char('|'));
    }
    return rows;
}

// Levels run from FirstLevel to LastLevel and are kept only when they hold questions, so the order
// is ascending with gaps. The all-levels row is appended every time and is always last; for a
// pupil with no questions it is the only row.
QStringList ReferenceLevelRows(const reference::Pupil& pupil)
{
    QStringList rows;
    for (int level = FirstLevel; level <= LastLevel; ++level) {
        const reference::Figures figures = reference::FiguresOf(pupil, level);
        if (figures.Questions() > 0)
            rows << ReferenceFiguresRow(LevelName(level), figures);
    }
    rows << ReferenceFiguresRow(LevelName(AllLevels), reference::FiguresOf(pupil));
    return rows;
}

// One row per problem, in the order TroubleProblems returns them: the problem as ProblemLine
// writes it, its count, then the later and missed tallies, which are the trouble table's four
// columns.
QStringList ReferenceTroubleRows(const reference::Pupil& pupil)
{
    QStringList rows;
    for (const TroubleProblem& problem : reference::TroubleProblems(pupil))
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(ProblemLine(problem.dividend, problem.divisor))
                    .arg(problem.Count())
                    .arg(problem.later)
                    .arg(problem.missed);
    return rows;
}

QStringList ReferenceDivisorRows(const reference::ClassRecords& records, int level)
{
    // The window ranks the divisors as the sheets do.
    QList<DivisorFigures> divisors = reference::FiguresByDivisor(records, level);
    // The window's divisor table is ordered by this same RankWeakestFirst. The comparison
    // therefore checks each divisor's figures and that the window applies this ranking, not the
    // ranking rule itself.
    RankWeakestFirst(divisors);
    QStringList rows;
    // Each divisor becomes "÷ n|questions|first|rate"; a divisor without a rate leaves the last
    // cell empty.
    for (const DivisorFigures& figures : divisors)
        rows << QStringLiteral("÷ %1|%2|%3|%4")
                    .arg(figures.divisor)
                    .arg(figures.questions)
                    .arg(figures.first)
                    .arg(RateText(figures.FirstTryRateTenths()));
    return rows;
}

// The chart's points: each series' name, then x:y for each point or bar.
QStringList ChartPoints(QChart* chart)
{
    // Series come out in chart->series() order, one string per bar set or per line, each led by
    // its label or name, so the expected lists must name the series in that same order.
    QStringList series;
    for (QAbstractSeries* shown : chart->series()) {
        // A bar series may hold several sets. Each set's values are listed by bar index, which is
        // the bar's position on the time axis.
        if (auto* bars = qobject_cast<QBarSeries*>(shown)) {
            for (const QBarSet* set : bars->barSets()) {
                QStringList points{set->label()};
                for (int i = 0; i < set->count(); ++i)
                    points << QStringLiteral("%1:%2").arg(i).arg(set->at(i));
                series << points.join(QLatin1Char(' '));
            }
            continue;
        }
        // Any series that is not a bar series is read as a line series. QString::arg on a double
        // writes the shortest form, so a point at 60.0 prints as "60" and 18.0 as "18", as the
        // expected strings have them.
        QStringList points{shown->name()};
        for (const QPointF& point : static_cast<QLineSeries*>(shown)->points())
            points << QStringLiteral("%1:%2").arg(point.x()).arg(point.y());
        series << points.join(QLatin1Char(' '));
    }
    return series;
}

// The reference's days, merged into weeks from Monday where the counted
// days lie further apart than a fortnight; each with its place on the time
// axis, in days or weeks from the first.
QList<std::pair<qint64, reference::Figures>> ReferenceBuckets(const reference::Pupil& pupil)
{
    // The loop below compares each day only with the bucket opened last, so it needs the days in
    // ascending date order.
    QList<reference::DayFigures> days = reference::FiguresByDay(pupil);
    // Days without questions are dropped before the span is measured, so they neither stretch it
    // nor open an empty bucket.
    days.removeIf([](const reference::DayFigures& day) { return day.figures.Questions() == 0; });
    QList<std::pair<qint64, reference::Figures>> buckets;
    // With no counted day there are no buckets, and ReferenceChartPoints then expects a chart
    // without any series.
    if (days.isEmpty())
        return buckets;
    // Only the first and last counted days choose the scale. In chartKeepsEmptyDaysInPlace, a
    // Monday, the Wednesday after it and a Monday three weeks on span 21 days, and that chart is
    // drawn by weeks.
    const bool weekly = days.first().date.daysTo(days.last().date) > LongestDailySpan;
    // In weekly mode each date moves back to its Monday. dayOfWeek is 1 on Monday, so a Wednesday
    // (3) moves back 1 − 3 = −2 days. In daily mode the date stays as it is.
    const auto start = [&](QDate date) { return weekly ? date.addDays(1 - date.dayOfWeek()) : date; };
    const QDate origin = start(days.first().date);
    // Starts as a null date, which no real start equals, so the first day always opens a bucket.
    QDate open;
    for (const reference::DayFigures& day : days) {
        const QDate first = start(day.date);
        // A new bucket opens whenever the start changes. Its x is the number of days from the
        // origin, divided by 7 when weekly. In the example above, the first two days share Monday
        // 0 and the last day lands at 21 / 7 = 3.
        if (first != open)
            buckets.append({origin.daysTo(first) / (weekly ? 7 : 1), reference::Figures{}});
        open = first;
        reference::Figures& bucket = buckets.last().second;
        // Only the four tallies are summed into the bucket; lastDate is left unset.
        bucket.first += day.figures.first;
        bucket.later += day.figures.later;
        bucket.missed += day.figures.missed;
        bucket.rightSeconds += day.figures.rightSeconds;
    }
    return buckets;
}

// Empty days or weeks keep their place: a bar of 0, no point.
QStringList ReferenceChartPoints(const reference::Pupil& pupil)
{
    // Rates and seconds are held in tenths, but the chart plots whole units: 600 tenths plot as 60
    // and 185 as 18.5.
    constexpr double TenthsPerUnit = 10.0;
    const QList<std::pair<qint64, reference::Figures>> buckets = ReferenceBuckets(pupil);
    if (buckets.isEmpty())
        return {};
    // The three strings come in the order ChartPoints reads the window's series: question bars,
    // then the rate line, then the seconds line.
    QStringList questions{QuestionsLegend};
    QStringList rate{RateLegend};
    QStringList seconds{SecondsLegend};
    // next is the first x that has no bar yet. Buckets at 0 and 2 give 0:5; next is then 1, so the
    // loop adds 1:0 before 2:4, making "0:5 1:0 2:4".
    qint64 next = 0;
    for (const auto& [x, bucket] : buckets) {
        for (; next < x; ++next)
            questions << QStringLiteral("%1:0").arg(next);
        next = x + 1;
        questions << QStringLiteral("%1:%2").arg(x).arg(bucket.Questions());
        // A bucket for which no rate or median exists adds no point to that line. Gaps between
        // buckets get bars of 0 but never line points.
        if (const std::optional<int> tenths = bucket.FirstTryRateTenths())
            rate << QStringLiteral("%1:%2").arg(x).arg(*tenths / TenthsPerUnit);
        if (const std::optional<int> tenths = bucket.MedianSecondsTenths())
            seconds << QStringLiteral("%1:%2").arg(x).arg(*tenths / TenthsPerUnit);
    }
    // As soon as there is one bucket, three strings come back, even when a line holds only its
    // legend.
    return {questions.join(QLatin1Char(' ')), rate.join(QLatin1Char(' ')), seconds.join(QLatin1Char(' '))};
}

// One column's display texts from top to bottom, in the model's current order, so a sorted view
// reads back sorted.
QStringList Column(QAbstractItemModel* model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// A Wednesday in June, in the first term.
QDate FixedToday()
{
    // A fixed today keeps this week, this month, this term and this school year the same days on
    // every run. PeriodFolder writes a set on the day before it, and the expected ranges in the
    // period slots follow from it.
    return QDate(2025, 6, 11);
}

// Reports that no file manager opened. The window's open-folder button therefore reaches its own
// message box, which folderThatCannotBeOpenedIsShownToCopy reads and keyboardAndWindowFrame
// closes.
bool NoFileManager(const QUrl&)
{
    return false;
}

// Handed to each SummaryWindow built directly here, so today's date and the opening of folders are
// both under this file's control.
constexpr SummaryServices TestServices{.today = &FixedToday, .openUrl = &NoFileManager};

// The window read and shown at the size of the viewer, today FixedToday.
std::unique_ptr<SummaryWindow> ShowWindow(const QString& folder)
{
    // The spy is made before show because the window may read its folder and emit ready while it
    // is being shown. The size is set first, so the layout is made at the viewer's 1024 by 740.
    auto window = std::make_unique<SummaryWindow>(TestDisk(), FolderOnDisk(folder), nullptr, TestServices);
    QSignalSpy ready(window.get(), &SummaryWindow::ready);
    window->resize(1024, 740);
    window->show();
    // ready may have fired already. A spy that has recorded it skips the wait, which would
    // otherwise wait for a second emission and time out.
    if (ready.isEmpty() && !ready.wait(ReadMilliseconds))
        return nullptr;
    return window;
}

// The page saved as PNG where a developer asked for it, to look at.
void Grab(QWidget& window, const QString& name)
{
    // The window is always grabbed and its image checked, so each page is painted even when
    // nothing is saved. Files are written only when the variable names a folder.
    const QString grabs = qEnvironmentVariable(GrabVariable);
    const QImage image = window.grab().toImage();
    QVERIFY(!image.isNull());
    if (!grabs.isEmpty())
        QVERIFY(image.save(QDir(grabs).filePath(name + QStringLiteral(".png"))));
}

// Returns the window's page tabs. The slots use index 0 as the class page with the pupil detail, 1
// as the class by level and 2 as the divisors.
QTabWidget* Pages(QWidget& window)
{
    return window.findChild<QTabWidget*>();
}

} // namespace

// QTest runs each private slot in declaration order, and feeds a slot the rows of the _data slot
// with the same name. All slots share dir_ and the folders made in it.
class TestSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // From here to versionTellsTheLicence the program runs as its own process without a display. A
    // summary ends with status 0 and the CSV on standard output; a refusal ends with status 2 and
    // nothing there.
    void commandWritesCsvWithoutDisplay();
    void commandMapsDrivePaths();
    void commandReadsConfiguredFolder();
    void commandRefusesUnreadableFolder();
    void commandLineIsParsedStrictly_data();
    void commandLineIsParsedStrictly();
    void commandSummarisesAPeriod_data();
    void commandSummarisesAPeriod();
    void commandFolderIsRelativeToTheWorkingFolder();
    void configuredRelativeFolderIsBesideTheProgram();
    void refusedConfiguredFolderIsNeverTheWorkingFolder_data();
    void refusedConfiguredFolderIsNeverTheWorkingFolder();
    void cp932NamedFilesAreRead();
    void helpInBothLanguages();
    void versionTellsTheLicence();

    // These open the window as the program does, through SummaryModule; the printing and viewer
    // slots use PrintSummary and RecordViewer instead.
    void windowFillsItsTables();
    void windowMatchesReference_data();
    void windowMatchesReference();
    void tablesSortNumbers();
    void closingWhileReadingStops();
    void printsClassThenOnePagePerPupil();
    void viewerButtonOpensSummaryOverIt();

    // Most slots from here on build SummaryWindow directly through ShowWindow, with FixedToday as
    // today.
    void classByLevelByHand();
    void classByLevelFitsAWholeClass();
    void classByLevelSortsAndOpensAPupilAtALevel();
    void periodAppliesToEveryView_data();
    void periodAppliesToEveryView();
    void printFollowsTheScreensPeriod();
    void fewDivisorsComeAfterGreyed();
    void keyboardAndWindowFrame();
    void longNameLeavesLastDateInView();
    void folderThatCannotBeOpenedIsShownToCopy();

    void periodFieldsShowThePeriod_data();
    void periodFieldsShowThePeriod();
    void reversedRangeCannotBeChosen();
    void stuckNamesItsLevel();
    void tabLeavesTheClassTable();
    void classPageShowsTwentyPupils();
    void namesSortInJapaneseOrder();
    void emptyListSaysSo();
    void chartKeepsEmptyDaysInPlace();
    void calendarIsJapanese();
    void saveDialogDatesAreJapanese();
    void printedGridHoldsWholeFigures_data();
    void printedGridHoldsWholeFigures();
    void printsWhatIsChosen();
    void printAsksForThePageShownFirst();

private:
    // The class fixture written by initTestCase. Many slots read it, so none may change its files.
    QString Folder() const { return dir_.filePath(QStringLiteral("class")); }
    // A copy of the program in a folder of its own, with RECDRV.DAT beside
    // it holding the lines; its path.
    QString ProgramCopy(const QString& folderName, const QStringList& recDrv);
    // Returns null when the module builds no window, or when ready does not arrive within
    // ReadMilliseconds.
    std::unique_ptr<QDialog> OpenWindow(const QString& folder);
    // Two pupils' sets around FixedToday; empty where it cannot be written.
    QString PeriodFolder();
    // Three pupils with three-digit counts at every level, one with a name
    // of 20 characters, one stuck at level 6; and one with records only
    // last school year.
    QString PaperFolder();

    // Every folder and file made here lives under this folder and is removed with it when the test
    // object goes.
    QTemporaryDir dir_;
};

// Runs once, before every other slot.
void TestSummary::initTestCase()
{
    // As the program does at its start, whatever the system's locale.
    LoadQtJapanese();
    // Checked before anything is written, because every later slot builds its folders here; a
    // failure in initTestCase stops the whole run.
    QVERIFY(dir_.isValid());
    QVERIFY(WriteClassFixture(Folder()));
}

void TestSummary::commandWritesCsvWithoutDisplay()
{
    // No working folder or data home is given, so the path is used as written, and the run must
    // not need a display.
    const Run run = RunProgram(Program, {SummaryOption, Folder()});
    QCOMPARE(run.status, 0);
    // Compared byte for byte with ClassFixtureCsv, so line endings and encoding must match as
    // well.
    QCOMPARE(run.out, ClassFixtureCsv());
    // What was left out is told beside the table, on one line.
    QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("読めなかったファイル %1・行 %2\n")
                                             .arg(FixtureUnreadFiles)
                                             .arg(FixtureUnreadLines));
}

void TestSummary::commandMapsDrivePaths()
{
    // Drive letters map to folders under the data home. "a:\KIROKU\" is read from drives/A/KIROKU
    // there: the lower-case letter is found under A, and the trailing backslash is accepted.
    const QString dataHome = dir_.filePath(QStringLiteral("drive-data"));
    QVERIFY(WriteClassFixture(dataHome + QStringLiteral("/ポルテナ/drives/A/KIROKU")));
    const Run run = RunProgram(Program, {SummaryOption, QStringLiteral("a:\\KIROKU\\")}, dataHome);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, ClassFixtureCsv());
}

void TestSummary::commandReadsConfiguredFolder()
{
    // A copy of the program, with RECDRV.DAT beside it naming the folder.
    const QString programFolder = dir_.filePath(QStringLiteral("program"));
    // The program reads RECDRV.DAT beside its own executable, so it runs from a copy in a folder
    // of its own. Read and execute permission for the owner are enough.
    QVERIFY(QDir().mkpath(programFolder));
    const QString copy = programFolder + QStringLiteral("/portena");
    QVERIFY(QFile::copy(Program, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
    testing::WriteRecDrv(programFolder, QStringList{QStringLiteral("B:\\記録\\")});

    const QString dataHome = dir_.filePath(QStringLiteral("configured-data"));
    QVERIFY(WriteClassFixture(dataHome + QStringLiteral("/ポルテナ/drives/B/記録")));
    const Run run = RunProgram(copy, {SummaryOption}, dataHome);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, ClassFixtureCsv());
}

void TestSummary::commandRefusesUnreadableFolder()
{
    // A folder that does not exist gives status 2, nothing on standard output, and exactly one
    // line on standard error naming that folder.
    const QString missing = dir_.filePath(QStringLiteral("missing"));
    const Run run = RunProgram(Program, {SummaryOption, missing});
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QByteArray());
    const QString message = QString::fromUtf8(run.err);
    QCOMPARE(message.count(QLatin1Char('\n')), 1);
    QVERIFY(message.endsWith(QLatin1Char('\n')));
    QVERIFY2(message.contains(missing), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("読めません")), qPrintable(message));
}

QString TestSummary::ProgramCopy(const QString& folderName, const QStringList& recDrv)
{
    // A copy is made once per folder name, but RECDRV.DAT is rewritten on every call. Each data
    // row of refusedConfiguredFolderIsNeverTheWorkingFolder therefore reuses one copy with its own
    // line.
    const QString programFolder = dir_.filePath(folderName);
    QDir().mkpath(programFolder);
    const QString copy = programFolder + QStringLiteral("/portena");
    if (!QFile::exists(copy)) {
        QFile::copy(Program, copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    }
    testing::WriteRecDrv(programFolder, recDrv);
    return copy;
}

void TestSummary::commandLineIsParsedStrictly_data()
{
    // csv says whether standard output must equal ClassFixtureCsv or be empty; every refusal row
    // has status 2 and no CSV.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("csv");
    const QString folder = Folder();
    // Both spellings of the option are accepted and give the same result.
    QTest::newRow("--summary=DIR") << QStringList{QStringLiteral("--summary=") + folder} << 0 << true;
    QTest::newRow("--summary DIR") << QStringList{SummaryOption, folder} << 0 << true;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2 << false;
    QTest::newRow("unknown option after --summary") << QStringList{SummaryOption, QStringLiteral("--frobnicate")} << 2
                                                   << false;
    QTest::newRow("folder without --summary") << QStringList{folder} << 2 << false;
    QTest::newRow("two folders") << QStringList{SummaryOption, folder, folder} << 2 << false;
    // An empty argument is refused rather than read as the working folder.
    QTest::newRow("empty folder") << QStringList{SummaryOption, QString()} << 2 << false;
    QTest::newRow("empty --summary=") << QStringList{QStringLiteral("--summary=")} << 2 << false;
    // A relative path, so it is looked for under the working folder the slot gives, where it does
    // not exist.
    QTest::newRow("missing folder") << QStringList{SummaryOption, QStringLiteral("no/such/folder")} << 2 << false;
    QTest::newRow("dates without a command") << QStringList{QStringLiteral("--from"), QStringLiteral("2005-03-14")} << 2
                                             << false;
    QTest::newRow("a date not written as one") << QStringList{SummaryOption, QStringLiteral("--from"),
                                                              QStringLiteral("14.3.2005"), folder}
                                               << 2 << false;
    // A range whose start lies after its end is refused, not read as an empty range.
    QTest::newRow("from after to") << QStringList{SummaryOption, QStringLiteral("--from"), QStringLiteral("2005-03-16"),
                                                  QStringLiteral("--to"), QStringLiteral("2005-03-15"), folder}
                                   << 2 << false;
}

void TestSummary::commandLineIsParsedStrictly()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(bool, csv);
    // Run where the working folder holds records of its own: a slip must
    // never summarise them.
    QVERIFY(WriteClassFixture(dir_.filePath(QStringLiteral("cwd"))));
    // The working folder holds the class fixture, rewritten for each row. A refusal that fell back
    // to it would print ClassFixtureCsv, which the row's expected empty output catches.
    const Run run = RunProgram(Program, arguments, {}, dir_.filePath(QStringLiteral("cwd")));
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, csv ? ClassFixtureCsv() : QByteArray());
    // Only refusals are checked for a message; the message must exist and be short.
    if (status == 2) {
        const QString message = QString::fromUtf8(run.err);
        QVERIFY2(!message.isEmpty(), "a refusal says why");
        // The reason and a line to the help, not the whole help after it.
        QVERIFY2(message.count(QLatin1Char('\n')) <= 2, qPrintable(message));
    }
}

void TestSummary::commandSummarisesAPeriod_data()
{
    // from and to are the bounds given to the command; a null QDate means there is no bound on
    // that side. levelRows counts the CSV's per-level rows within the range.
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("levelRows");
    // Every pupil keeps a 全体 row; only levels with questions in the days
    // have rows of their own.
    QTest::newRow("from the 17th") << QStringList{QStringLiteral("--from"), QStringLiteral("2005-03-17")}
                                   << QDate(2005, 3, 17) << QDate() << 1;
    // Dates written with slashes and without leading zeros are read as well.
    QTest::newRow("up to the 14th") << QStringList{QStringLiteral("--to"), QStringLiteral("2005/3/14")} << QDate()
                                    << QDate(2005, 3, 14) << 2;
    QTest::newRow("the 15th and 16th")
        << QStringList{QStringLiteral("--from"), QStringLiteral("2005-03-15"), QStringLiteral("--to"),
                       QStringLiteral("2005-03-16")}
        << QDate(2005, 3, 15) << QDate(2005, 3, 16) << 2;
    // No records fall in the range: only the header and one all-levels row per pupil remain.
    QTest::newRow("a day without records") << QStringList{QStringLiteral("--from"), QStringLiteral("2006-01-01")}
                                           << QDate(2006, 1, 1) << QDate() << 0;
}

void TestSummary::commandSummarisesAPeriod()
{
    QFETCH(QStringList, dates);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, levelRows);
    const Run run = RunProgram(Program, QStringList{SummaryOption} + dates + QStringList{Folder()});
    QCOMPARE(run.status, 0);
    // Read in-process with Keep::Days, as every SummaryCsv and PrintSummary call here reads it, so
    // the command and the window's CSV can be compared.
    const FileResult<ClassSummary> days = ReadFolderOnDisk(Folder(), {.keep = Keep::Days});
    QVERIFY(days);
    // The window's CSV of the same period, byte for byte.
    QCOMPARE(run.out, SummaryCsv(*days, DateRange{from, to}));
    // CSV lines end in CRLF: one header, one all-levels row per pupil, then the level rows. For
    // "from the 17th" that is 1 + FixturePupils + 1.
    QCOMPARE(int(run.out.count("\r\n")), 1 + FixturePupils + levelRows);
}

void TestSummary::commandFolderIsRelativeToTheWorkingFolder()
{
    // "KIROKU" is read from where the shell stands, as any command does.
    QVERIFY(WriteClassFixture(dir_.filePath(QStringLiteral("shell/KIROKU"))));
    const QString copy = ProgramCopy(QStringLiteral("relative-program"), {});
    // The program copy gets an empty KIROKU of its own, so a path resolved beside the program
    // would give a different CSV from the fixture's.
    QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("relative-program/KIROKU"))));
    // The shell's folder is the working folder, and the relative KIROKU must be read there.
    const Run run = RunProgram(copy, {SummaryOption, QStringLiteral("KIROKU")}, {}, dir_.filePath(QStringLiteral("shell")));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, ClassFixtureCsv());
}

void TestSummary::configuredRelativeFolderIsBesideTheProgram()
{
    // RECDRV.DAT names "KIROKU\": the folder beside the program, whatever
    // the working folder holds.
    const QString copy = ProgramCopy(QStringLiteral("configured-program"), {QStringLiteral("KIROKU\\")});
    // The fixture's KIROKU is placed beside the copy, which is where RECDRV.DAT's relative line
    // must lead.
    const QString programFolder = QFileInfo(copy).path();
    QVERIFY(WriteClassFixture(programFolder + QStringLiteral("/KIROKU")));
    // The working folder holds one record of another pupil, so reading it instead would change
    // both the CSV and the class table.
    const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    testing::WriteFileBytes(elsewhere + QStringLiteral("/よそ_0101_0101.REC"), Cp932Lines({HeaderLine(QStringLiteral("よそ"))}));

    // Run from that other folder, the CSV must still be the fixture's.
    const Run run = RunProgram(copy, {SummaryOption}, {}, elsewhere);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, ClassFixtureCsv());

    // The window opened from the viewer reads the same folder.
    const DiskFiles disk(programFolder, dir_.filePath(QStringLiteral("drives")), {}, {});
    SummaryModule module({Module});
    // The working folder is changed only around CreateForRecordDrive and restored before any check
    // can fail, so later slots keep the original one.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere));
    FileResult<QDialog*> created = module.CreateForRecordDrive(disk, QStringLiteral("KIROKU\\"), nullptr);
    QDir::setCurrent(previous);
    QVERIFY(created && *created);
    const std::unique_ptr<QDialog> window(*created);
    QSignalSpy ready(window.get(), SIGNAL(ready()));
    window->show();
    QVERIFY(!ready.isEmpty() || ready.wait(ReadMilliseconds));
    // The fixture's four pupils, and none from the working folder.
    QCOMPARE(Column(TableModel(*window, "ClassTable"), 0), QStringList({Mari, Ken, Hanako, Taro}));
    const QString status = window->findChild<QLabel*>(QStringLiteral("Status"))->text();
    // The status line names the absolute folder that was actually read.
    QVERIFY2(status.contains(programFolder + QStringLiteral("/KIROKU")), qPrintable(status));
}

void TestSummary::refusedConfiguredFolderIsNeverTheWorkingFolder_data()
{
    // because is a word the refusal must contain, naming its reason.
    QTest::addColumn<QString>("recordDrive");
    QTest::addColumn<QString>("because");
    QTest::newRow("leading blank") << QStringLiteral(" KIROKU\\") << QStringLiteral("空白");
    QTest::newRow("network share") << QStringLiteral("\\\\SERVER\\KIROKU\\") << QStringLiteral("マウント");
    QTest::newRow("something before the drive") << QStringLiteral("B:C:\\") << QStringLiteral("ドライブ名");
}

void TestSummary::refusedConfiguredFolderIsNeverTheWorkingFolder()
{
    QFETCH(QString, recordDrive);
    QFETCH(QString, because);
    // RECDRV.DAT holds the row's refused line, and the working folder holds the class fixture, so
    // a fallback to the working folder would produce output.
    const QString copy = ProgramCopy(QStringLiteral("refused-program"), {recordDrive});
    const QString cwd = dir_.filePath(QStringLiteral("refused-cwd"));
    QVERIFY(WriteClassFixture(cwd));

    const Run run = RunProgram(copy, {SummaryOption}, {}, cwd);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QByteArray());
    const QString message = QString::fromUtf8(run.err);
    QCOMPARE(message.count(QLatin1Char('\n')), 1);
    QVERIFY2(message.contains(because), qPrintable(message));

    const DiskFiles disk(QFileInfo(copy).path(), dir_.filePath(QStringLiteral("drives")), {}, {});
    SummaryModule module({Module});
    // dialogs collects what ShowForRecordDrive reports, in Messages and Contexts, for the checks
    // below.
    FakeDialogs dialogs;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd));
    // The window builder and the path that shows the window are both tried under the same working
    // folder.
    const FileResult<QDialog*> created = module.CreateForRecordDrive(disk, recordDrive, nullptr);
    module.ShowForRecordDrive(disk, dialogs, recordDrive, nullptr);
    QDir::setCurrent(previous);
    QVERIFY(!created);
    // The builder's error carries the reason. The showing path reports exactly one
    // SummaryUnavailableMessage, whose context holds the same reason.
    QVERIFY2(created.error().detail.contains(because), qPrintable(created.error().detail));
    QCOMPARE(dialogs.Messages, QStringList{SummaryUnavailableMessage});
    QVERIFY(dialogs.Contexts.first().detail.contains(because));
}

void TestSummary::cp932NamedFilesAreRead()
{
    // Copied from an older machine: the same class, every name in CP932.
    const QString utf8 = dir_.filePath(QStringLiteral("cp932-class"));
    // The fixture is written with UTF-8 names first; the files are then renamed at the byte level.
    QVERIFY(WriteClassFixture(utf8));
    QDir folder(utf8);
    QList<QByteArray> renamed;
    // Qt cannot remove a name that is not UTF-8 with the temporary folder.
    const auto removeRenamed = qScopeGuard([&renamed] {
        // Runs when the slot returns, whether it passed or failed, deleting each file by the raw
        // byte name recorded in renamed.
        for (const QByteArray& path : renamed)
            ::unlink(path.constData());
    });
    for (const QString& name : folder.entryList(QDir::Files)) {
        QByteArray legacy;
        // Names that EncodeCp932 cannot encode, and names whose CP932 bytes equal their UTF-8
        // bytes (plain ASCII, for one), keep their names.
        if (!EncodeCp932(name, legacy) || legacy == name.toUtf8())
            continue;
        // std::rename works on bytes, so the new name is the CP932 bytes as they are, while the
        // old name goes through QFile::encodeName.
        const QByteArray from = QFile::encodeName(folder.filePath(name));
        const QByteArray to = QFile::encodeName(utf8) + '/' + legacy;
        QCOMPARE(std::rename(from.constData(), to.constData()), 0);
        renamed << to;
    }
    // At least one file must have been renamed; otherwise the run below would only repeat
    // commandWritesCsvWithoutDisplay.
    QVERIFY(!renamed.isEmpty());
    const Run run = RunProgram(Program, {SummaryOption, utf8});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, ClassFixtureCsv());
    // Both the CSV and the unread counts must be the same as with the UTF-8 names.
    QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("読めなかったファイル %1・行 %2\n")
                                             .arg(FixtureUnreadFiles)
                                             .arg(FixtureUnreadLines));
}

void TestSummary::helpInBothLanguages()
{
    // Help goes to standard output with status 0. It must hold the usage heading in both
    // languages, the option, a drive path and the configuration file's name.
    const Run run = RunProgram(Program, {QStringLiteral("--help")});
    QCOMPARE(run.status, 0);
    const QString help = QString::fromUtf8(run.out);
    for (const QString& part : {QStringLiteral("使い方"), QStringLiteral("Usage"), SummaryOption,
                                QStringLiteral("A:\\"), QStringLiteral("RECDRV.DAT")})
        QVERIFY2(help.contains(part), qPrintable(part));
}

void TestSummary::versionTellsTheLicence()
{
    const Run run = RunProgram(Program, {QStringLiteral("--version")});
    QCOMPARE(run.status, 0);
    // Version output leaves standard error empty.
    QVERIFY(run.err.isEmpty());
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    // The first line is the program name and a three-part version number, equal to
    // ProgramVersion().
    QVERIFY(QRegularExpression(QStringLiteral("^portena [0-9]+\\.[0-9]+\\.[0-9]+$")).match(lines.first()).hasMatch());
    QCOMPARE(lines.first(), QStringLiteral("portena ") + ProgramVersion());
    // The licence in Japanese and in the usual English line, that there is
    // no warranty, and where the licence's text lies.
    QVERIFY(lines.contains(LicenceSentence));
    QVERIFY(lines.contains(NoWarrantySentence));
    QVERIFY(lines.contains(QStringLiteral("Copyright 2026 Portena contributors")));
    // The English licence line is matched as a whole line.
    QVERIFY(lines.contains(
        QStringLiteral("License GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>.")));
    // These two are looked for anywhere in the output, not as whole lines.
    const QString text = QString::fromUtf8(run.out);
    QVERIFY(text.contains(QStringLiteral("/usr/share/common-licenses/GPL-3")));
    QVERIFY(text.contains(QStringLiteral("NO WARRANTY")));
}

std::unique_ptr<QDialog> TestSummary::OpenWindow(const QString& folder)
{
    // Built through SummaryModule, which is not given TestServices here.
    SummaryModule module({Module});
    std::unique_ptr<QDialog> window(module.Create(TestDisk(), FolderOnDisk(folder), nullptr));
    if (!window)
        return window;
    // The same order as in ShowWindow: the spy before show, and a check for an emission that has
    // already happened.
    QSignalSpy ready(window.get(), SIGNAL(ready()));
    window->show();
    if (ready.isEmpty() && !ready.wait(ReadMilliseconds))
        return nullptr;
    return window;
}

void TestSummary::windowFillsItsTables()
{
    const std::unique_ptr<QDialog> window = OpenWindow(Folder());
    QVERIFY(window);
    QAbstractItemModel* pupils = TableModel(*window, "ClassTable");
    QVERIFY(pupils);
    QCOMPARE(Column(pupils, 0), QStringList({Mari, Ken, Hanako, Taro}));
    // Questions per pupil, in the class table's order.
    QCOMPARE(Column(pupils, 1), QStringList({"5", "0", "2", "9"}));
    // Column 4 is the highest level reached, empty for pupils who reached none.
    QCOMPARE(Column(pupils, 4), QStringList({"2", "", "", "1"}));
    // Four pupils read from five files.
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Counts"))->text(), QStringLiteral("4人・5ファイル"));
    // The count opens the list of what was left out, and why.
    auto* skippedButton = window->findChild<QPushButton*>(QStringLiteral("SkippedButton"));
    // The button shows because something was skipped, and its text carries both counts.
    QVERIFY(skippedButton && !skippedButton->isHidden());
    QCOMPARE(skippedButton->text(), QStringLiteral("読めなかったファイル 2・行 1"));
    QStringList skipped;
    // click() on the button runs a modal dialog and returns only when that dialog closes. This
    // single shot, queued first, fires inside the dialog's event loop, reads its rows and rejects
    // it; without it the slot would block.
    QTimer::singleShot(0, window.get(), [&] {
        auto* list = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!list)
            return;
        const auto* table = list->findChild<QTableWidget*>(QStringLiteral("SkippedTable"));
        // Each row gives the file name and then either a line number or the whole-file mark.
        for (int row = 0; table && row < table->rowCount(); ++row)
            skipped << table->item(row, 0)->text() + QLatin1Char(' ') + table->item(row, 1)->text();
        list->reject();
    });
    skippedButton->click();
    QCOMPARE(skipped, (QStringList{QStringLiteral("じろう_0314_1030.REC ファイル全体"),
                                   QStringLiteral("たろう_0314_1025.REC 13"), QStringLiteral("メモ.rec ファイル全体")}));

    // The first pupil is chosen at once; choosing another shows that one.
    auto* classTable = window->findChild<QTableView*>(QStringLiteral("ClassTable"));
    // Before any choice the first pupil's levels show: one level and the all-levels row.
    QCOMPARE(Column(TableModel(*window, "LevelTable"), 0), QStringList({"レベル2", "全体"}));
    // Selecting row 3 updates the detail at once, with no wait.
    classTable->selectRow(3);
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("PupilName"))->text().contains(Taro));
    QCOMPARE(Column(TableModel(*window, "LevelTable"), 0), QStringList({"レベル1", "レベル3", "全体"}));
    // Level 1 is 4 of 7 right at the first try, 57.1%; level 3 is 2 of 2, 100.0%; all levels are 6
    // of 9, 66.7%.
    QCOMPARE(Column(TableModel(*window, "LevelTable"), 5), QStringList({"57.1%", "100.0%", "66.7%"}));
    QCOMPARE(Column(TableModel(*window, "TroubleTable"), 0), QStringList({"12 ÷ 4 =", "81 ÷ 9 ="}));
    // Two days: 5 questions, 3 first (60.0 %), seconds 10 16 20 30; then 4
    // questions, 3 first (75.0 %), seconds 7 8 10 12.
    QChart* chart = window->findChild<QChartView*>(QStringLiteral("PupilChart"))->chart();
    // The day between stays in its place, empty.
    QCOMPARE(ChartPoints(chart), (QStringList{QuestionsLegend + QStringLiteral(" 0:5 1:0 2:4"),
                                              RateLegend + QStringLiteral(" 0:60 2:75"),
                                              SecondsLegend + QStringLiteral(" 0:18 2:9")}));
    // The trend label reads the same figures: a rate going from 60 to 75 is 15 points, and the
    // median falls to 9.0 seconds.
    auto* trend = window->findChild<QLabel*>(QStringLiteral("PupilTrend"));
    QCOMPARE(trend->text(), QStringLiteral("1回目の正答率が 15 ポイント上がりました。秒数の中央値は 9.0 秒へりました。"));
    // Level 3 alone: one day is too little to tell.
    auto* chartLevel = window->findChild<QComboBox*>(QStringLiteral("ChartLevel"));
    // findData picks the level by the item's data, not by its position in the list.
    chartLevel->setCurrentIndex(chartLevel->findData(3));
    QCOMPARE(ChartPoints(window->findChild<QChartView*>(QStringLiteral("PupilChart"))->chart()),
             (QStringList{QuestionsLegend + QStringLiteral(" 0:2"), RateLegend + QStringLiteral(" 0:100"),
                          SecondsLegend + QStringLiteral(" 0:25")}));
    QCOMPARE(trend->text(), TooLittleTrend);
    // A level never played: an empty chart.
    chartLevel->setCurrentIndex(chartLevel->findData(2));
    // This pupil has no questions at level 2, so the chart holds no series at all.
    QCOMPARE(window->findChild<QChartView*>(QStringLiteral("PupilChart"))->chart()->series().size(), 0);
    // Back to the first choice, for the grabs below.
    chartLevel->setCurrentIndex(0);

    // With all levels, the class's records cover eight divisors.
    QCOMPARE(Column(TableModel(*window, "DivisorTable"), 0).size(), 8);
    // Most often wrong first, missed before right later, then by problem.
    QCOMPARE(Column(TableModel(*window, "ClassTroubleTable"), 0),
             QStringList({"12 ÷ 4 =", "42 ÷ 6 =", "81 ÷ 9 =", "49 ÷ 7 =", "144 ÷ 12 ="}));
    // The counts in column 1 are 2 and then 1s, which puts the problem wrong twice first.
    QCOMPARE(Column(TableModel(*window, "ClassTroubleTable"), 1), QStringList({"2", "1", "1", "1", "1"}));
    // Choosing a single level narrows both the divisor table and the class trouble table to that
    // level's problems.
    window->findChild<QComboBox*>(QStringLiteral("DivisorLevel"))->setCurrentIndex(1);
    QCOMPARE(Column(TableModel(*window, "DivisorTable"), 0), QStringList({"÷ 4", "÷ 9", "÷ 8", "÷ 7"}));
    QCOMPARE(Column(TableModel(*window, "ClassTroubleTable"), 0), QStringList({"12 ÷ 4 =", "81 ÷ 9 ="}));

    // Each page as the teacher sees it, to look at.
    window->resize(1010, 735);
    const QString grabs = qEnvironmentVariable(GrabVariable);
    // The same as Grab, written as a lambda over this window.
    const auto grab = [&](const QString& name) {
        const QImage image = window->grab().toImage();
        QVERIFY(!image.isNull());
        if (!grabs.isEmpty())
            QVERIFY(image.save(QDir(grabs).filePath(name + QStringLiteral(".png"))));
    };
    grab(QStringLiteral("levels"));
    // The chart's page is its view's parent. QTabWidget keeps its pages in an internal stacked
    // widget, so the pupil detail tab widget is two parents above the page.
    auto* chartView = window->findChild<QChartView*>(QStringLiteral("PupilChart"));
    QWidget* chartPage = chartView->parentWidget();
    auto* detail = qobject_cast<QTabWidget*>(chartPage->parentWidget()->parentWidget());
    QVERIFY(detail);
    detail->setCurrentWidget(chartPage);
    grab(QStringLiteral("chart"));
    // The last detail tab is the pupil's problems.
    detail->setCurrentIndex(detail->count() - 1);
    grab(QStringLiteral("problems"));
    auto* pages = window->findChild<QTabWidget*>();
    // The last page of the window is the divisors.
    pages->setCurrentIndex(pages->count() - 1);
    grab(QStringLiteral("divisors"));
    // The chart at the size of a classroom screen.
    pages->setCurrentIndex(0);
    detail->setCurrentWidget(chartPage);
    window->resize(1024, 740);
    grab(QStringLiteral("pupil-chart"));
    // けん counted nothing: a chart without axes, and too little to tell.
    classTable->selectRow(1);
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("PupilName"))->text().contains(Ken));
    QVERIFY(chartView->chart()->series().isEmpty());
    QVERIFY(chartView->chart()->axes().isEmpty());
    QCOMPARE(trend->text(), TooLittleTrend);
    grab(QStringLiteral("pupil-chart-empty"));
}

void TestSummary::windowMatchesReference_data()
{
    // Three generated folders, each from a different seed.
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 3; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

void TestSummary::windowMatchesReference()
{
    QFETCH(int, seed);
    const QString folder = dir_.filePath(QStringLiteral("seed%1").arg(seed));
    FolderShape shape;
    // One pupil per damaged-folder name, with six files of six questions each over 40 days, and
    // damaged files among them.
    shape.pupilsPerClass = int(DamagedFolderNames().size());
    shape.filesPerPupil = 6;
    shape.questionsPerSet = 6;
    shape.firstDay = QDate(2004, 12, 20);
    shape.days = 40;
    shape.damaged = true;
    QVERIFY(WriteRecordFolder(folder, shape, quint32(seed)).written);
    // The reference reader reads the same folder on its own; every figure below is compared with
    // its result.
    const FileResult<reference::ClassRecords> records = ReadReferenceOnDisk(folder);
    QVERIFY(records);

    const std::unique_ptr<QDialog> window = OpenWindow(folder);
    QVERIFY(window);
    // Whole rows, in order, against the reference.
    QCOMPARE(Rows(TableModel(*window, "ClassTable")), ReferenceClassRows(*records));
    auto* classTable = window->findChild<QTableView*>(QStringLiteral("ClassTable"));
    auto* chart = window->findChild<QChartView*>(QStringLiteral("PupilChart"));
    // Each pupil in turn: selecting the row must refresh the level table, the trouble table and
    // the chart.
    for (int row = 0; row < records->pupils.size(); ++row) {
        classTable->selectRow(row);
        const reference::Pupil& pupil = records->pupils.at(row);
        QCOMPARE(Rows(TableModel(*window, "LevelTable")), ReferenceLevelRows(pupil));
        QCOMPARE(Rows(TableModel(*window, "TroubleTable")), ReferenceTroubleRows(pupil));
        QCOMPARE(ChartPoints(chart->chart()), ReferenceChartPoints(pupil));
    }
    const QString grabs = qEnvironmentVariable(GrabVariable);
    // Only the first seed saves its chart, and only when a grab folder is set.
    if (!grabs.isEmpty() && seed == 1) {
        // Three parents up from the chart view: its page, the internal stacked widget, then the
        // detail tab widget.
        auto* detail = qobject_cast<QTabWidget*>(chart->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(detail);
        detail->setCurrentWidget(chart->parentWidget());
        window->resize(1024, 740);
        QVERIFY(window->grab().save(QDir(grabs).filePath(QStringLiteral("pupil-chart-weeks.png"))));
    }
    auto* levels = window->findChild<QComboBox*>(QStringLiteral("DivisorLevel"));
    // Each divisor-level choice carries its level as item data, which is passed to the reference
    // as it is.
    for (int choice = 0; choice < levels->count(); ++choice) {
        levels->setCurrentIndex(choice);
        QCOMPARE(Rows(TableModel(*window, "DivisorTable")),
                 ReferenceDivisorRows(*records, levels->itemData(choice).toInt()));
    }
}

void TestSummary::tablesSortNumbers()
{
    const std::unique_ptr<QDialog> window = OpenWindow(Folder());
    QVERIFY(window);
    auto* divisors = window->findChild<QTableView*>(QStringLiteral("DivisorTable"));
    // The divisor sorts as a number; text order would put "÷ 12" and "÷ 25" before "÷ 3".
    divisors->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(Column(divisors->model(), 0), QStringList({"÷ 3", "÷ 4", "÷ 6", "÷ 7", "÷ 8", "÷ 9", "÷ 12", "÷ 25"}));
    // By rate, highest first; only the first five rows are checked.
    divisors->sortByColumn(3, Qt::DescendingOrder);
    QCOMPARE(Column(divisors->model(), 3).mid(0, 5),
             QStringList({"100.0%", "100.0%", "100.0%", "75.0%", "50.0%"}));

    // An empty figure sorts below every number.
    auto* pupils = window->findChild<QTableView*>(QStringLiteral("ClassTable"));
    // Column 2 is the first-try rate. Ascending order puts the pupil with no questions, and so no
    // rate, first.
    pupils->sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(Column(pupils->model(), 0), QStringList({Ken, Hanako, Mari, Taro}));
}

void TestSummary::closingWhileReadingStops()
{
    // 3000 small files make the read long enough for the window to be destroyed while it is still
    // reading.
    const QString folder = dir_.filePath(QStringLiteral("many"));
    QVERIFY(QDir().mkpath(folder));
    // Each file holds one question under the same header name, so all 3000 questions belong to one
    // pupil.
    const QByteArray bytes = testing::Cp932Lines(
        {QStringLiteral("ポルテナ 'x'"), QStringLiteral("レベル01,'スタート','10:00:00'"),
         QStringLiteral("'8 ÷ 2 = ','4',○,1,1'")});
    constexpr int Files = 3000;
    for (int i = 0; i < Files; ++i) {
        QFile file(QStringLiteral("%1/x%2_0101_1000.REC").arg(folder).arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    SummaryModule module({Module});
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QDialog> window(module.Create(TestDisk(), FolderOnDisk(folder), nullptr));
    QVERIFY(window);
    window->show();
    // Destroyed right after show, while reading; the slot must get past this without hanging or
    // crashing.
    window.reset();
    // Reopened, the same folder is read whole.
    const std::unique_ptr<QDialog> again = OpenWindow(folder);
    QVERIFY(again);
    QCOMPARE(TableModel(*again, "ClassTable")->index(0, 1).data().toString(), QString::number(Files));
}

void TestSummary::printsClassThenOnePagePerPupil()
{
    const FileResult<ClassSummary> summary = ReadFolderOnDisk(Folder(), {.keep = Keep::Days});
    QVERIFY(summary);
    const QString path = dir_.filePath(QStringLiteral("summary.pdf"));
    {
        // The writer is closed at the end of this block, so the file is complete before it is
        // read.
        QPdfWriter pdf(path);
        QVERIFY(PrintSummary(pdf, *summary, QStringLiteral("A:\\")));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Pages are counted as "/Type /Page" followed by a newline, a carriage return or a blank,
    // which leaves out "/Type /Pages", the page tree.
    const QByteArray bytes = file.readAll();
    // The class, its levels, its divisors and its problems on a page each.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
             4 + FixturePupils);
}

void TestSummary::viewerButtonOpensSummaryOverIt()
{
    // The viewer reads from the temporary folder, with its drive folders under drives.
    DiskFiles disk(dir_.path(), dir_.filePath(QStringLiteral("drives")));
    FakeDialogs dialogs;
    RecordViewer viewer(disk, dialogs);
    const QString drive = Folder() + QLatin1Char('/');
    QStringList opened;
    QWidget* over = nullptr;
    // The opener is replaced, so clicking the button only records the drive and the parent instead
    // of opening a summary.
    viewer.SetSummaryOpener([&](const QString& recordDrive, QWidget* parent) {
        opened << recordDrive;
        over = parent;
    });
    QRect place;
    QFont font;
    QFont backFont;
    // Runs when the viewer's form shows. Command2 asks for the summary, and Command1 goes back so
    // that Open can return. If either button is missing, the form is hidden for the same reason,
    // and the checks below fail.
    const WhenViewerShown shown([&](Form2& shownForm) {
        Form2* form = &shownForm;
        auto* summary = form->findChild<QPushButton*>(QStringLiteral("Command2"));
        auto* back = form->findChild<QPushButton*>(QStringLiteral("Command1"));
        if (!summary || !back) {
            form->hide();
            return;
        }
        place = summary->geometry();
        font = summary->font();
        backFont = back->font();
        QTest::mouseClick(summary, Qt::LeftButton);
        QTest::mouseClick(back, Qt::LeftButton);
    });
    // The whole exchange happens inside Open.
    QVERIFY(viewer.Open(drive));
    // The button's place on the form is fixed, and its font matches the back button's.
    QCOMPARE(place, QRect(752, 460, 245, 65));
    QCOMPARE(font, backFont);
    QCOMPARE(opened, QStringList({drive}));
    // The summary opens over the viewer's form.
    QCOMPARE(over, viewer.form());
}

void TestSummary::classByLevelByHand()
{
    const std::unique_ptr<SummaryWindow> window = ShowWindow(Folder());
    QVERIFY(window);
    QAbstractItemModel* levels = TableModel(*window, "ClassLevelTable");
    QVERIFY(levels);
    // By hand from the fixture: たろう 7 questions at level 1, 4 at the first
    // try, and 2 at level 3; まり 5 at level 2; はなこ 2 at level 8.
    QCOMPARE(Rows(levels), QStringList({Mari + QStringLiteral("|||60.0% 5問||||||"),
                                        Ken + QStringLiteral("|||||||||"),
                                        Hanako + QStringLiteral("|||||||||50.0% 2問"),
                                        Taro + QStringLiteral("||57.1% 7問||100.0% 2問|||||")}));
    // Red at nothing right, green at all right, between by the rate.
    const auto hue = [&](int row, int column) {
        // The hue of a cell's background. In HSV, red is 0 and green 120, and the rates fall
        // between them.
        return levels->index(row, column).data(Qt::BackgroundRole).value<QColor>().hsvHue();
    };
    // Row 3 at level 3 is 100%, the colour of RateColor(1000), which is 1000 tenths.
    QCOMPARE(hue(3, FirstLevelColumn + 2), RateColor(1000).hsvHue());
    // 57.1% is greener than 50%, and 50% is greener than 0%.
    QVERIFY(hue(3, FirstLevelColumn) > hue(2, FirstLevelColumn + 7));
    QVERIFY(hue(2, FirstLevelColumn + 7) > RateColor(0).hsvHue());
    // A cell without questions has no background at all.
    QVERIFY(!levels->index(1, FirstLevelColumn).data(Qt::BackgroundRole).isValid());
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("StuckLegend"))->text(),
             QStringLiteral("つまずき：期間中最後にしたレベルで 10 問以上、1 回目の正答率が 50% 未満"));
}

void TestSummary::classByLevelFitsAWholeClass()
{
    // The default shape except for files and days, written from seed 7.
    const QString folder = dir_.filePath(QStringLiteral("thirty-five"));
    FolderShape shape;
    shape.filesPerPupil = 4;
    shape.days = 30;
    QVERIFY(WriteRecordFolder(folder, shape, 7).written);
    const std::unique_ptr<SummaryWindow> window = ShowWindow(folder);
    // Summary() is what was read, and the class holds one row per pupil of the shape.
    QVERIFY(window && window->Summary());
    QCOMPARE(int(window->Summary()->pupils.size()), shape.pupilsPerClass);
    Pages(*window)->setCurrentIndex(1);
    auto* table = window->findChild<QTableView*>(QStringLiteral("ClassLevelTable"));
    QCOMPARE(table->model()->rowCount(), shape.pupilsPerClass);
    // Lets the layout settle, so the scroll bar ranges are those of the table as shown.
    QCoreApplication::processEvents();
    // Nothing can be scrolled either way at 1024 by 740, and the window has not grown to fit.
    QCOMPARE(table->verticalScrollBar()->maximum(), 0);
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!table->horizontalScrollBar()->isVisible());
    QCOMPARE(window->size(), QSize(1024, 740));
    Grab(*window, QStringLiteral("class-levels"));
    // The class table too, once shown and laid out, needs no sideways scroll.
    Pages(*window)->setCurrentIndex(0);
    Grab(*window, QStringLiteral("class-35"));
    QVERIFY(!window->findChild<QTableView*>(QStringLiteral("ClassTable"))->horizontalScrollBar()->isVisible());

    // A school year of the class on paper, to look at beside the screen.
    const QString grabs = qEnvironmentVariable(GrabVariable);
    // The school year's PDF is made only when a grab folder is set.
    if (grabs.isEmpty())
        return;
    const QString year = dir_.filePath(QStringLiteral("class-year"));
    QVERIFY(WriteRecordFolder(year, FolderShape{}, 7).written);
    const FileResult<ClassSummary> summary = ReadFolderOnDisk(year, {.keep = Keep::Days});
    QVERIFY(summary);
    QPdfWriter pdf(QDir(grabs).filePath(QStringLiteral("class-year-grid.pdf")));
    QVERIFY(PrintSummary(pdf, *summary, QStringLiteral("A:\\"), {.part = PrintPart::ClassLevels}));
}

void TestSummary::classByLevelSortsAndOpensAPupilAtALevel()
{
    const std::unique_ptr<SummaryWindow> window = ShowWindow(Folder());
    QVERIFY(window);
    Pages(*window)->setCurrentIndex(1);
    auto* table = window->findChild<QTableView*>(QStringLiteral("ClassLevelTable"));
    // By a level, highest rate first, empty cells last; by name.
    QHeaderView* header = table->horizontalHeader();
    // The header is clicked at the middle of the level 2 section, in viewport coordinates, as a
    // mouse would click it.
    const int level2 = FirstLevelColumn + 1;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(level2) + header->sectionSize(level2) / 2,
                             header->height() / 2));
    // The first click's order is left to the table. Empty cells sort below numbers, so the one
    // filled cell is last when ascending and first when descending.
    QCOMPARE(header->sortIndicatorSection(), level2);
    const QStringList byLevel2 = Column(table->model(), 0);
    QCOMPARE(header->sortIndicatorOrder() == Qt::AscendingOrder ? byLevel2.last() : byLevel2.first(), Mari);
    table->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(Column(table->model(), 0), QStringList({Taro, Hanako, Ken, Mari}));

    // たろう at level 3: the class page with たろう and level 3 chosen.
    const QRect cell = table->visualRect(table->model()->index(0, FirstLevelColumn + 2));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(Pages(*window)->currentIndex(), 0);
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("PupilName"))->text().contains(Taro));
    auto* levels = window->findChild<QTableView*>(QStringLiteral("LevelTable"));
    QVERIFY(levels->isVisible());
    QCOMPARE(levels->currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("レベル3"));
    auto* pupils = window->findChild<QTableView*>(QStringLiteral("ClassTable"));
    QCOMPARE(pupils->currentIndex().siblingAtColumn(0).data().toString(), Taro);
}

QString TestSummary::PeriodFolder()
{
    // After the date, WriteSet takes the level and then two counts that add up to the questions,
    // the first being those right at the first try: 10 and 0 is ten all right, 4 and 6 is ten with
    // four right.
    const QString folder = dir_.filePath(QStringLiteral("period"));
    // && stops at the first set that fails; the path returned is then empty, which callers check
    // with QVERIFY.
    const bool written = WriteSet(folder, QStringLiteral("あき"), QDate(2025, 5, 20), 2, 10, 0)
        && WriteSet(folder, QStringLiteral("あき"), FixedToday().addDays(-1), 2, 4, 6)
        // Last school year: outside every period but everything.
        && WriteSet(folder, QStringLiteral("ゆう"), QDate(2025, 3, 10), 1, 3, 0);
    return written ? folder : QString();
}

void TestSummary::fewDivisorsComeAfterGreyed()
{
    const std::unique_ptr<SummaryWindow> window = ShowWindow(PeriodFolder());
    QVERIFY(window);
    // ÷ 9 has the lower rate but only 6 questions: after ÷ 4 with 17.
    QAbstractItemModel* divisors = TableModel(*window, "DivisorTable");
    // The divisor with fewer questions comes second despite its lower rate. Its rate cell is grey,
    // and the full row has no foreground colour.
    QCOMPARE(Rows(divisors), QStringList({"÷ 4|17|17|100.0%", "÷ 9|6|0|0.0%"}));
    QVERIFY(!divisors->index(0, 0).data(Qt::ForegroundRole).isValid());
    QCOMPARE(divisors->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    Pages(*window)->setCurrentIndex(2);
    Grab(*window, QStringLiteral("few-divisors"));
}

void TestSummary::periodAppliesToEveryView_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QStringList>("questions");   // of the class table, by pupil
    QTest::addColumn<QStringList>("marks");       // of the class by level
    QTest::addColumn<QStringList>("levelRows");   // of the first pupil's levels
    QTest::addColumn<int>("divisors");
    QTest::addColumn<bool>("troubles");          // the first pupil's problems missed
    // あき has ten questions at level 2 in May, all right, and ten in this
    // week, four right: stuck this week, but not over the term.
    QTest::newRow("everything") << int(Period::All) << QStringList{"20", "3"} << QStringList{"", ""}
                                << QStringList{"レベル2", "全体"} << 2 << true;
    // This week: 4 of 10 right at level 2 is 40%, with at least 10 questions and under 50%, so the
    // pupil is marked stuck at level 2.
    QTest::newRow("this week") << int(Period::Week) << QStringList{"10", "0"}
                               << QStringList{StuckMarkText.arg(2), ""} << QStringList{"レベル2", "全体"} << 2 << true;
    QTest::newRow("this month") << int(Period::Month) << QStringList{"10", "0"}
                                << QStringList{StuckMarkText.arg(2), ""} << QStringList{"レベル2", "全体"} << 2 << true;
    // This term holds both sets at level 2, 14 of 20 right, 70%: no mark. The pupil with records
    // only last school year counts 0.
    QTest::newRow("this term") << int(Period::Term) << QStringList{"20", "0"} << QStringList{"", ""}
                               << QStringList{"レベル2", "全体"} << 2 << true;
    QTest::newRow("this school year") << int(Period::SchoolYear) << QStringList{"20", "0"}
                                      << QStringList{"", ""} << QStringList{"レベル2", "全体"} << 2 << true;
    // Picked as May through SetBetween: only the ten all-right questions, one divisor and no
    // missed problems.
    QTest::newRow("May, picked") << int(Period::Between) << QStringList{"10", "0"} << QStringList{"", ""}
                                 << QStringList{"レベル2", "全体"} << 1 << false;
}

void TestSummary::periodAppliesToEveryView()
{
    QFETCH(int, period);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, marks);
    QFETCH(QStringList, levelRows);
    QFETCH(int, divisors);
    QFETCH(bool, troubles);
    const QString folder = PeriodFolder();
    QVERIFY(!folder.isEmpty());
    const std::unique_ptr<SummaryWindow> window = ShowWindow(folder);
    QVERIFY(window);
    auto* chooser = window->findChild<PeriodChooser*>();
    QVERIFY(chooser);
    // The picked range is set before choosing, so the Between row uses May and the other rows
    // ignore it.
    chooser->SetBetween(QDate(2025, 5, 1), QDate(2025, 5, 31));
    chooser->Choose(Period(period));
    QCOMPARE(Column(TableModel(*window, "ClassTable"), 1), questions);
    QCOMPARE(Column(TableModel(*window, "ClassLevelTable"), StuckColumn), marks);
    QCOMPARE(Column(TableModel(*window, "LevelTable"), 0), levelRows);
    QCOMPARE(TableModel(*window, "DivisorTable")->rowCount(), divisors);
    QCOMPARE(TableModel(*window, "TroubleTable")->rowCount() > 0, troubles);
    Pages(*window)->setCurrentIndex(1);
    Grab(*window, QStringLiteral("period-") + QLatin1String(QTest::currentDataTag()));
    const FileResult<ClassSummary> summary = ReadFolderOnDisk(folder, {.keep = Keep::Days});
    QVERIFY(summary);
    // CSV lines: the header, the two pupils' all-levels rows, one level row for the first pupil,
    // and one more when the second pupil has questions in the range.
    QCOMPARE(SummaryCsv(*summary, chooser->Range()).count(QByteArrayLiteral("\r\n")),
             1 + 2 + (questions.at(1) == "0" ? 1 : 2));
}

void TestSummary::printFollowsTheScreensPeriod()
{
    const FileResult<ClassSummary> summary = ReadFolderOnDisk(Folder(), {.keep = Keep::Days});
    QVERIFY(summary);
    // Prints one view and counts its pages as printsClassThenOnePagePerPupil does; returns −1 when
    // printing fails.
    const auto pages = [&](const PrintView& view) {
        const QString path = dir_.filePath(QStringLiteral("view.pdf"));
        {
            QPdfWriter pdf(path);
            if (!PrintSummary(pdf, *summary, QStringLiteral("A:\\"), view))
                return qsizetype(-1);
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        return bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ");
    };
    // The class, its levels, its divisors and its problems, then one page
    // per pupil shown.
    QCOMPARE(pages({}), 4 + FixturePupils);
    // Two pupils, in the order 3 then 0: the four class pages and one page each.
    QCOMPARE(pages({.pupilOrder = {3, 0}}), 4 + 2);
    const QString grabs = qEnvironmentVariable(GrabVariable);
    if (!grabs.isEmpty()) {
        QFile::remove(QDir(grabs).filePath(QStringLiteral("print.pdf")));
        QVERIFY(QFile::copy(dir_.filePath(QStringLiteral("view.pdf")), QDir(grabs).filePath(QStringLiteral("print.pdf"))));
    }
}

void TestSummary::keyboardAndWindowFrame()
{
    const std::unique_ptr<SummaryWindow> window = ShowWindow(Folder());
    QVERIFY(window);
    // The window can be maximised, and its minimum size fits within the viewer's size.
    QVERIFY(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(window->minimumWidth() > 0 && window->minimumWidth() <= 1024);
    QVERIFY(window->minimumHeight() > 0 && window->minimumHeight() <= 740);

    // Enter presses the button that has the focus, whichever it is.
    QPushButton* open = nullptr;
    // The button is found by its text.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("フォルダを開く"))
            open = button;
    QVERIFY(open);
    open->setFocus();
    QSignalSpy pressed(open, &QPushButton::clicked);
    // The button opens a modal message because NoFileManager fails; this closes it from inside its
    // event loop.
    QTimer::singleShot(0, [] {
        if (QWidget* message = QApplication::activeModalWidget())
            message->close();
    });
    QTest::keyClick(open, Qt::Key_Return);
    // Return on the focused button gave exactly one click.
    QCOMPARE(pressed.size(), 1);

    // Esc closes the window from its tables too.
    QTest::keyClick(window->findChild<QTableView*>(QStringLiteral("ClassTable")), Qt::Key_Escape);
    // Escape pressed in the class table closes the whole window.
    QVERIFY(!window->isVisible());
}

void TestSummary::longNameLeavesLastDateInView()
{
    const QString folder = dir_.filePath(QStringLiteral("long-name"));
    // A name far too wide for its column.
    const QString name = QStringLiteral("じゅげむじゅげむごこうのすりきれかいじゃりすいぎょのすいぎょうまつうんらいまつふうらいまつ");
    QVERIFY(WriteSet(folder, name, QDate(2025, 6, 2), 1, 5, 0));
    const std::unique_ptr<SummaryWindow> window = ShowWindow(folder);
    QVERIFY(window);
    QCoreApplication::processEvents();
    QCOMPARE(window->size(), QSize(1024, 740));
    auto* table = window->findChild<QTableView*>(QStringLiteral("ClassTable"));
    const int last = table->model()->columnCount() - 1;
    QCOMPARE(table->model()->headerData(last, Qt::Horizontal).toString(), LastDateTitle);
    // The last-date column ends inside the viewport: the name column gives way, not the date.
    QVERIFY(table->columnViewportPosition(last) + table->columnWidth(last) <= table->viewport()->width());
    // The status is one line, cut short rather than broken mid-word.
    auto* status = window->findChild<QLabel*>(QStringLiteral("Status"));
    QVERIFY(!status->wordWrap());
    // Less than two line spacings high and narrower than the full text, so the label is cut rather
    // than wrapped.
    QVERIFY(status->minimumSizeHint().height() < 2 * status->fontMetrics().lineSpacing());
    QVERIFY(status->minimumSizeHint().width() < status->fontMetrics().horizontalAdvance(status->text()));
    Grab(*window, QStringLiteral("long-name"));
}

void TestSummary::folderThatCannotBeOpenedIsShownToCopy()
{
    const std::unique_ptr<SummaryWindow> window = ShowWindow(Folder());
    QVERIFY(window);
    QString text;
    Qt::TextInteractionFlags flags;
    // Reads the message's text and whether it can be selected, from inside its event loop, then
    // accepts it.
    QTimer::singleShot(0, [&] {
        if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = message->text();
            flags = message->textInteractionFlags();
            message->accept();
        }
    });
    // The click tries to open the folder through NoFileManager, which fails, so the message
    // appears.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("フォルダを開く"))
            button->click();
    QVERIFY2(text.contains(FolderOnDisk(Folder()).path), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("見つかりません")), qPrintable(text));
    // The path in the message can be selected with the mouse, so it can be copied.
    QVERIFY(flags.testFlag(Qt::TextSelectableByMouse));
}

void TestSummary::periodFieldsShowThePeriod_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // Today is Wednesday 11 June 2025; the records run from 10 March to 10 June.
    QTest::newRow("everything") << int(Period::All) << QDate(2025, 3, 10) << QDate(2025, 6, 10);
    QTest::newRow("this week") << int(Period::Week) << QDate(2025, 6, 9) << QDate(2025, 6, 15);
    QTest::newRow("this month") << int(Period::Month) << QDate(2025, 6, 1) << QDate(2025, 6, 30);
    QTest::newRow("this term") << int(Period::Term) << QDate(2025, 4, 1) << QDate(2025, 7, 31);
    QTest::newRow("this school year") << int(Period::SchoolYear) << QDate(2025, 4, 1) << QDate(2026, 3, 31);
    QTest::newRow("picked") << int(Period::Between) << QDate(2025, 5, 1) << QDate(2025, 5, 31);
}

void TestSummary::periodFieldsShowThePeriod()
{
    QFETCH(int, period);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const QString folder = PeriodFolder();
    QVERIFY(!folder.isEmpty());
    const std::unique_ptr<SummaryWindow> window = ShowWindow(folder);
    QVERIFY(window);
    auto* chooser = window->findChild<PeriodChooser*>();
    QVERIFY(chooser->SetBetween(QDate(2025, 5, 1), QDate(2025, 5, 31)));
    // From another period, so that the fields change.
    chooser->Choose(period == int(Period::Week) ? Period::Month : Period::Week);
    chooser->Choose(Period(period));
    auto* from = window->findChild<QDateEdit*>(QStringLiteral("PeriodFirst"));
    auto* to = window->findChild<QDateEdit*>(QStringLiteral("PeriodLast"));
    QCOMPARE(from->date(), first);
    QCOMPARE(to->date(), last);
    // The fields can be edited only for a picked range.
    QCOMPARE(from->isEnabled(), period == int(Period::Between));
    // For everything, Range() is not compared with the fields.
    if (period != int(Period::All))
        QCOMPARE(chooser->Range().first, first);
    Grab(*window, QStringLiteral("fields-") + QLatin1String(QTest::currentDataTag()));
}

void TestSummary::reversedRangeCannotBeChosen()
{
    const QString folder = PeriodFolder();
    QVERIFY(!folder.isEmpty());
    const std::unique_ptr<SummaryWindow> window = ShowWindow(folder);
    QVERIFY(window);
    auto* chooser = window->findChild<PeriodChooser*>();
    chooser->Choose(Period::Between);
    // A valid range is set first, and the spy is created after it, so only the refused call is
    // watched.
    QVERIFY(chooser->SetBetween(QDate(2025, 4, 10), QDate(2025, 4, 20)));
    QSignalSpy changed(chooser, &PeriodChooser::changed);
    // Refused whole: the period stays.
    QVERIFY(!chooser->SetBetween(QDate(2025, 4, 20), QDate(2025, 4, 10)));
    // The refused call left both ends as they were and sent no change.
    QCOMPARE(chooser->Range().first, QDate(2025, 4, 10));
    QCOMPARE(chooser->Range().last, QDate(2025, 4, 20));
    QCOMPARE(changed.size(), 0);
    // Typed or picked on the calendar, a から after まで is out of reach.
    auto* from = window->findChild<QDateEdit*>(QStringLiteral("PeriodFirst"));
    auto* to = window->findChild<QDateEdit*>(QStringLiteral("PeriodLast"));
    // Each field's limit is the other field's date, so neither field can pass the other.
    QCOMPARE(from->maximumDate(), QDate(2025, 4, 20));
    QCOMPARE(to->minimumDate(), QDate(2025, 4, 10));
    // A date beyond the limit is clamped by QDateEdit, so the range never reverses.
    from->setDate(QDate(2025, 4, 25));
    QVERIFY(chooser->Range().first <= chooser->Range().last);
    to->setDate(QDate(2025, 4, 1));
    QVERIFY(chooser->Range().first <= chooser->Range().last);
    // Moving まで on first lets から follow.
    to->setDate(QDate(2025, 5, 31));
    from->setDate(QDate(2025, 5, 1));
    QCOMPARE(chooser->Range().first, QDate(2025, 5, 1));
    QCOMPARE(chooser->Range().last, QDate(2025, 5, 31));
    // The table follows the new range and counts only the May set.
    QCOMPARE(Column(TableModel(*window, "ClassTable"), 1), QStringList({"10", "0"}));
}

void TestSummary::stuckNamesItsLevel()
{
    const QString folder = PaperFolder();
    QVERIFY(!folder.isEmpty());
    const std::unique_ptr<SummaryWindow> window = ShowWindow(folder);
    QVERIFY(window);
    // The class-by-level page.
    Pages(*window)->setCurrentIndex(1);
    auto* table = window->findChild<QTableView*>(QStringLiteral("ClassLevelTable"));
    QAbstractItemModel* model = table->model();
    // いとう is stuck at level 6, the last played, though level 8 is redder.
    const QStringList names = Column(model, 0);
    // Found by name, because the row order is the table's own.
    const int ito = int(names.indexOf(QStringLiteral("いとう")));
    QVERIFY(ito >= 0);
    // Level 6 was played last: 46 of 100 right is 46%, with at least 10 questions and under 50%.
    // Level 8, 10 of 100, is lower but was played earlier.
    QCOMPARE(model->index(ito, StuckColumn).data().toString(), QStringLiteral("つまずき L6"));
    // Only level 6's cell carries the outline of the stuck level.
    for (int level = FirstLevel; level <= LastLevel; ++level)
        QCOMPARE(model->index(ito, FirstLevelColumn + level - FirstLevel).data(SummaryTableModel::OutlineRole).toBool(),
                 level == 6);
    // Another pupil's level 6 cell, not stuck, has no outline.
    QVERIFY(!model->index(int(names.indexOf(QStringLiteral("あおき"))), FirstLevelColumn + 5)
                 .data(SummaryTableModel::OutlineRole)
                 .toBool());
    // The first click on the mark's title puts the marked first.
    QHeaderView* header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(StuckColumn) + header->sectionSize(StuckColumn) / 2,
                             header->height() / 2));
    QCOMPARE(header->sortIndicatorSection(), StuckColumn);
    // One click on the mark's title puts the marked row first.
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("いとう"));
    Grab(*window, QStringLiteral("stuck-level"));

    // A click on the mark opens いとう at level 6, the chart included.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(0, StuckColumn)).center());
    // The click returns to the class page, with the chart set to level 6 and level 6's row
    // current.
    QCOMPARE(Pages(*window)->currentIndex(), 0);
    auto* chartLevel = window->findChild<QComboBox*>(QStringLiteral("ChartLevel"));
    QCOMPARE(chartLevel->currentData().toInt(), 6);
    QChart* chart = window->findChild<QChartView*>(QStringLiteral("PupilChart"))->chart();
    QVERIFY2(chart->title().contains(QStringLiteral("レベル6")), qPrintable(chart->title()));
    auto* levels = window->findChild<QTableView*>(QStringLiteral("LevelTable"));
    QCOMPARE(levels->currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("レベル6"));
    // A level's cell, the same at that level.
    Pages(*window)->setCurrentIndex(1);
    // Level 3's cell: 43 right and 57 others make 100 questions on one day, drawn as a single bar
    // at 0.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(model->index(0, FirstLevelColumn + 2)).center());
    QCOMPARE(chartLevel->currentData().toInt(), 3);
    chart = window->findChild<QChartView*>(QStringLiteral("PupilChart"))->chart();
    QVERIFY2(chart->title().contains(QStringLiteral("レベル3")), qPrintable(chart->title()));
    QCOMPARE(ChartPoints(chart).first(), QuestionsLegend + QStringLiteral(" 0:100"));
}

void TestSummary::tabLeavesTheClassTable()
{
    const std::unique_ptr<SummaryWindow> window = ShowWindow(Folder());
    QVERIFY(window);
    window->activateWindow();
    auto* table = window->findChild<QTableView*>(QStringLiteral("ClassTable"));
    // Focus starts in the class table, with row 0 current.
    table->setFocus();
    QVERIFY(table->hasFocus());
    QCOMPARE(table->currentIndex().row(), 0);
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 1);
    // Right and then Up bring the current row back to 0: these keys move between rows.
    QTest::keyClick(table, Qt::Key_Right);
    QTest::keyClick(table, Qt::Key_Up);
    QCOMPARE(table->currentIndex().row(), 0);
    // Tab leaves the table instead of moving to the next cell, and the current row stays.
    QTest::keyClick(table, Qt::Key_Tab);
    QVERIFY(!table->hasFocus());
    QCOMPARE(table->currentIndex().row(), 0);
    // The other tables keep tab navigation off as well.
    for (const char* name : {"ClassLevelTable", "DivisorTable", "LevelTable", "TroubleTable"})
        QVERIFY(!window->findChild<QTableView*>(QLatin1String(name))->tabKeyNavigation());
}

void TestSummary::classPageShowsTwentyPupils()
{
    const QString folder = dir_.filePath(QStringLiteral("thirty-five-unread"));
    // Deep in a long path, with a file that is not a record.
    const QString deep = folder + QStringLiteral("/") + QString(60, QLatin1Char('d'));
    // Two files per pupil over 30 days, written from seed 11; the file written after them is not a
    // record.
    FolderShape shape;
    shape.filesPerPupil = 2;
    shape.days = 30;
    QVERIFY(WriteRecordFolder(deep, shape, 11).written);
    // Not a record, so it counts as one unread file and no unread lines.
    testing::WriteFileBytes(QDir(deep).filePath(QStringLiteral("メモ.rec")), QByteArrayLiteral("memo"));
    auto window = std::make_unique<SummaryWindow>(TestDisk(), FolderOnDisk(deep), nullptr, TestServices);
    QSignalSpy ready(window.get(), &SummaryWindow::ready);
    // 768 high here, taller than ShowWindow's 740.
    window->resize(1024, 768);
    window->show();
    QVERIFY(!ready.isEmpty() || ready.wait(ReadMilliseconds));
    QVERIFY(window->Summary() && window->Summary()->pupils.size() >= 20);
    QCoreApplication::processEvents();
    auto* table = window->findChild<QTableView*>(QStringLiteral("ClassTable"));
    constexpr int Twentieth = 19;
    // Row 20, index 19, ends inside the viewport without scrolling.
    QVERIFY2(table->rowViewportPosition(Twentieth) + table->rowHeight(Twentieth) <= table->viewport()->height(),
             qPrintable(QStringLiteral("%1 + %2 > %3")
                            .arg(table->rowViewportPosition(Twentieth))
                            .arg(table->rowHeight(Twentieth))
                            .arg(table->viewport()->height())));
    // The count of what was not read stays in view, on the button to it.
    auto* skipped = window->findChild<QPushButton*>(QStringLiteral("SkippedButton"));
    QVERIFY(skipped->isVisible());
    QCOMPARE(skipped->text(), QStringLiteral("読めなかったファイル 1・行 0"));
    // The button stays within the window's width.
    QVERIFY(skipped->geometry().right() <= window->width());
    auto* counts = window->findChild<QLabel*>(QStringLiteral("Counts"));
    QVERIFY(counts->isVisible() && counts->width() >= counts->sizeHint().width());
    // The path cut short in its middle: its end, the folder, stays.
    auto* status = window->findChild<QLabel*>(QStringLiteral("Status"));
    // The status is narrower than its text, so the long path is cut.
    QVERIFY(status->width() < status->fontMetrics().horizontalAdvance(status->text()));
    Grab(*window, QStringLiteral("class-768"));
}

void TestSummary::namesSortInJapaneseOrder()
{
    const QString folder = dir_.filePath(QStringLiteral("names"));
    // Three names in hiragana and one in katakana, all on the same day.
    for (const char* name : {"うえだ", "イトウ", "あおき", "かとう"})
        QVERIFY(WriteSet(folder, QString::fromUtf8(name), QDate(2025, 6, 2), 1, 3, 0));
    const std::unique_ptr<SummaryWindow> window = ShowWindow(folder);
    QVERIFY(window);
    for (const char* name : {"ClassTable", "ClassLevelTable"}) {
        auto* table = window->findChild<QTableView*>(QLatin1String(name));
        // Both tables must sort names the same way.
        table->sortByColumn(0, Qt::AscendingOrder);
        // By their reading, katakana among hiragana; not by character code.
        QCOMPARE(Column(table->model(), 0), QStringList({"あおき", "イトウ", "うえだ", "かとう"}));
    }
}

void TestSummary::emptyListSaysSo()
{
    const QString folder = dir_.filePath(QStringLiteral("all-right"));
    QVERIFY(WriteSet(folder, QStringLiteral("あおき"), QDate(2025, 6, 2), 1, 3, 0));
    const std::unique_ptr<SummaryWindow> window = ShowWindow(folder);
    QVERIFY(window);
    auto* trouble = window->findChild<QTableView*>(QStringLiteral("TroubleTable"));
    // The detail tab widget is two parents up, past its internal stacked widget.
    auto* detail = qobject_cast<QTabWidget*>(trouble->parentWidget()->parentWidget());
    detail->setCurrentWidget(trouble);
    QCOMPARE(trouble->model()->rowCount(), 0);
    // The note is a child of the empty table, shown over it.
    auto* note = trouble->findChild<QLabel*>(QStringLiteral("EmptyNote"));
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("ありません"));
    // The level table has rows, so its note stays hidden.
    QVERIFY(!window->findChild<QTableView*>(QStringLiteral("LevelTable"))
                 ->findChild<QLabel*>(QStringLiteral("EmptyNote"))
                 ->isVisibleTo(window.get()));
    Grab(*window, QStringLiteral("empty-problems"));
}

void TestSummary::chartKeepsEmptyDaysInPlace()
{
    // Monday, Wednesday, then a Monday three weeks on: by weeks, two empty
    // weeks between.
    const QString folder = dir_.filePath(QStringLiteral("gaps"));
    // Three questions on the first Monday and two on the Wednesday after make week 0's 5. Four
    // more three Mondays later sit at week 3, with weeks 1 and 2 as bars of 0.
    QVERIFY(WriteSet(folder, QStringLiteral("あおき"), QDate(2025, 5, 5), 1, 3, 0));
    QVERIFY(WriteSet(folder, QStringLiteral("あおき"), QDate(2025, 5, 7), 1, 2, 0));
    QVERIFY(WriteSet(folder, QStringLiteral("あおき"), QDate(2025, 5, 26), 1, 4, 0));
    const FileResult<ClassSummary> summary = ReadFolderOnDisk(folder, {.keep = Keep::Days});
    QVERIFY(summary);
    // With no range or level given, MakePupilChart draws the all-levels chart.
    const std::unique_ptr<QChart> weeks(MakePupilChart(summary->pupils.first()));
    QCOMPARE(ChartPoints(weeks.get()),
             (QStringList{QuestionsLegend + QStringLiteral(" 0:5 1:0 2:0 3:4"), RateLegend + QStringLiteral(" 0:100 3:100"),
                          SecondsLegend + QStringLiteral(" 0:5 3:5")}));
    QCOMPARE(weeks->title(), QStringLiteral("あおき さんの記録　全体（1週ごと）"));
    // Within a fortnight, by days: Tuesday stays empty.
    const std::unique_ptr<QChart> days(
        MakePupilChart(summary->pupils.first(), {QDate(2025, 5, 1), QDate(2025, 5, 10)}, 1));
    // The range and level 1 keep only the first two sets, two days apart, so the axis counts days:
    // Monday 0, Tuesday 1 empty, Wednesday 2.
    QCOMPARE(ChartPoints(days.get()).first(), QuestionsLegend + QStringLiteral(" 0:3 1:0 2:2"));
    QCOMPARE(days->title(), QStringLiteral("あおき さんの記録　レベル1（1日ごと）"));
}

void TestSummary::calendarIsJapanese()
{
    const std::unique_ptr<SummaryWindow> window = ShowWindow(Folder());
    QVERIFY(window);
    auto* from = window->findChild<QDateEdit*>(QStringLiteral("PeriodFirst"));
    QCalendarWidget* calendar = from->calendarWidget();
    QVERIFY(calendar);
    // The calendar is Japanese whatever the system locale, with Monday as the first day of the
    // week.
    QCOMPARE(calendar->locale().language(), QLocale::Japanese);
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
    QCOMPARE(calendar->locale().dayName(1, QLocale::NarrowFormat), QStringLiteral("月"));
    // The calendar is moved to a month whose month-button text is known.
    calendar->setSelectedDate(QDate(2026, 4, 1));
    calendar->setCurrentPage(2026, 4);
    QStringList buttons;
    // The month name is shown on one of the calendar's tool buttons.
    for (const QToolButton* button : calendar->findChildren<QToolButton*>())
        buttons << button->text();
    QVERIFY2(buttons.contains(QStringLiteral("4月")), qPrintable(buttons.join(QLatin1Char(','))));
    const QString grabs = qEnvironmentVariable(GrabVariable);
    calendar->resize(calendar->sizeHint());
    if (!grabs.isEmpty())
        QVERIFY(calendar->grab().save(QDir(grabs).filePath(QStringLiteral("calendar.png"))));
}

void TestSummary::saveDialogDatesAreJapanese()
{
    const QString folder = dir_.filePath(QStringLiteral("dialog"));
    QVERIFY(WriteSet(folder, QStringLiteral("あき"), QDate(2025, 5, 20), 1, 1, 0));
    const QString file = QStringLiteral("あき_0520_1000.REC");
    QFileDialog dialog;
    // Sets up the dialog as the window's save does, for a CSV file beside the records.
    SetUpSaveDialog(dialog, QDir(folder).filePath(QStringLiteral("まとめ.csv")), QStringLiteral("CSV (*.csv)"));
    auto* files = dialog.findChild<QFileSystemModel*>();
    QVERIFY(files && dialog.proxyModel());
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    dialog.show();
    // Column 3 of QFileSystemModel is the modification date.
    const QModelIndex source = files->index(QDir(folder).filePath(file), 3);
    // The model loads the folder in the background; QTRY_VERIFY polls until the file and its date
    // are there.
    QTRY_VERIFY(source.isValid() && files->lastModified(source).isValid());
    // The text as the dialog's proxy model shows it.
    const QString shown = dialog.proxyModel()->mapFromSource(source).data().toString();
    // 2025/05/20 10:30, whatever the system's locale.
    QCOMPARE(shown, QLocale(QLocale::Japanese, QLocale::Japan)
                        .toString(QDateTime(QDate(2025, 5, 20), QTime(10, 30)), QLocale::ShortFormat));
    QVERIFY2(shown.startsWith(QStringLiteral("2025/05/20")), qPrintable(shown));
    dialog.reject();
}

QString TestSummary::PaperFolder()
{
    const QString folder = dir_.filePath(QStringLiteral("paper"));
    // Built once, then reused as it is by each slot that reads it.
    if (QFileInfo::exists(folder))
        return folder;
    const QString longName = QStringLiteral("オニール・ケイトリン＝アレクサンドラ三世");
    // Fails at once if the long name is not 20 characters, a length the grid slot relies on to see
    // the name cut.
    bool written = longName.size() == 20;
    // One level a day, in June of the school year.
    for (int level = FirstLevel; level <= LastLevel; ++level) {
        // Each level is played on its own day. 98 + 74 = 172 questions, and 98 / 172 = 0.5698,
        // printed as 57.0%. The stuck pupil gets 40 + level right at most levels but 10 at level
        // 8, and plays level 6 LastLevel days later, last of all.
        const QDate day = QDate(2025, 6, 1).addDays(level);
        // 98 of 172 at the first try: 57.0 %.
        written = written && WriteSet(folder, longName, day, level, 98, 74)
            && WriteSet(folder, QStringLiteral("あおき"), day, level, 103, 0)
            // 40 of 100 at level 6, played last; 10 of 100 at level 8 before.
            && WriteSet(folder, QStringLiteral("いとう"), level == 6 ? day.addDays(LastLevel) : day, level,
                        level == 8 ? 10 : 40 + level, level == 8 ? 90 : 60 - level);
    }
    // One pupil has records only in the last school year, so none in the term.
    written = written && WriteSet(folder, QStringLiteral("けん"), QDate(2025, 3, 10), 1, 3, 0);
    return written ? folder : QString();
}

namespace {

// Words of a page on one line, left to right.
QList<PdfWord> LineOf(const QList<PdfWord>& words, const PdfWord& on)
{
    // Keeps the words on the same page whose vertical centre lies within half the reference word's
    // height of that word's centre, then sorts them left to right.
    QList<PdfWord> line;
    for (const PdfWord& word : words)
        if (word.page == on.page && std::abs(word.box.center().y() - on.box.center().y()) < on.box.height() / 2)
            line.append(word);
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
    return line;
}

} // namespace

void TestSummary::printedGridHoldsWholeFigures_data()
{
    QTest::addColumn<int>("part");
    QTest::newRow("class by level") << int(PrintPart::ClassLevels);
    QTest::newRow("class table") << int(PrintPart::Class);
}

void TestSummary::printedGridHoldsWholeFigures()
{
    QFETCH(int, part);
    const QString folder = PaperFolder();
    QVERIFY(!folder.isEmpty());
    const FileResult<ClassSummary> summary = ReadFolderOnDisk(folder, {.keep = Keep::Days});
    QVERIFY(summary);
    // Either the class-by-level grid or the class table, as the row asks.
    const bool grid = part == int(PrintPart::ClassLevels);
    const QString path = dir_.filePath(QStringLiteral("grid.pdf"));
    {
        QPdfWriter pdf(path);
        QVERIFY(PrintSummary(pdf, *summary, QStringLiteral("A:\\"), {.part = PrintPart(part)}));
    }
    // PdfWords gives each word with its page and box; an empty list means nothing was read.
    const QList<PdfWord> words = PdfWords(path);
    QVERIFY2(!words.isEmpty(), "pdftotext (poppler-utils) read nothing");
    const QStringList titles = grid ? ClassLevelTitles() : ClassTitles();
    const QList<SummaryRow> rows = grid ? ClassLevelRows(*summary) : ClassRows(*summary);
    // The columns' left edges: where their titles begin.
    const auto title = std::find_if(words.begin(), words.end(), [&](const PdfWord& word) {
        // The header line is found through the first word of the second title.
        return word.text == titles.at(1).split(QLatin1Char(' ')).first();
    });
    QVERIFY(title != words.end());
    QList<qreal> edges;
    // Column edges are the left ends of the title words on that line. Titles 2 to 5 of the class
    // table may be split into several words, so for that table their first parts are matched by
    // prefix.
    for (const PdfWord& word : LineOf(words, *title))
        if (word.text == NameTitle || titles.contains(word.text) || (grid && word.text == StuckText)
            || (!grid && titles.at(2).startsWith(word.text)) || (!grid && titles.at(3).startsWith(word.text))
            || (!grid && titles.at(4).startsWith(word.text)) || (!grid && titles.at(5).startsWith(word.text)))
            edges << word.box.left();
    // One edge per title; otherwise a column was not found.
    QCOMPARE(edges.size(), titles.size());
    constexpr qreal Slack = 0.5;
    // A far right edge closes the last column.
    edges << edges.last() + (edges.last() - edges.first()) * 10;   // beyond the last column
    for (const SummaryRow& row : rows) {
        const QString name = row.first().text;
        // The name whole, or cut short with "…" at a character.
        const auto named = std::find_if(words.begin(), words.end(), [&](const PdfWord& word) {
            // The name lies left of column 1 and is either whole or cut with an ellipsis at a
            // character; one-character words are skipped.
            return word.box.left() < edges.at(1) && word.text.size() > 1
                && (word.text == name || (word.text.endsWith(QChar(u'\u2026')) && name.startsWith(word.text.chopped(1))));
        });
        QVERIFY2(named != words.end(), qPrintable(name));
        QVERIFY(named->box.right() <= edges.at(1));
        // The 20-character name does not fit the grid and must be cut.
        if (name.size() == 20 && grid)
            QVERIFY2(named->text.endsWith(QChar(u'\u2026')), qPrintable(named->text));
        const QList<PdfWord> line = LineOf(words, *named);
        // Every figure whole, in its column: the screen's texts word by word.
        QStringList printed;
        QStringList shown;
        // Each non-empty cell's words, split at blanks, must lie within that column's edges, with
        // half a point of slack. printed and shown are compared in column order.
        for (qsizetype column = 1; column < row.size(); ++column) {
            if (row.at(column).text.isEmpty())
                continue;
            shown << row.at(column).text.split(QLatin1Char(' '));
            for (const PdfWord& word : line)
                if (word.box.left() >= edges.at(column) - Slack && word.box.right() <= edges.at(column + 1) + Slack)
                    printed << word.text;
        }
        QCOMPARE(printed, shown);
    }
    // Only the long-named pupil prints 57.0% and 172 questions, once at each level.
    if (grid) {
        // The figures the CSV gives: 57.0 % of 172 at every level.
        const QByteArray csv = SummaryCsv(*summary);
        // The CSV holds the same 172, 98, 74 and 57.0 in one row.
        QVERIFY(csv.contains(",172,98,0,74,57.0"));
        const qsizetype rates = std::count_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == QStringLiteral("57.0%"); });
        const qsizetype counts = std::count_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == QStringLiteral("172問"); });
        QCOMPARE(rates, qsizetype(LastLevel));
        QCOMPARE(counts, qsizetype(LastLevel));
    }
    const QString grabs = qEnvironmentVariable(GrabVariable);
    if (!grabs.isEmpty()) {
        const QString target = QDir(grabs).filePath(grid ? QStringLiteral("printed-grid.pdf") : QStringLiteral("printed-class.pdf"));
        QFile::remove(target);
        QVERIFY(QFile::copy(path, target));
    }
}

void TestSummary::printsWhatIsChosen()
{
    const QString folder = PaperFolder();
    QVERIFY(!folder.isEmpty());
    const FileResult<ClassSummary> summary = ReadFolderOnDisk(folder, {.keep = Keep::Days});
    QVERIFY(summary);
    const QString path = dir_.filePath(QStringLiteral("chosen.pdf"));
    // Prints a view and reads back its words; an empty list when printing fails, which pages
    // counts as 0 pages.
    const auto print = [&](const PrintView& view) {
        {
            QPdfWriter pdf(path);
            if (!PrintSummary(pdf, *summary, QStringLiteral("A:\\"), view))
                return QList<PdfWord>();
        }
        return PdfWords(path);
    };
    // The page of the last word is the page count.
    const auto pages = [](const QList<PdfWord>& words) { return words.isEmpty() ? 0 : words.last().page; };
    // pdftotext breaks Japanese text into words of one script: the words
    // run together, the text without blanks.
    const auto has = [](const QList<PdfWord>& words, QString text) {
        // Blanks, both plain and ideographic, are removed from the text looked for, because the
        // words are joined without them.
        QString all;
        for (const PdfWord& word : words)
            all += word.text;
        return all.contains(text.remove(QLatin1Char(' ')).remove(QChar(u'\u3000')));
    };
    // The index, in the summary's order, of the pupil stuck at level 6.
    const int ito = int(std::find_if(summary->pupils.begin(), summary->pupils.end(),
                                     [](const PupilSummary& p) { return p.name == QStringLiteral("いとう"); })
                        - summary->pupils.begin());
    // The term leaves out the pupil whose records are all from the last school year.
    const DateRange term{QDate(2025, 4, 1), QDate(2025, 7, 31)};

    // One pupil: one page, its chart of the level named in its title.
    QList<PdfWord> words = print({.range = term, .chartLevel = 6, .part = PrintPart::Pupil, .pupil = ito});
    // One pupil prints one page, and the level given appears in the chart's title.
    QCOMPARE(pages(words), 1);
    QVERIFY(has(words, QStringLiteral("いとう")));
    QVERIFY(has(words, QStringLiteral("レベル6（1日ごと）")));
    // Without a level, the chart is of all levels.
    words = print({.range = term, .part = PrintPart::Pupil, .pupil = ito});
    QVERIFY(has(words, QStringLiteral("全体（1日ごと）")));
    QVERIFY(!has(words, QStringLiteral("レベル6（")));
    // The class by level fits on one page.
    QCOMPARE(pages(print({.range = term, .part = PrintPart::ClassLevels})), 1);
    // The divisors take two pages.
    QCOMPARE(pages(print({.range = term, .part = PrintPart::Divisors})), 2);

    // The class: its four pages and the three with records; けん by name.
    words = print({.range = term, .part = PrintPart::Class});
    // The class: four class pages and three pupils with records in the term; the fourth pupil is
    // named on a without-records line.
    QCOMPARE(pages(words), 4 + 3);
    QVERIFY(has(words, WithoutRecordsText.arg(QStringLiteral("けん"))));
    // Every pupil: けん's page too.
    words = print({.range = term, .part = PrintPart::EveryPupil});
    // Every pupil: four class pages plus one page per pupil, including the pupil without records,
    // and no without-records line.
    QCOMPARE(pages(words), 4 + 4);
    QVERIFY(!has(words, WithoutRecordsText.arg(QString())));

    // The print dialog's page range: pages 2 and 3 of the class.
    words = print({.range = term, .part = PrintPart::Class, .firstPage = 2, .lastPage = 3});
    // Pages 2 and 3 only: the class's level page, without the first page.
    QCOMPARE(pages(words), 2);
    QVERIFY(has(words, QStringLiteral("クラスのレベル")));
    QVERIFY(!has(words, QStringLiteral("クラスのまとめ")));
}

void TestSummary::printAsksForThePageShownFirst()
{
    const std::unique_ptr<SummaryWindow> window = ShowWindow(Folder());
    QVERIFY(window);
    QPushButton* print = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("印刷"))
            print = button;
    QVERIFY(print);
    // Clicks the print button and reads the modal choice dialog from inside its event loop: the
    // checked radio button's text, the part and the chart level. It then rejects the dialog.
    const auto ask = [&] {
        QString checked;
        int part = -1;
        int level = -1;
        QTimer::singleShot(0, window.get(), [&] {
            auto* choice = qobject_cast<PrintChoiceDialog*>(QApplication::activeModalWidget());
            if (!choice)
                return;
            for (const QRadioButton* button : choice->findChildren<QRadioButton*>())
                if (button->isChecked())
                    checked = button->text();
            part = int(choice->Part());
            level = choice->ChartLevel();
            Grab(*choice, QStringLiteral("print-choice"));
            choice->reject();
        });
        print->click();
        return std::tuple(checked, part, level);
    };
    // On the class page, the pupil chosen; the chart of all levels, whatever
    // the screen's chart shows.
    window->findChild<QComboBox*>(QStringLiteral("ChartLevel"))->setCurrentIndex(3);
    // The class page proposes the current pupil's page, the first pupil's, with the chart of all
    // levels, although the screen's chart is set to index 3.
    QCOMPARE(ask(), std::tuple(QStringLiteral("このページ（%1 さん）").arg(Mari), int(PrintPart::Pupil), AllLevels));
    Pages(*window)->setCurrentIndex(1);
    // The class-by-level page proposes its own part.
    QCOMPARE(std::get<1>(ask()), int(PrintPart::ClassLevels));
    Pages(*window)->setCurrentIndex(2);
    // The divisor page proposes its own page, with the all-levels chart level.
    QCOMPARE(ask(), std::tuple(QStringLiteral("このページ（よくまちがえる問題）"), int(PrintPart::Divisors), AllLevels));
}

// Creates the QApplication that the widgets need and runs the slots in order.
QTEST_MAIN(TestSummary)
#include "tst_summary.moc"
