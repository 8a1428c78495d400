// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Figures of the class summary, against the floor of reading the same files
// measured in the same run.
//
// For each folder, made from a seed:
// - the reading floor: one thread lists the folder and opens, reads and
//   closes every file, nothing more;
// - "portena --summary FOLDER", the real program run as a process: its
//   time, the ratio to the floor, and its peak resident memory (ru_maxrss
//   of the child);
// - the summary window, in a child process of this program on the
//   offscreen platform: the time from its start to the class table, its
//   peak memory, the longest answer to a change of pupil, of the divisors'
//   level and of a range of days (chosen in the window, then its parts
//   computed one by one), the longest practice sheet made from the counts
//   in memory, and how long closing it takes while it reads;
// - "portena --worksheet --pupil NAME FOLDER" and "--worksheet --level 4
//   FOLDER", run in turns with --summary: their time against --summary's
//   and the floor's, and their peak memory;
// - with --share, the floor and "portena --summary" of the class year
//   through a FUSE file system (bench/slowfs.py, several requests at once)
//   that adds 2 ms to every open, as a file server across a network does:
//   root and python3-fusepy are needed, else it says why it is skipped.
//
//   bench_summary [--school] [--share] [--program PATH] [--runs N]
//   bench_summary --write FOLDER [--classes N]
//   bench_summary --folder FOLDER [--runs N]
//
// The class year (35 pupils, 200 Starts each) and a folder of 400 hard links
// to one 4 MiB record file always; with --school a school year of 30 such
// classes too, written to the temporary folder and removed afterwards. With
// --program, another build of portena is timed as well (--summary and the
// sheets), and its CSV compared with this one's. With --write, the school
// year is written to FOLDER and kept (or N classes of it), to time the
// program by hand; nothing is measured. With --folder, only that folder,
// written before, is measured.

#include "platform/disk_files.h"
#include "platform/system_calls.h"
#include "state/levels.h"
#include "records/class_figures.h"
#include "records/record_format.h"
#include "records/summary_reading.h"
#include "platform/system_platform.h"
#include "sheets/record_sheets.h"
#include "support/class_fixture.h"
#include "support/record_folder_maker.h"
#include "ui/summary/period_chooser.h"
#include "ui/summary/summary_tables.h"
#include "ui/summary/summary_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QDirIterator>
#include <QStorageInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace portena;
using namespace portena::testing;

namespace {

const QString Program = QStringLiteral(PORTENA_PROGRAM);
const char* const WindowChild = "--window";
// A range of days is timed in parts: the class table, the class by level,
// the divisors and the class's problems.
constexpr std::size_t RangeParts = 4;
const char* const CloseChild = "--close";
constexpr int DefaultRuns = 5;
constexpr int SchoolRuns = 3;
constexpr int WindowRuns = 3;
constexpr int SchoolClasses = 30;
constexpr int LinkedFiles = 400;
constexpr double NanosecondsPerMillisecond = 1e6;
constexpr double KilobytesPerMegabyte = 1024;
constexpr double BytesPerMegabyte = 1024 * 1024;
// The school is written only with this much room to spare.
constexpr double SpareRoom = 2.0;
// A window is closed this far into its reading.
constexpr double CloseFraction = 0.4;
const QString SlowShare = QStringLiteral(PORTENA_SLOW_SHARE);
const QString ShareOpenMilliseconds = QStringLiteral("2");
constexpr int ShareRuns = 1;
constexpr int MountWaitMilliseconds = 10000;
constexpr int MountLookMilliseconds = 50;

FolderShape YearShape(int classes)
{
    FolderShape shape;
    shape.classes = classes;
    shape.pupilsPerClass = 35;
    shape.filesPerPupil = 200;
    shape.setsPerFile = 9;
    shape.questionsPerSet = 10;
    return shape;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Max(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double Milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / NanosecondsPerMillisecond;
}

// The floor: list the folder and open, read and close every file on one
// thread, into one buffer, as a C program would.
double ReadingFloor(const QString& folder)
{
    static std::vector<char> buffer(std::size_t(MaxRecordFileBytes) + 1);
    QElapsedTimer timer;
    timer.start();
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr)
        return -1;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
    }
    ::closedir(dir);
    return Milliseconds(timer);
}

struct Child {
    int status = -1;
    double milliseconds = 0;        // from the start to the exit
    double firstLineMilliseconds = 0;   // from the start to its first line of output
    double peakMegabytes = 0;
    QByteArray output;
};

// Runs a program with its output in a pipe (or thrown away), and takes its
// own resource use when it ends.
Child Run(const QStringList& arguments, bool keepOutput, const QStringList& environment = {})
{
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentBytes;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environmentBytes.emplace_back(*variable);
    for (const QString& variable : environment)
        environmentBytes.push_back(variable.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& variable : environmentBytes)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    Child child;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (keepOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The window's platform talks on its error output; the figures do not.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return child;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (child.output.isEmpty())
            child.firstLineMilliseconds = Milliseconds(timer);
        child.output.append(chunk, got);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    child.milliseconds = Milliseconds(timer);
    child.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    child.peakMegabytes = double(usage.ru_maxrss) / KilobytesPerMegabyte;
    return child;
}

struct SummaryFigures {
    double floor = 0;
    double summary = 0;
    double peak = 0;
    QByteArray csv;
};

// The floor and the program in turns, each the median of its runs.
SummaryFigures TimeSummary(const QString& program, const QString& folder, int runs)
{
    std::vector<double> floors;
    std::vector<double> summaries;
    SummaryFigures figures;
    for (int run = 0; run < runs; ++run) {
        floors.push_back(ReadingFloor(folder));
        const Child child = Run({program, QStringLiteral("--summary"), folder}, false);
        if (child.status != 0)
            std::printf("  %s ended with %d\n", qPrintable(program), child.status);
        summaries.push_back(child.milliseconds);
        figures.peak = std::max(figures.peak, child.peakMegabytes);
    }
    figures.floor = Median(floors);
    figures.summary = Median(summaries);
    figures.csv = Run({program, QStringLiteral("--summary"), folder}, true).output;
    return figures;
}

void ReportSummary(const char* name, const SummaryFigures& figures)
{
    std::printf("  reading floor, one thread (median):      %9.1f ms\n", figures.floor);
    std::printf("  %-40s %9.1f ms  = %.2f x the floor\n", name, figures.summary, figures.summary / figures.floor);
    std::printf("  its peak resident memory:                %9.1f MB\n", figures.peak);
    std::fflush(stdout);
}

// The class year through a share whose every open waits: the floor and the
// program, one thread's reading against many files in flight.
void ReportShare(const QString& folder, const QString& mountpoint)
{
    std::printf("\nclass year through a FUSE share, +%s ms per open\n", qPrintable(ShareOpenMilliseconds));
    if (::geteuid() != 0) {
        std::printf("  skipped: mounting a FUSE file system needs root\n");
        return;
    }
    QDir().mkpath(mountpoint);
    QProcess share;
    share.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    share.start(QStringLiteral("python3"), {SlowShare, folder, mountpoint, ShareOpenMilliseconds});
    QElapsedTimer waited;
    waited.start();
    while (!OnNetworkFileSystem(mountpoint) && share.state() != QProcess::NotRunning
           && waited.elapsed() < MountWaitMilliseconds)
        QThread::msleep(MountLookMilliseconds);
    if (!OnNetworkFileSystem(mountpoint)) {
        std::printf("  skipped: the share did not mount (python3-fusepy, /dev/fuse?)\n");
        share.kill();
        share.waitForFinished();
        return;
    }
    ReportSummary("portena --summary through the share", TimeSummary(Program, mountpoint, ShareRuns));
    QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mountpoint});
    if (!share.waitForFinished(MountWaitMilliseconds))
        share.kill();
}

// The window in a child process: its lines of figures, parsed.
struct WindowFigures {
    double shown = 0;       // the child's start to the class table, as its parent saw it
    double inside = 0;      // the window's creation to the class table, as the child saw it
    double peak = 0;
    double pupil = 0;
    double level = 0;
    double range = 0;
    std::array<double, RangeParts> parts{};   // the slowest of each part of a range
    double sheet = 0;                          // the slowest practice sheet
    double packedMegabytes = 0;                // the pupils' cells as they are kept
    double fixedMegabytes = 0;                 // the same counts in fixed-width fields
};

std::optional<WindowFigures> TimeWindow(const QString& self, const QString& folder)
{
    const Child child = Run({self, QString::fromLatin1(WindowChild), folder}, true,
                            {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    const QList<QByteArray> values = child.output.simplified().split(' ');
    constexpr int Values = 7 + RangeParts;
    if (child.status != 0 || values.size() != Values)
        return std::nullopt;
    WindowFigures figures;
    figures.shown = child.firstLineMilliseconds;
    figures.inside = values.at(0).toDouble();
    figures.pupil = values.at(1).toDouble();
    figures.level = values.at(2).toDouble();
    figures.range = values.at(3).toDouble();
    for (std::size_t part = 0; part < RangeParts; ++part)
        figures.parts[part] = values.at(qsizetype(4 + part)).toDouble();
    figures.sheet = values.at(qsizetype(4 + RangeParts)).toDouble();
    figures.packedMegabytes = values.at(qsizetype(5 + RangeParts)).toDouble();
    figures.fixedMegabytes = values.at(qsizetype(6 + RangeParts)).toDouble();
    figures.peak = child.peakMegabytes;
    return figures;
}

void ReportWindow(const QString& self, const QString& folder, double summaryMilliseconds)
{
    std::vector<double> shown;
    std::vector<double> inside;
    std::vector<double> pupil;
    std::vector<double> level;
    std::vector<double> range;
    std::array<double, RangeParts> parts{};
    double peak = 0;
    double sheet = 0;
    WindowFigures last;
    for (int run = 0; run < WindowRuns; ++run) {
        const std::optional<WindowFigures> figures = TimeWindow(self, folder);
        if (!figures) {
            std::printf("  the window did not show its table\n");
            return;
        }
        shown.push_back(figures->shown);
        inside.push_back(figures->inside);
        pupil.push_back(figures->pupil);
        level.push_back(figures->level);
        range.push_back(figures->range);
        for (std::size_t part = 0; part < RangeParts; ++part)
            parts[part] = std::max(parts[part], figures->parts[part]);
        peak = std::max(peak, figures->peak);
        sheet = std::max(sheet, figures->sheet);
        last = *figures;
    }
    std::printf("  window: program start to class table:    %9.1f ms  = %.2f x --summary\n", Median(shown),
                Median(shown) / summaryMilliseconds);
    std::printf("          window opened to class table:    %9.1f ms\n", Median(inside));
    std::printf("          peak resident memory:            %9.1f MB\n", peak);
    std::printf("          slowest change of pupil:         %9.1f ms\n", Max(pupil));
    std::printf("          slowest change of level:         %9.1f ms\n", Max(level));
    std::printf("          slowest range of days:           %9.1f ms (class %.1f, by level %.1f, divisors %.1f, "
                "problems %.1f)\n",
                Max(range), parts[0], parts[1], parts[2], parts[3]);
    std::printf("          slowest practice sheet:          %9.1f ms\n", sheet);
    std::printf("          the pupils' cells, packed:       %9.1f MB (%.1f MB in fixed-width fields)\n",
                last.packedMegabytes, last.fixedMegabytes);
    const Child closing = Run({self, QString::fromLatin1(CloseChild), folder,
                               QString::number(summaryMilliseconds * CloseFraction)},
                              true, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    std::printf("          closed while reading, after:     %9.1f ms\n", closing.output.trimmed().toDouble());
    std::fflush(stdout);
}

// The name of a pupil with records in the folder: that of its first file.
QString SomePupil(const QString& folder)
{
    QDirIterator file(folder, {QStringLiteral("*.REC")}, QDir::Files);
    return file.hasNext() ? QFileInfo(file.next()).fileName().section(QLatin1Char('_'), 0, -3) : QString();
}

// A program's figures on a folder: --summary, then the sheets.
struct ProgramFigures {
    std::vector<double> summary;
    std::vector<double> pupil;
    std::vector<double> level;
    double summaryPeak = 0;
    double pupilPeak = 0;
    double levelPeak = 0;
    QByteArray csv;
};

// One run of "portena --worksheet" with these arguments on the folder: its
// time, its peak kept in peak.
double TimeWorksheet(const QString& program, const QStringList& arguments, const QString& folder, double& peak)
{
    QTemporaryDir out;
    const Child child = Run(QStringList{program, QStringLiteral("--worksheet")} + arguments
                                + QStringList{QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--output"),
                                              out.filePath(QStringLiteral("sheet.pdf")), folder},
                            false);
    if (child.status != 0)
        std::printf("  --worksheet ended with %d\n", child.status);
    peak = std::max(peak, child.peakMegabytes);
    return child.milliseconds;
}

void ReportLine(const char* name, const std::vector<double>& times, double peak, double summary, double floor)
{
    std::printf("  %-40s %9.1f ms  = %.2f x --summary, %.2f x the floor, peak %.1f MB\n", name, Median(times),
                Median(times) / summary, Median(times) / floor, peak);
}

void ReportFolder(const char* title, const QString& self, const QString& folder, const MadeFolder& made, int runs,
                  const QString& otherProgram)
{
    std::printf("%s: %lld files, %lld lines, %.1f MB\n", title, static_cast<long long>(made.files),
                static_cast<long long>(made.lines), double(made.bytes) / BytesPerMegabyte);
    QStringList programs{Program};
    if (!otherProgram.isEmpty())
        programs << otherProgram;
    const QString pupil = SomePupil(folder);
    const QStringList pupilSheet{QStringLiteral("--pupil"), pupil};
    const QStringList levelSheet{QStringLiteral("--level"), QStringLiteral("4")};
    // Every figure in turns within each run, so that the load of a shared
    // machine weighs on all of them alike.
    std::vector<double> floors;
    std::vector<ProgramFigures> figures(std::size_t(programs.size()));
    for (int run = 0; run < runs; ++run) {
        floors.push_back(ReadingFloor(folder));
        for (qsizetype i = 0; i < programs.size(); ++i) {
            ProgramFigures& program = figures[std::size_t(i)];
            const Child child = Run({programs.at(i), QStringLiteral("--summary"), folder}, false);
            if (child.status != 0)
                std::printf("  %s ended with %d\n", qPrintable(programs.at(i)), child.status);
            program.summary.push_back(child.milliseconds);
            program.summaryPeak = std::max(program.summaryPeak, child.peakMegabytes);
            if (!pupil.isEmpty())
                program.pupil.push_back(TimeWorksheet(programs.at(i), pupilSheet, folder, program.pupilPeak));
            program.level.push_back(TimeWorksheet(programs.at(i), levelSheet, folder, program.levelPeak));
        }
    }
    const double floor = Median(floors);
    std::printf("  reading floor, one thread (median):      %9.1f ms\n", floor);
    for (qsizetype i = 0; i < programs.size(); ++i) {
        ProgramFigures& program = figures[std::size_t(i)];
        program.csv = Run({programs.at(i), QStringLiteral("--summary"), folder}, true).output;
        const double summary = Median(program.summary);
        std::printf("  %-40s %9.1f ms  = %.2f x the floor, peak %.1f MB\n",
                    i == 0 ? "portena --summary (a process, median):" : "the other program's --summary:", summary,
                    summary / floor, program.summaryPeak);
        if (!pupil.isEmpty())
            ReportLine("  --worksheet --pupil (median):", program.pupil, program.pupilPeak, summary, floor);
        ReportLine("  --worksheet --level 4 (median):", program.level, program.levelPeak, summary, floor);
    }
    if (programs.size() > 1)
        std::printf("  the same CSV from both:                  %s\n", figures[0].csv == figures[1].csv ? "yes" : "NO");
    std::fflush(stdout);
    ReportWindow(self, folder, Median(figures[0].summary));
}

// One record file of about the largest size read, and links to it.
MadeFolder WriteLinkedFolder(const QString& folder)
{
    MadeFolder made;
    if (!QDir().mkpath(folder))
        return made;
    const QString first = QDir(folder).filePath(QStringLiteral("x_0401_0900.REC"));
    FolderShape shape = YearShape(1);
    shape.pupilsPerClass = 1;
    shape.filesPerPupil = 1;
    // Sets until the file is just below the limit of a record file.
    QTemporaryDir probe;
    shape.setsPerFile = 1;
    const MadeFolder one = WriteRecordFolder(probe.path(), shape, 1);
    shape.setsPerFile = int(MaxRecordFileBytes / std::max<qint64>(1, one.bytes)) - 1;
    QTemporaryDir whole;
    const MadeFolder big = WriteRecordFolder(whole.path(), shape, 1);
    const QStringList names = QDir(whole.path()).entryList(QDir::Files);
    if (!big.written || names.size() != 1 || !QFile::copy(QDir(whole.path()).filePath(names.first()), first))
        return made;
    for (int link = 1; link < LinkedFiles; ++link) {
        const QString name = QDir(folder).filePath(QStringLiteral("x%1_0401_0900.REC").arg(link));
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()) != 0)
            return made;
    }
    made.written = true;
    made.files = LinkedFiles;
    made.lines = big.lines * LinkedFiles;
    made.bytes = big.bytes * LinkedFiles;
    return made;
}

// The child that opens the window: prints the time to the class table at
// once, then the slowest answers to changes of view.
int RunWindow(const QString& folder)
{
    SummaryWindow window(TestDisk(), FolderOnDisk(folder));
    QElapsedTimer timer;
    timer.start();
    bool ready = false;
    QObject::connect(&window, &SummaryWindow::ready, [&] { ready = true; });
    window.show();
    while (!ready)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    std::printf("%.1f ", Milliseconds(timer));
    std::fflush(stdout);
    if (!window.Summary())
        return 1;
    const ClassSummary& summary = *window.Summary();

    auto* table = window.findChild<QTableView*>(QStringLiteral("ClassTable"));
    auto* levels = window.findChild<QComboBox*>(QStringLiteral("DivisorLevel"));
    auto* period = window.findChild<PeriodChooser*>();
    std::vector<double> pupil;
    constexpr int PupilsTried = 10;
    for (int i = 0; i < PupilsTried && table; ++i) {
        const int row = int(qsizetype(i) * summary.pupils.size() / PupilsTried);
        timer.restart();
        table->selectRow(row);
        QCoreApplication::processEvents();
        pupil.push_back(Milliseconds(timer));
    }
    std::vector<double> level;
    for (int choice = 0; levels && choice < levels->count(); ++choice) {
        timer.restart();
        levels->setCurrentIndex(choice);
        QCoreApplication::processEvents();
        level.push_back(Milliseconds(timer));
    }
    // A range of days as the teacher chooses it: every view of the window
    // anew. Then its parts one by one: the class table, the class by level,
    // the divisors and the class's problems.
    std::vector<double> range;
    std::array<std::vector<double>, RangeParts> parts;
    const QDate first = YearShape(1).firstDay;
    // This week, everything, then weeks between two days.
    if (period) {
        for (const Period choice : {Period::Week, Period::All, Period::Between}) {
            timer.restart();
            period->Choose(choice);
            QCoreApplication::processEvents();
            range.push_back(Milliseconds(timer));
        }
    }
    constexpr int Weeks = 8;
    constexpr int DaysPerWeek = 7;
    for (int week = 0; week < Weeks; ++week) {
        const DateRange days{first.addDays(qint64(week) * DaysPerWeek * DaysPerWeek),
                             first.addDays(qint64(week + 1) * DaysPerWeek * DaysPerWeek)};
        timer.restart();
        if (period)
            period->SetBetween(days.first, days.last);
        QCoreApplication::processEvents();
        range.push_back(Milliseconds(timer));
        QElapsedTimer part;
        part.start();
        const QList<SummaryRow> rows = ClassRows(summary, days);
        parts[0].push_back(Milliseconds(part));
        part.restart();
        const QList<SummaryRow> levels = ClassLevelRows(summary, days);
        parts[1].push_back(Milliseconds(part));
        part.restart();
        const QList<SummaryRow> divisors = DivisorRows(summary, AllLevels, days);
        parts[2].push_back(Milliseconds(part));
        part.restart();
        const QList<SummaryRow> problems = ClassTroubleRows(summary, AllLevels, days);
        parts[3].push_back(Milliseconds(part));
        if (rows.size() != summary.pupils.size() || levels.size() != summary.pupils.size())
            return 1;
    }
    // Practice sheets of pupils and of the class at each level, from the
    // counts in memory, as the window's 練習プリント makes them.
    std::vector<double> sheets;
    MersenneRandom random;
    for (int i = 0; i < PupilsTried && !summary.pupils.isEmpty(); ++i) {
        const PupilSummary& shown = summary.pupils.at(qsizetype(i) * summary.pupils.size() / PupilsTried);
        timer.restart();
        const std::optional<PracticeSheet> sheet =
            PupilWorksheet(summary, shown.name, {}, std::nullopt, DefaultSheetProblems, random);
        sheets.push_back(Milliseconds(timer));
        if (!sheet)
            return 1;
    }
    for (int sheetLevel = FirstLevel; sheetLevel <= LastLevel; ++sheetLevel) {
        timer.restart();
        const PracticeSheet sheet = ClassWorksheet(summary, sheetLevel, {}, DefaultSheetProblems, random);
        sheets.push_back(Milliseconds(timer));
    }
    std::printf("%.1f %.1f %.1f", Max(pupil), Max(level), Max(range));
    for (const std::vector<double>& times : parts)
        std::printf(" %.1f", Max(times));
    std::printf(" %.1f", Max(sheets));
    // What the cells take, and what the same counts would take in fields
    // of fixed width: a cell's date, level, outcomes and last set, then
    // each of its seconds, problems and divisors.
    constexpr double FixedCellBytes = 6 * sizeof(qint32);
    double packed = 0;
    double fixed = 0;
    std::vector<SecondsCount> seconds;
    std::vector<ProblemCount> problems;
    std::vector<DivisorQuestions> divisors;
    for (const PupilSummary& pupil : summary.pupils) {
        packed += double(pupil.cells.size());
        pupil.ForEachCell([&](const Cell& cell) {
            seconds.clear();
            problems.clear();
            divisors.clear();
            AddSeconds(cell.seconds, seconds);
            AddProblems(cell.problems, problems);
            AddDivisors(cell.divisors, divisors);
            fixed += FixedCellBytes + double(seconds.size() * sizeof(SecondsCount))
                + double(problems.size() * sizeof(ProblemCount)) + double(divisors.size() * sizeof(DivisorQuestions));
        });
    }
    std::printf(" %.1f %.1f\n", packed / BytesPerMegabyte, fixed / BytesPerMegabyte);
    return 0;
}

// The child that closes the window while it reads: prints how long the
// closing takes.
int RunClose(const QString& folder, double afterMilliseconds)
{
    auto window = std::make_unique<SummaryWindow>(TestDisk(), FolderOnDisk(folder));
    window->show();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < qint64(afterMilliseconds))
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(afterMilliseconds));
    timer.restart();
    window.reset();
    std::printf("%.1f\n", Milliseconds(timer));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 3 && (qstrcmp(argv[1], WindowChild) == 0 || qstrcmp(argv[1], CloseChild) == 0)) {
        QApplication application(argc, argv);
        const QString folder = QString::fromLocal8Bit(argv[2]);
        if (qstrcmp(argv[1], WindowChild) == 0)
            return RunWindow(folder);
        return argc >= 4 ? RunClose(folder, QByteArray(argv[3]).toDouble()) : 1;
    }

    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString self = QCoreApplication::applicationFilePath();
    const bool school = arguments.contains(QStringLiteral("--school"));
    const bool throughShare = arguments.contains(QStringLiteral("--share"));
    const qsizetype programAt = arguments.indexOf(QStringLiteral("--program"));
    const QString otherProgram = programAt > 0 ? arguments.value(programAt + 1) : QString();
    const qsizetype runsAt = arguments.indexOf(QStringLiteral("--runs"));
    const int runs = runsAt > 0 ? arguments.value(runsAt + 1).toInt() : DefaultRuns;
    const qsizetype writeAt = arguments.indexOf(QStringLiteral("--write"));
    if (writeAt > 0) {
        const qsizetype classesAt = arguments.indexOf(QStringLiteral("--classes"));
        const int classes = classesAt > 0 ? arguments.value(classesAt + 1).toInt() : SchoolClasses;
        const MadeFolder made = WriteRecordFolder(arguments.value(writeAt + 1), YearShape(classes), 1);
        std::printf("%lld files, %.1f MB\n", static_cast<long long>(made.files), double(made.bytes) / BytesPerMegabyte);
        return made.written ? 0 : 1;
    }
    std::printf("%d reading threads\n\n", std::clamp(UsableProcessors(), 1, MaxReadingThreads));

    // A folder written earlier (by --write), measured again without writing it.
    const qsizetype folderAt = arguments.indexOf(QStringLiteral("--folder"));
    if (folderAt > 0) {
        const QString given = arguments.value(folderAt + 1);
        // Gone through, not listed whole: a child's peak memory starts from
        // this process's.
        MadeFolder made;
        for (QDirIterator file(given, QDir::Files); file.hasNext();) {
            file.next();
            ++made.files;
            made.bytes += file.fileInfo().size();
        }
        made.written = made.files > 0;
        if (made.written)
            ReportFolder("given folder", self, given, made, runs, otherProgram);
        return made.written ? 0 : 1;
    }

    QTemporaryDir temporary;
    const QString classYear = temporary.filePath(QStringLiteral("class"));
    const MadeFolder classMade = WriteRecordFolder(classYear, YearShape(1), 1);
    if (!classMade.written)
        return 1;
    ReportFolder("class year", self, classYear, classMade, runs, otherProgram);
    if (throughShare)
        ReportShare(classYear, temporary.filePath(QStringLiteral("share")));
    QDir(classYear).removeRecursively();

    const QString linked = temporary.filePath(QStringLiteral("links"));
    const MadeFolder linksMade = WriteLinkedFolder(linked);
    if (!linksMade.written)
        return 1;
    std::printf("\n");
    // Its floor reads one file's pages again and again; its memory is the point.
    ReportFolder("hard links to one 4 MiB file", self, linked, linksMade, runs, otherProgram);
    QDir(linked).removeRecursively();

    if (!school)
        return 0;
    const double schoolBytes = double(classMade.bytes) * SchoolClasses;
    const QStorageInfo storage(temporary.path());
    if (double(storage.bytesAvailable()) < SpareRoom * schoolBytes) {
        std::printf("\nschool year: %.0f MB free in %s, %.0f MB wanted\n", storage.bytesAvailable() / BytesPerMegabyte,
                    qPrintable(temporary.path()), SpareRoom * schoolBytes / BytesPerMegabyte);
        return 1;
    }
    const QString schoolYear = temporary.filePath(QStringLiteral("school"));
    const MadeFolder schoolMade = WriteRecordFolder(schoolYear, YearShape(SchoolClasses), 1);
    if (!schoolMade.written)
        return 1;
    std::printf("\n");
    ReportFolder("school year", self, schoolYear, schoolMade, std::min(runs, SchoolRuns), otherProgram);
    QDir(schoolYear).removeRecursively();
    return 0;
}
