#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "support/files_on_disk.h"
#include "support/class_fixture.h"
#include "support/fake_platform.h"
#include "support/record_folder_maker.h"
#include "support/reference_records.h"
#include "support/viewer_shown.h"
#include "ui/form2.h"
#include "records/summary_reading.h"
#include "problems/generation.h"
#include "problems/levels.h"
#include "records/class_figures.h"
#include "records/record_format.h"
#include "records/summary_csv.h"
#include "ui/summary/summary_print.h"
#include "ui/summary/summary_tables.h"
#include "ui/summary_module.h"

#include <QAbstractItemModel>
#include <QTableWidget>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace portena;
using namespace portena::testing;

namespace {

const QString Program = QStringLiteral(PORTENA_PROGRAM);
const QString Module = QStringLiteral(PORTENA_SUMMARY_MODULE);
const QString SummaryOption = QStringLiteral("--summary");
constexpr int ProcessMilliseconds = 30000;
constexpr int ReadMilliseconds = 30000;
// A folder where a developer may have the window's pages saved as PNG.
const char* const GrabVariable = "PORTENA_SUMMARY_GRABS";

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The program without any display: a window would fail to open.
Run RunProgram(const QString& program, const QStringList& arguments, const QString& dataHome = {},
               const QString& workingFolder = {})
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    if (!dataHome.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(ProcessMilliseconds) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QAbstractItemModel* TableModel(QWidget& window, const char* name)
{
    auto* table = window.findChild<QTableView*>(QLatin1String(name));
    return table ? table->model() : nullptr;
}

// Every row's texts, a row a line.
QStringList Rows(QAbstractItemModel* model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString RateText(std::optional<int> tenths)
{
    return tenths ? TenthsText(tenths) + QLatin1Char('%') : QString();
}

// The rows the reference reader's figures make, as the tables show them.
QString ReferenceFiguresRow(const QString& first, const reference::Figures& figures)
{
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
    QStringList rows;
    for (const DivisorFigures& figures : reference::FiguresByDivisor(records, level))
        rows << QStringLiteral("÷ %1|%2|%3|%4")
                    .arg(figures.divisor)
                    .arg(figures.questions)
                    .arg(figures.first)
                    .arg(RateText(figures.FirstTryRateTenths()));
    return rows;
}

// The chart's points: each series' name, then x:y for each point.
QStringList ChartPoints(QChart* chart)
{
    QStringList series;
    for (QAbstractSeries* line : chart->series()) {
        QStringList points{line->name()};
        for (const QPointF& point : static_cast<QLineSeries*>(line)->points())
            points << QStringLiteral("%1:%2").arg(point.x()).arg(point.y());
        series << points.join(QLatin1Char(' '));
    }
    return series;
}

QStringList ReferenceChartPoints(const reference::Pupil& pupil)
{
    constexpr double TenthsPerUnit = 10.0;
    const QList<reference::DayFigures> days = reference::FiguresByDay(pupil);
    QStringList rate{FirstTryRateTitle};
    QStringList seconds{MedianSecondsTitle};
    for (const reference::DayFigures& day : days) {
        const qint64 x = days.first().date.daysTo(day.date);
        if (const std::optional<int> tenths = day.figures.FirstTryRateTenths())
            rate << QStringLiteral("%1:%2").arg(x).arg(*tenths / TenthsPerUnit);
        if (const std::optional<int> tenths = day.figures.MedianSecondsTenths())
            seconds << QStringLiteral("%1:%2").arg(x).arg(*tenths / TenthsPerUnit);
    }
    return {rate.join(QLatin1Char(' ')), seconds.join(QLatin1Char(' '))};
}

QStringList Column(QAbstractItemModel* model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

} // namespace

class TestSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void commandWritesCsvWithoutDisplay();
    void commandMapsDrivePaths();
    void commandReadsConfiguredFolder();
    void commandRefusesUnreadableFolder();
    void commandLineIsParsedStrictly_data();
    void commandLineIsParsedStrictly();
    void commandFolderIsRelativeToTheWorkingFolder();
    void configuredRelativeFolderIsBesideTheProgram();
    void refusedConfiguredFolderIsNeverTheWorkingFolder_data();
    void refusedConfiguredFolderIsNeverTheWorkingFolder();
    void cp932NamedFilesAreRead();
    void helpInBothLanguages();

    void windowFillsItsTables();
    void windowMatchesReference_data();
    void windowMatchesReference();
    void tablesSortNumbers();
    void closingWhileReadingStops();
    void printsClassThenOnePagePerPupil();
    void viewerButtonOpensSummaryOverIt();

private:
    QString Folder() const { return dir_.filePath(QStringLiteral("class")); }
    // A copy of the program in a folder of its own, with RECDRV.DAT beside
    // it holding the lines; its path.
    QString ProgramCopy(const QString& folderName, const QStringList& recDrv);
    std::unique_ptr<QDialog> OpenWindow(const QString& folder);

    QTemporaryDir dir_;
};

void TestSummary::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(WriteClassFixture(Folder()));
}

void TestSummary::commandWritesCsvWithoutDisplay()
{
    const Run run = RunProgram(Program, {SummaryOption, Folder()});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, ClassFixtureCsv());
    // What was left out is told beside the table, on one line.
    QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("読めなかったファイル %1・行 %2\n")
                                             .arg(FixtureUnreadFiles)
                                             .arg(FixtureUnreadLines));
}

void TestSummary::commandMapsDrivePaths()
{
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
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("csv");
    const QString folder = Folder();
    QTest::newRow("--summary=DIR") << QStringList{QStringLiteral("--summary=") + folder} << 0 << true;
    QTest::newRow("--summary DIR") << QStringList{SummaryOption, folder} << 0 << true;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2 << false;
    QTest::newRow("unknown option after --summary") << QStringList{SummaryOption, QStringLiteral("--frobnicate")} << 2
                                                   << false;
    QTest::newRow("folder without --summary") << QStringList{folder} << 2 << false;
    QTest::newRow("two folders") << QStringList{SummaryOption, folder, folder} << 2 << false;
    QTest::newRow("empty folder") << QStringList{SummaryOption, QString()} << 2 << false;
    QTest::newRow("empty --summary=") << QStringList{QStringLiteral("--summary=")} << 2 << false;
    QTest::newRow("missing folder") << QStringList{SummaryOption, QStringLiteral("no/such/folder")} << 2 << false;
}

void TestSummary::commandLineIsParsedStrictly()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(bool, csv);
    // Run where the working folder holds records of its own: a slip must
    // never summarise them.
    QVERIFY(WriteClassFixture(dir_.filePath(QStringLiteral("cwd"))));
    const Run run = RunProgram(Program, arguments, {}, dir_.filePath(QStringLiteral("cwd")));
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, csv ? ClassFixtureCsv() : QByteArray());
    if (status == 2) {
        const QString message = QString::fromUtf8(run.err);
        QVERIFY2(!message.isEmpty(), "a refusal says why");
    }
}

void TestSummary::commandFolderIsRelativeToTheWorkingFolder()
{
    // "KIROKU" is read from where the shell stands, as any command does.
    QVERIFY(WriteClassFixture(dir_.filePath(QStringLiteral("shell/KIROKU"))));
    const QString copy = ProgramCopy(QStringLiteral("relative-program"), {});
    QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("relative-program/KIROKU"))));
    const Run run = RunProgram(copy, {SummaryOption, QStringLiteral("KIROKU")}, {}, dir_.filePath(QStringLiteral("shell")));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, ClassFixtureCsv());
}

void TestSummary::configuredRelativeFolderIsBesideTheProgram()
{
    // RECDRV.DAT names "KIROKU\": the folder beside the program, whatever
    // the working folder holds.
    const QString copy = ProgramCopy(QStringLiteral("configured-program"), {QStringLiteral("KIROKU\\")});
    const QString programFolder = QFileInfo(copy).path();
    QVERIFY(WriteClassFixture(programFolder + QStringLiteral("/KIROKU")));
    const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    testing::WriteFileBytes(elsewhere + QStringLiteral("/よそ_0101_0101.REC"), Cp932Lines({HeaderLine(QStringLiteral("よそ"))}));

    const Run run = RunProgram(copy, {SummaryOption}, {}, elsewhere);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, ClassFixtureCsv());

    // The window opened from the viewer reads the same folder.
    const DiskFiles disk(programFolder, dir_.filePath(QStringLiteral("drives")), {}, {});
    SummaryModule module({Module});
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere));
    FileResult<QDialog*> created = module.CreateForRecordDrive(disk, QStringLiteral("KIROKU\\"), nullptr);
    QDir::setCurrent(previous);
    QVERIFY(created && *created);
    const std::unique_ptr<QDialog> window(*created);
    QSignalSpy ready(window.get(), SIGNAL(ready()));
    window->show();
    QVERIFY(!ready.isEmpty() || ready.wait(ReadMilliseconds));
    QCOMPARE(Column(TableModel(*window, "ClassTable"), 0), QStringList({Mari, Ken, Hanako, Taro}));
    const QString status = window->findChild<QLabel*>(QStringLiteral("Status"))->text();
    QVERIFY2(status.contains(programFolder + QStringLiteral("/KIROKU")), qPrintable(status));
}

void TestSummary::refusedConfiguredFolderIsNeverTheWorkingFolder_data()
{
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
    FakeDialogs dialogs;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd));
    const FileResult<QDialog*> created = module.CreateForRecordDrive(disk, recordDrive, nullptr);
    module.ShowForRecordDrive(disk, dialogs, recordDrive, nullptr);
    QDir::setCurrent(previous);
    QVERIFY(!created);
    QVERIFY2(created.error().detail.contains(because), qPrintable(created.error().detail));
    QCOMPARE(dialogs.Messages, QStringList{SummaryUnavailableMessage});
    QVERIFY(dialogs.Contexts.first().detail.contains(because));
}

void TestSummary::cp932NamedFilesAreRead()
{
    // Copied from an older machine: the same class, every name in CP932.
    const QString utf8 = dir_.filePath(QStringLiteral("cp932-class"));
    QVERIFY(WriteClassFixture(utf8));
    QDir folder(utf8);
    QList<QByteArray> renamed;
    // Qt cannot remove a name that is not UTF-8 with the temporary folder.
    const auto removeRenamed = qScopeGuard([&renamed] {
        for (const QByteArray& path : renamed)
            ::unlink(path.constData());
    });
    for (const QString& name : folder.entryList(QDir::Files)) {
        QByteArray legacy;
        if (!EncodeCp932(name, legacy) || legacy == name.toUtf8())
            continue;
        const QByteArray from = QFile::encodeName(folder.filePath(name));
        const QByteArray to = QFile::encodeName(utf8) + '/' + legacy;
        QCOMPARE(std::rename(from.constData(), to.constData()), 0);
        renamed << to;
    }
    QVERIFY(!renamed.isEmpty());
    const Run run = RunProgram(Program, {SummaryOption, utf8});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, ClassFixtureCsv());
    QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("読めなかったファイル %1・行 %2\n")
                                             .arg(FixtureUnreadFiles)
                                             .arg(FixtureUnreadLines));
}

void TestSummary::helpInBothLanguages()
{
    const Run run = RunProgram(Program, {QStringLiteral("--help")});
    QCOMPARE(run.status, 0);
    const QString help = QString::fromUtf8(run.out);
    for (const QString& part : {QStringLiteral("使い方"), QStringLiteral("Usage"), SummaryOption,
                                QStringLiteral("A:\\"), QStringLiteral("RECDRV.DAT")})
        QVERIFY2(help.contains(part), qPrintable(part));
}

std::unique_ptr<QDialog> TestSummary::OpenWindow(const QString& folder)
{
    SummaryModule module({Module});
    std::unique_ptr<QDialog> window(module.Create(TestDisk(), FolderOnDisk(folder), nullptr));
    if (!window)
        return window;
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
    QCOMPARE(Column(pupils, 1), QStringList({"5", "0", "2", "9"}));
    QCOMPARE(Column(pupils, 4), QStringList({"2", "", "", "1"}));
    const QString status = window->findChild<QLabel*>(QStringLiteral("Status"))->text();
    QVERIFY2(status.contains(QStringLiteral("ファイル 2")) && status.contains(QStringLiteral("行 1")), qPrintable(status));
    // The count opens the list of what was left out, and why.
    auto* skippedButton = window->findChild<QPushButton*>(QStringLiteral("SkippedButton"));
    QVERIFY(skippedButton && !skippedButton->isHidden());
    QStringList skipped;
    QTimer::singleShot(0, window.get(), [&] {
        auto* list = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!list)
            return;
        const auto* table = list->findChild<QTableWidget*>(QStringLiteral("SkippedTable"));
        for (int row = 0; table && row < table->rowCount(); ++row)
            skipped << table->item(row, 0)->text() + QLatin1Char(' ') + table->item(row, 1)->text();
        list->reject();
    });
    skippedButton->click();
    QCOMPARE(skipped, (QStringList{QStringLiteral("じろう_0314_1030.REC ファイル全体"),
                                   QStringLiteral("たろう_0314_1025.REC 13"), QStringLiteral("メモ.rec ファイル全体")}));

    // The first pupil is chosen at once; choosing another shows that one.
    auto* classTable = window->findChild<QTableView*>(QStringLiteral("ClassTable"));
    QCOMPARE(Column(TableModel(*window, "LevelTable"), 0), QStringList({"レベル2", "全体"}));
    classTable->selectRow(3);
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("PupilName"))->text().contains(Taro));
    QCOMPARE(Column(TableModel(*window, "LevelTable"), 0), QStringList({"レベル1", "レベル3", "全体"}));
    QCOMPARE(Column(TableModel(*window, "LevelTable"), 5), QStringList({"57.1%", "100.0%", "66.7%"}));
    QCOMPARE(Column(TableModel(*window, "TroubleTable"), 0), QStringList({"12 ÷ 4 =", "81 ÷ 9 ="}));
    QChart* chart = window->findChild<QChartView*>(QStringLiteral("PupilChart"))->chart();
    QCOMPARE(chart->series().size(), 2);
    for (QAbstractSeries* series : chart->series())
        QCOMPARE(static_cast<QLineSeries*>(series)->count(), 2);

    QCOMPARE(Column(TableModel(*window, "DivisorTable"), 0).size(), 8);
    window->findChild<QComboBox*>(QStringLiteral("DivisorLevel"))->setCurrentIndex(1);
    QCOMPARE(Column(TableModel(*window, "DivisorTable"), 0), QStringList({"÷ 4", "÷ 9", "÷ 8", "÷ 7"}));

    // Each page as the teacher sees it, to look at.
    window->resize(1010, 735);
    const QString grabs = qEnvironmentVariable(GrabVariable);
    const auto grab = [&](const QString& name) {
        const QImage image = window->grab().toImage();
        QVERIFY(!image.isNull());
        if (!grabs.isEmpty())
            QVERIFY(image.save(QDir(grabs).filePath(name + QStringLiteral(".png"))));
    };
    grab(QStringLiteral("levels"));
    auto* chartView = window->findChild<QChartView*>(QStringLiteral("PupilChart"));
    auto* detail = qobject_cast<QTabWidget*>(chartView->parentWidget()->parentWidget());
    QVERIFY(detail);
    detail->setCurrentWidget(chartView);
    grab(QStringLiteral("chart"));
    detail->setCurrentIndex(detail->count() - 1);
    grab(QStringLiteral("problems"));
    auto* pages = window->findChild<QTabWidget*>();
    pages->setCurrentIndex(pages->count() - 1);
    grab(QStringLiteral("divisors"));
}

void TestSummary::windowMatchesReference_data()
{
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 3; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

void TestSummary::windowMatchesReference()
{
    QFETCH(int, seed);
    const QString folder = dir_.filePath(QStringLiteral("seed%1").arg(seed));
    FolderShape shape;
    shape.pupilsPerClass = int(DamagedFolderNames().size());
    shape.filesPerPupil = 6;
    shape.questionsPerSet = 6;
    shape.firstDay = QDate(2004, 12, 20);
    shape.days = 40;
    shape.damaged = true;
    QVERIFY(WriteRecordFolder(folder, shape, quint32(seed)).written);
    const FileResult<reference::ClassRecords> records = ReadReferenceOnDisk(folder);
    QVERIFY(records);

    const std::unique_ptr<QDialog> window = OpenWindow(folder);
    QVERIFY(window);
    QCOMPARE(Rows(TableModel(*window, "ClassTable")), ReferenceClassRows(*records));
    auto* classTable = window->findChild<QTableView*>(QStringLiteral("ClassTable"));
    auto* chart = window->findChild<QChartView*>(QStringLiteral("PupilChart"));
    for (int row = 0; row < records->pupils.size(); ++row) {
        classTable->selectRow(row);
        const reference::Pupil& pupil = records->pupils.at(row);
        QCOMPARE(Rows(TableModel(*window, "LevelTable")), ReferenceLevelRows(pupil));
        QCOMPARE(Rows(TableModel(*window, "TroubleTable")), ReferenceTroubleRows(pupil));
        QCOMPARE(ChartPoints(chart->chart()), ReferenceChartPoints(pupil));
    }
    auto* levels = window->findChild<QComboBox*>(QStringLiteral("DivisorLevel"));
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
    divisors->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(Column(divisors->model(), 0), QStringList({"÷ 3", "÷ 4", "÷ 6", "÷ 7", "÷ 8", "÷ 9", "÷ 12", "÷ 25"}));
    divisors->sortByColumn(3, Qt::DescendingOrder);
    QCOMPARE(Column(divisors->model(), 3).mid(0, 5),
             QStringList({"100.0%", "100.0%", "100.0%", "75.0%", "50.0%"}));

    // An empty figure sorts below every number.
    auto* pupils = window->findChild<QTableView*>(QStringLiteral("ClassTable"));
    pupils->sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(Column(pupils->model(), 0), QStringList({Ken, Hanako, Mari, Taro}));
}

void TestSummary::closingWhileReadingStops()
{
    const QString folder = dir_.filePath(QStringLiteral("many"));
    QVERIFY(QDir().mkpath(folder));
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
        QPdfWriter pdf(path);
        QVERIFY(PrintSummary(pdf, *summary, QStringLiteral("A:\\")));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
             1 + FixturePupils);
}

void TestSummary::viewerButtonOpensSummaryOverIt()
{
    DiskFiles disk(dir_.path(), dir_.filePath(QStringLiteral("drives")));
    FakeDialogs dialogs;
    RecordViewer viewer(disk, dialogs);
    const QString drive = Folder() + QLatin1Char('/');
    QStringList opened;
    QWidget* over = nullptr;
    viewer.SetSummaryOpener([&](const QString& recordDrive, QWidget* parent) {
        opened << recordDrive;
        over = parent;
    });
    QRect place;
    QFont font;
    QFont backFont;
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
    QVERIFY(viewer.Open(drive));
    QCOMPARE(place, QRect(752, 460, 245, 65));
    QCOMPARE(font, backFont);
    QCOMPARE(opened, QStringList({drive}));
    QCOMPARE(over, viewer.form());
}

QTEST_MAIN(TestSummary)
#include "tst_summary.moc"
