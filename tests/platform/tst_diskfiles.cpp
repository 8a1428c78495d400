// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/files_on_disk.h"
#include "support/kept_lock.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "records/viewer_logic.h"
#include "support/fake_platform.h"
#include "platform/drive_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace portena;
using portena::testing::Must;

// Registering OpenMode lets it be a QTest column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(portena::OpenMode)

namespace {

// The names the viewer lists in a record folder.
FileResult<QStringList> RecordNames(const Files& files, const QString& recordDrive)
{
    const FileResult<RecordFolderListing> listing = ListRecordFiles(files, recordDrive);
    // The listing's error, detail included, is passed through unchanged, so callers can check its
    // wording.
    if (!listing)
        return std::unexpected(listing.error());
    QStringList names;
    for (const FolderEntry& entry : listing->entries)
        names << entry.name;
    return names;
}

// Selects what refusesALinkInPlaceOfTheFile puts where the record file belongs: a symbolic link to
// an existing file, a symbolic link to nothing, or a second hard link to an existing file.
enum class LinkKind { Symbolic, Dangling, Hard };

// H1 and H2 are short names for the two handle numbers the tests use.
constexpr int H1 = Files::PrimaryHandle;
constexpr int H2 = Files::BackupHandle;

QByteArray ReadBytes(const QString& path)
{
    // The tests treat "<missing>" as the contents of a file that does not exist, so a missing file
    // is told apart from an empty one.
    return testing::ReadFileBytes(path, QByteArrayLiteral("<missing>"));
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first. A failing QVERIFY here returns only from this helper, not
    // from the calling test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

int OpenDescriptors()
{
    // The count of entries in /proc/self/fd (Linux only) is compared before and after a test. Any
    // descriptor the listing itself uses is therefore counted alike both times.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

QStringList FilesBelow(const QString& folder)
{
    QStringList found;
    // QDir::Files keeps folders out, so empty folders left behind do not show. Hidden and system
    // files are included.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // Sorted so that comparisons do not depend on the order the file system returns.
    found.sort();
    return found;
}


// Two processes append to one file through DiskFiles. The first writes a
// fixed number of lines; the second keeps writing until the first is done.
// Each reports every line whose WriteLine returned through a pipe, which the
// test drains meanwhile: a file of reports would meet the writer's own file
// size limit.
constexpr int FirstWriterLines = 200;
// The exit codes differ from EXIT_SUCCESS so the parent can tell a failed writer from a machine
// where no tmpfs can be mounted, which leads to a skip.
constexpr int ChildFailed = 3;
constexpr int ChildCannotMount = 4;
// Maps below the drives root to A/shared.REC, which the test copies out once both writers are
// done.
const QString SharedFile = QStringLiteral("A:\\shared.REC");

// For example, WriterLine('B', 10) gives "B:10:" followed by 10 % 7 * 9 = 27 x's.
QString WriterLine(char writer, int number)
{
    // Lengths differ, so that some lines still fit where others do not.
    constexpr int PaddingSteps = 7;
    constexpr int PaddingStep = 9;
    return QStringLiteral("%1:%2:").arg(QLatin1Char(writer)).arg(number)
        + QString(number % PaddingSteps * PaddingStep, QLatin1Char('x'));
}

// Settings for one forked writer.
struct Writer {
    // The letter put in front of each of this writer's lines: 'A' or 'B' in the test.
    char name;
    rlim_t fileSizeLimit;   // RLIM_INFINITY: none
    // When true, the writer goes on until the stop pipe becomes readable; when false, it writes
    // exactly FirstWriterLines lines.
    bool untilStopped;
};

// Runs in a forked child and never returns. The file size limit is set after the fork, so it binds
// this child only.
[[noreturn]] void AppendAndReport(const QString& drivesRoot, const Writer& writer, int reportFd, int stopFd)
{
    // With SIGXFSZ ignored, passing the size limit makes the write fail with an error instead of
    // killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{writer.fileSizeLimit, writer.fileSizeLimit};
    if (writer.fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ::_exit(ChildFailed);
    DiskFiles files(QString(), drivesRoot, QString());
    for (int number = 0; writer.untilStopped || number < FirstWriterLines; ++number) {
        if (writer.untilStopped) {
            pollfd stop{stopFd, POLLIN, 0};
            // A zero timeout keeps poll from blocking. The stop pipe turns readable (end of file)
            // once the test closes the last writing end, and an error from poll also stops the
            // writer.
            if (::poll(&stop, 1, 0) != 0)
                break;
        }
        // Each line is opened, written and closed on its own, so the two processes interleave line
        // by line. A line counts only if all three steps succeed.
        const bool written = files.Open(Files::PrimaryHandle, SharedFile, OpenMode::Append)
            && files.WriteLine(Files::PrimaryHandle, WriterLine(writer.name, number))
            && files.Close(Files::PrimaryHandle);
        if (!written) {
            // A failed line is never reported; the writer simply moves on to the next number.
            CloseQuietly(files, Files::PrimaryHandle);
            continue;
        }
        // The report is sent only after Close succeeds. WriterLine is plain ASCII, so toLatin1
        // keeps it byte for byte.
        const QByteArray report = WriterLine(writer.name, number).toLatin1() + '\n';
        // A short write to the pipe ends the child with ChildFailed, which the parent sees as an
        // unclean exit.
        if (::write(reportFd, report.constData(), std::size_t(report.size())) != report.size())
            ::_exit(ChildFailed);
    }
    ::_exit(EXIT_SUCCESS);
}

pid_t Spawn(const QString& drivesRoot, const Writer& writer, const int (&report)[2], const int (&stop)[2])
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only the test may hold the stop pipe's writing end.
        ::close(report[0]);
        ::close(stop[1]);
        // AppendAndReport never returns, so the child never reaches the return below.
        AppendAndReport(drivesRoot, writer, report[1], stop[0]);
    }
    return pid;
}

bool ExitedCleanly(pid_t pid)
{
    int status = 0;
    // waitpid is retried when a signal interrupts it. The result is true only for a normal exit
    // with EXIT_SUCCESS.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS;
}

// Runs both writers and writes their reports into the reports file.
bool RunTwoWriters(const QString& drivesRoot, const Writer& first, const Writer& second, const QString& reports)
{
    int report[2];
    int stop[2];
    if (::pipe(report) != 0 || ::pipe(stop) != 0)
        return false;
    // Both children inherit both pipes. Each child closes its copy of report[0] and stop[1], and
    // the parent then closes report[1] and stop[0]. The report pipe reaches end of file only once
    // both children are gone.
    const pid_t a = Spawn(drivesRoot, first, report, stop);
    const pid_t b = Spawn(drivesRoot, second, report, stop);
    ::close(report[1]);
    ::close(stop[0]);

    // Until both writers are gone and the pipe ends; the second is stopped
    // as soon as the first is done.
    constexpr int PollMilliseconds = 20;
    QByteArray reported;
    bool firstDone = false;
    bool firstClean = false;
    for (;;) {
        if (!firstDone) {
            int status = 0;
            // WNOHANG checks the first writer without blocking. Once it has exited, closing
            // stop[1] drops the last writing end of the stop pipe, which is what the second
            // writer's poll waits for.
            if (::waitpid(a, &status, WNOHANG) == a) {
                firstDone = true;
                firstClean = WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS;
                ::close(stop[1]);
            }
        }
        pollfd ready{report[0], POLLIN, 0};
        // On a timeout or error the loop starts again, so the first writer's exit is checked at
        // least every 20 ms.
        if (::poll(&ready, 1, PollMilliseconds) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::read(report[0], buffer, sizeof buffer);
        if (got > 0)
            reported.append(buffer, got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(report[0]);
    // If the loop ended before the first writer was seen to exit, it is reaped here. firstClean
    // then stays false.
    if (!firstDone)
        ExitedCleanly(a);
    const bool secondClean = ExitedCleanly(b);
    QFile out(reports);
    // The reports file is written only after both writers exited cleanly, because of the
    // short-circuit.
    return firstClean && secondClean && out.open(QIODevice::WriteOnly) && out.write(reported) == reported.size();
}

} // namespace

// Every test gets a fresh temporary folder from init, and cleanup tears it down. The DiskFiles
// under test maps drive letters below root_ and relative paths from dir_/program.
class TestDiskFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mapsDrivePaths_data();
    void mapsDrivePaths();
    void readsLinesWithAnyEnd_data();
    void readsLinesWithAnyEnd();
    void writesCp932LinesWithCrLf();
    void outputEmptiesAndAppendKeeps();
    void createsOnlyTheDriveFolder();
    void failedOpenLeavesHandleClosed_data();
    void failedOpenLeavesHandleClosed();
    void closingIsHarmlessAndReopeningClosesFirst();
    void listsMatchingRegularFilesSorted();
    void listsInBatches_data();
    void listsInBatches();
    void takesBackALineCutShortByTheDisk();
    void writesOneLinePerWriteLine();
    void endsATornTailBeforeTheNextLine_data();
    void endsATornTailBeforeTheNextLine();
    void twoWritersKeepEveryReportedLine_data();
    void twoWritersKeepEveryReportedLine();
    void refusesALinkInPlaceOfTheFile_data();
    void refusesALinkInPlaceOfTheFile();
    void waitsForAKeptLockWithinTheBudget_data();
    void waitsForAKeptLockWithinTheBudget();
    void writesThroughLinkedFolders();
    void refusesPathsThatCannotBeMapped_data();
    void refusesPathsThatCannotBeMapped();
    void resolvesRelativeFoldersFromTheProgramFolder();
    void detailNamesTheFolderAndTheReason_data();
    void detailNamesTheFolderAndTheReason();
    void listsAndOpensCp932Names();
    void opensOnlyEntriesOfTheFolder_data();
    void opensOnlyEntriesOfTheFolder();

private:
    // Owns the temporary folder for one test; cleanup resets files_ first so its handles close
    // before the folder is removed.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DiskFiles> files_;
    // The drives root, dir_/drives. init does not create it, and createsOnlyTheDriveFolder relies
    // on that.
    QString root_;
};

void TestDiskFiles::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    root_ = dir_->filePath(QStringLiteral("drives"));
    // The program folder dir_/program is not created here either; tests that need it make it
    // themselves.
    files_ = std::make_unique<DiskFiles>(dir_->filePath(QStringLiteral("program")), root_);
}

void TestDiskFiles::cleanup()
{
    files_.reset();
    dir_.reset();
}

void TestDiskFiles::mapsDrivePaths_data()
{
    QTest::addColumn<QString>("drivePath");
    // Each row gives a drive path and the host path it must map to. A dot-dot stops at the drive
    // root, while a relative path may climb out of the program folder. A colon marks a drive only
    // at the start.
    QTest::addColumn<QString>("mapped");   // "@" stands for the drives root, "%" for the program folder
    QTest::newRow("folder and file") << QStringLiteral("E:\\KIROKU\\taro.REC") << QStringLiteral("@/E/KIROKU/taro.REC");
    QTest::newRow("lower-case drive") << QStringLiteral("a:\\x.rec") << QStringLiteral("@/A/x.rec");
    QTest::newRow("drive root") << QStringLiteral("A:\\") << QStringLiteral("@/A/");
    QTest::newRow("folder without closing backslash, name glued on")
        << QStringLiteral("E:\\KIROKUたろう_0314_1025.REC") << QStringLiteral("@/E/KIROKUたろう_0314_1025.REC");
    QTest::newRow("forward slashes") << QStringLiteral("C:/rec/x") << QStringLiteral("@/C/rec/x");
    QTest::newRow("doubled separators") << QStringLiteral("A:\\\\x\\\\y") << QStringLiteral("@/A/x/y");
    QTest::newRow("no separator after colon") << QStringLiteral("A:x.REC") << QStringLiteral("@/A/x.REC");
    QTest::newRow("dot-dot stops at the drive root")
        << QStringLiteral("A:\\..\\..\\etc\\x") << QStringLiteral("@/A/etc/x");
    QTest::newRow("dot-dot inside the drive") << QStringLiteral("A:\\K\\.\\..\\x") << QStringLiteral("@/A/x");
    QTest::newRow("relative path from the program folder") << QStringLiteral("rec/x.REC") << QStringLiteral("%/rec/x.REC");
    QTest::newRow("relative folder with backslashes") << QStringLiteral("KIROKU\\x.REC")
                                                      << QStringLiteral("%/KIROKU/x.REC");
    QTest::newRow("climbing from the program folder") << QStringLiteral("..\\KIROKU\\") << QStringLiteral("%/../KIROKU/");
    QTest::newRow("empty is the program folder") << QString() << QStringLiteral("%/");
    QTest::newRow("absolute path as it stands") << QStringLiteral("/srv/rec/") << QStringLiteral("/srv/rec/");
    QTest::newRow("absolute path with backslashes") << QStringLiteral("/media/usb\\KIROKU\\x")
                                                    << QStringLiteral("/media/usb/KIROKU/x");
    QTest::newRow("backslash root") << QStringLiteral("\\KIROKU\\x") << QStringLiteral("/KIROKU/x");
    QTest::newRow("colon in an absolute path") << QStringLiteral("/srv/a:b/x") << QStringLiteral("/srv/a:b/x");
}

void TestDiskFiles::mapsDrivePaths()
{
    QFETCH(QString, drivePath);
    QFETCH(QString, mapped);
    const QString root = QStringLiteral("/r/drives");
    const QString program = QStringLiteral("/opt/portena");
    // For example, "E:\\KIROKU\\taro.REC" must map to "/r/drives/E/KIROKU/taro.REC". These folders
    // do not exist, so the mapping works on the path text alone.
    mapped.replace(QStringLiteral("@"), root).replace(QStringLiteral("%"), program);
    const FileResult<QString> result = MapRecordPath(drivePath, root, program);
    QVERIFY(result);
    QCOMPARE(*result, mapped);
}

void TestDiskFiles::readsLinesWithAnyEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // A line can end in CR LF, a lone CR, a lone LF or the end of the file. In "a\r\r\nb" the
    // first CR ends "a" and the CR LF then ends an empty line. An empty file gives no lines, not
    // one empty line.
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("CR alone") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("LF alone") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("empty lines kept") << QByteArray("\r\na\r\n\r\nb\r\n") << QStringList{"", "a", "", "b"};
    QTest::newRow("CR then CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("blanks not trimmed") << QByteArray("  x \r\n") << QStringList{"  x "};
    QTest::newRow("CP932 text") << QByteArray("\x82\xbd\x82\xeb\x82\xa4\r\nE:\\\r\n")
                                << QStringList{QStringLiteral("たろう"), QStringLiteral("E:\\")};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestDiskFiles::readsLinesWithAnyEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    WriteBytes(root_ + QStringLiteral("/A/in.txt"), bytes);

    files_->Open(H2, QStringLiteral("A:\\in.txt"), OpenMode::Input);
    QStringList read;
    // value_or(true) ends the loop if AtEnd itself fails, so a broken handle cannot loop forever.
    while (!files_->AtEnd(H2).value_or(true))
        read << Must(files_->ReadLine(H2));
    QCOMPARE(read, lines);
    // Reading past the last line must fail rather than return an empty line.
    QVERIFY(!files_->ReadLine(H2));
    files_->Close(H2);
}

void TestDiskFiles::writesCp932LinesWithCrLf()
{
    files_->Open(H1, QStringLiteral("A:\\out.REC"), OpenMode::Output);
    files_->WriteLine(H1, QStringLiteral("○×÷･A:\\"));
    files_->WriteLine(H1, QString());
    files_->WriteLine(H1, QStringLiteral("た한😀"));
    files_->Close(H1);
    QCOMPARE(ReadBytes(root_ + QStringLiteral("/A/out.REC")).toHex(),
             QByteArray("\x81\x9b\x81\x7e\x81\x80\xa5" "A:\\\r\n"
                        "\r\n"
                        "\x82\xbd??\r\n").toHex());
}

// Append keeps the old bytes and creates a missing file. Output empties the file even when nothing
// is written before Close.
void TestDiskFiles::outputEmptiesAndAppendKeeps()
{
    const QString path = root_ + QStringLiteral("/A/f.dat");
    WriteBytes(path, QByteArray("old\r\n"));

    files_->Open(H1, QStringLiteral("A:\\f.dat"), OpenMode::Append);
    files_->WriteLine(H1, QStringLiteral("more"));
    files_->Close(H1);
    QCOMPARE(ReadBytes(path), QByteArray("old\r\nmore\r\n"));

    files_->Open(H1, QStringLiteral("A:\\f.dat"), OpenMode::Output);
    files_->Close(H1);
    QCOMPARE(ReadBytes(path), QByteArray());

    files_->Open(H2, QStringLiteral("A:\\new.dat"), OpenMode::Append);
    files_->WriteLine(H2, QStringLiteral("first"));
    files_->Close(H2);
    QCOMPARE(ReadBytes(root_ + QStringLiteral("/A/new.dat")), QByteArray("first\r\n"));
}

void TestDiskFiles::createsOnlyTheDriveFolder()
{
    QVERIFY(!QFileInfo::exists(root_));
    // Opening for append creates the drive folder E below the root but not KIROKU, so the open
    // fails. An input open creates nothing, and F stays absent.
    QVERIFY(!files_->Open(H1, QStringLiteral("E:\\KIROKU\\x.REC"), OpenMode::Append));
    QVERIFY(QFileInfo(root_ + QStringLiteral("/E")).isDir());
    QVERIFY(!QFileInfo::exists(root_ + QStringLiteral("/E/KIROKU")));

    QVERIFY(!files_->Open(H1, QStringLiteral("F:\\x.REC"), OpenMode::Input));
    QVERIFY(!QFileInfo::exists(root_ + QStringLiteral("/F")));
}

void TestDiskFiles::failedOpenLeavesHandleClosed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<OpenMode>("mode");
    QTest::newRow("missing file for input") << QStringLiteral("A:\\none.REC") << OpenMode::Input;
    QTest::newRow("missing folder for output") << QStringLiteral("A:\\NONE\\x.REC") << OpenMode::Output;
    QTest::newRow("folder for input") << QStringLiteral("A:\\SUB") << OpenMode::Input;
    QTest::newRow("folder for append") << QStringLiteral("A:\\SUB\\") << OpenMode::Append;
    QTest::newRow("empty path") << QString() << OpenMode::Append;
}

void TestDiskFiles::failedOpenLeavesHandleClosed()
{
    QFETCH(QString, path);
    QFETCH(OpenMode, mode);
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/A/SUB")));
    // H1 is first opened on another file. The test then shows that a failed open does not leave
    // the handle still pointing at before.REC.
    files_->Open(H1, QStringLiteral("A:\\before.REC"), OpenMode::Output);

    QVERIFY(!files_->Open(H1, path, mode));
    QVERIFY(!files_->WriteLine(H1, QStringLiteral("x")));
    // AtEnd also fails on the closed handle.
    QVERIFY(!files_->AtEnd(H1));
    files_->Close(H1);
}

// Closing handles that were never opened does no harm. A second Open on H1 closes one.REC first,
// and the descriptor count returning to its start shows nothing is left open.
void TestDiskFiles::closingIsHarmlessAndReopeningClosesFirst()
{
    const int descriptors = OpenDescriptors();
    files_->Close(H1);
    files_->Close(H2);

    files_->Open(H1, QStringLiteral("A:\\one.REC"), OpenMode::Append);
    files_->Open(H1, QStringLiteral("A:\\two.REC"), OpenMode::Append);
    files_->WriteLine(H1, QStringLiteral("line"));
    files_->Close(H1);
    files_->Close(H1);
    QCOMPARE(OpenDescriptors(), descriptors);
    QCOMPARE(ReadBytes(root_ + QStringLiteral("/A/one.REC")), QByteArray());
    QCOMPARE(ReadBytes(root_ + QStringLiteral("/A/two.REC")), QByteArray("line\r\n"));

    // Handle 0 and one past MaxHandle are both refused.
    QVERIFY(!files_->Open(0, QStringLiteral("A:\\x"), OpenMode::Append));
    QVERIFY(!files_->Open(Files::MaxHandle + 1, QStringLiteral("A:\\x"), OpenMode::Append));
}

void TestDiskFiles::listsMatchingRegularFilesSorted()
{
    // Listing an empty drive gives no names, yet it creates the drive folder B.
    QCOMPARE(Must(RecordNames(*files_, QStringLiteral("B:\\"))), QStringList{});
    QVERIFY(QFileInfo(root_ + QStringLiteral("/B")).isDir());

    const QString drive = root_ + QStringLiteral("/A/");
    for (const char* name : {"b.REC", "a.rec", "C.Rec", "たろう_0314_1025.REC", "x.txt", "rec", "x.rec.bak"})
        WriteBytes(drive + QString::fromUtf8(name), "x");
    QVERIFY(QDir().mkpath(drive + QStringLiteral("folder.rec")));
    QVERIFY(QFile::link(drive + QStringLiteral("missing"), drive + QStringLiteral("dangling.rec")));

    // Only regular files whose names end in .rec, in any letter case, are listed, in
    // case-insensitive order. The folder, the dangling link, "rec" and "x.rec.bak" are left out,
    // and the drive letter may be lower-case.
    QCOMPARE(Must(RecordNames(*files_, QStringLiteral("a:\\"))),
             (QStringList{"a.rec", "b.REC", "C.Rec", QStringLiteral("たろう_0314_1025.REC")}));
    // A missing subfolder is an error, not an empty list.
    QVERIFY(!RecordNames(*files_, QStringLiteral("A:\\NONE\\")));
}

void TestDiskFiles::listsInBatches_data()
{
    QTest::addColumn<int>("batchSize");
    // With batchesTaken 0 the callback never stops the listing; with 1 it stops after the first
    // batch.
    QTest::addColumn<int>("batchesTaken");   // take says stop after these; 0: never
    QTest::newRow("one at a time") << 1 << 0;
    QTest::newRow("three at a time") << 3 << 0;
    QTest::newRow("all at once") << 1000 << 0;
    QTest::newRow("stopped after the first") << 3 << 1;
}

void TestDiskFiles::listsInBatches()
{
    QFETCH(int, batchSize);
    QFETCH(int, batchesTaken);
    const QString drive = root_ + QStringLiteral("/A/");
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        expected << QStringLiteral("たろう%1_0314_1025.REC").arg(i);
        WriteBytes(drive + expected.last(), "x");
    }
    WriteBytes(drive + QStringLiteral("x.txt"), "x");
    QVERIFY(QDir().mkpath(drive + QStringLiteral("folder.rec")));
    const Folder folder = Must(files_->MapFolder(QStringLiteral("A:\\"), PathBase::ProgramFolder));

    QStringList listed;
    int batches = 0;
    const std::unique_ptr<HeldFolder> held = Must(files_->HoldFolder(folder));
    // The callback returns false to end the listing. An empty or oversized batch also ends it
    // early, and the later comparisons then fail.
    const FileResult<> done = held->ListEntriesInBatches(QStringLiteral("*.rec"), batchSize, [&](QList<FolderEntry>& batch) {
        if (batch.isEmpty() || batch.size() > batchSize)
            return false;
        for (const FolderEntry& entry : batch)
            listed << entry.name;
        // batches starts at 0 and is incremented before the comparison, so with batchesTaken 0 the
        // result is never false, and with 1 the first call returns false.
        return ++batches != batchesTaken;
    });
    // A listing stopped by the callback still counts as success.
    QVERIFY(done);
    listed.sort();
    if (batchesTaken == 0) {
        QCOMPARE(listed, expected);
        QStringList all;
        for (const FolderEntry& entry : Must(files_->ListEntries(folder, QStringLiteral("*.rec"))))
            all << entry.name;
        all.sort();
        QCOMPARE(listed, all);
    } else {
        QCOMPARE(batches, batchesTaken);
        // Exactly batchSize names were seen, so the first batch was full.
        QCOMPARE(listed.size(), batchSize);
    }
    // Each file read within the held folder, the folder's path not walked again.
    QByteArray bytes;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Must(held->ReadEntry(FolderEntry{expected.at(i).toUtf8(), expected.at(i)}, 10, bytes)).modifiedYear,
                 QDate::currentDate().year());
    QCOMPARE(bytes, QByteArray("x"));
    // A name containing a slash is not an entry of the held folder and cannot be read through it.
    QVERIFY(!held->ReadEntry(FolderEntry{"x.txt/", QStringLiteral("x.txt/")}, 10, bytes));
    // Holding a folder that does not exist fails.
    QVERIFY(!files_->HoldFolder(Folder{QStringLiteral("A:\\NONE\\"), drive + QStringLiteral("NONE")}));
}

void TestDiskFiles::takesBackALineCutShortByTheDisk()
{
    // A file size limit makes the kernel write part of the line and then
    // refuse the rest, as a full disk does.
    const QString path = root_ + QStringLiteral("/A/torn.REC");
    files_->Open(H1, QStringLiteral("A:\\torn.REC"), OpenMode::Append);
    files_->WriteLine(H1, QStringLiteral("whole"));
    const QByteArray before = ReadBytes(path);

    constexpr rlim_t RoomForAFewBytes = 4;
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    // The limit is the current size plus 4 bytes. For example, after "whole\r\n" (7 bytes) the
    // file may grow only to 11 bytes, so the long line lands only in part.
    tight.rlim_cur = rlim_t(before.size()) + RoomForAFewBytes;
    // Without ignoring SIGXFSZ the test process would be killed. The old handler and limit are
    // restored straight after the write.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool threw = !files_->WriteLine(H1, QStringLiteral("a line longer than the room left"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(threw);
    // The file is back to exactly its earlier bytes: the part of the line the kernel did write has
    // been taken back.
    QCOMPARE(ReadBytes(path), before);
    // The handle still works after the failed write, and the next line follows the earlier bytes
    // directly.
    files_->WriteLine(H1, QStringLiteral("next"));
    files_->Close(H1);
    QCOMPARE(ReadBytes(path), before + QByteArray("next\r\n"));
}

// Five texts go through five WriteLine calls, so the file must hold exactly five CRs and five LFs.
// Any CR, LF, NUL or control character in the text becomes '?'.
void TestDiskFiles::writesOneLinePerWriteLine()
{
    // Text that would forge a second event, or cut the line at a NUL.
    const QStringList texts{QStringLiteral("12\r\n'86 ÷ 3 = ','28',○,1,1'"), QStringLiteral("a\rb"),
                            QStringLiteral("a\nb"), QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                            QStringLiteral("\t\x1b\x7f\u0085")};
    files_->Open(H1, QStringLiteral("A:\\lines.REC"), OpenMode::Output);
    for (const QString& text : texts)
        files_->WriteLine(H1, text);
    files_->Close(H1);

    const QByteArray bytes = ReadBytes(root_ + QStringLiteral("/A/lines.REC"));
    QVERIFY(!bytes.contains('\0'));
    QCOMPARE(bytes.count('\r'), texts.size());
    QCOMPARE(bytes.count('\n'), texts.size());
    files_->Open(H1, QStringLiteral("A:\\lines.REC"), OpenMode::Input);
    QStringList read;
    while (!files_->AtEnd(H1).value_or(true))
        read << Must(files_->ReadLine(H1));
    files_->Close(H1);
    QCOMPARE(read, (QStringList{QStringLiteral("12?" "?'86 ÷ 3 = ','28',○,1,1'"), QStringLiteral("a?b"),
                                QStringLiteral("a?b"), QStringLiteral("a?b"), QStringLiteral("????")}));
}

void TestDiskFiles::endsATornTailBeforeTheNextLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // The "before" column is the file's contents before one appended line. Whole CR LF lines stay
    // as they are, and a tail without a line end gets CR LF. A tail ending in a lone CR gets only
    // LF, while one ending in a lone LF gets a further CR LF.
    const QByteArray line = "'12 \x81\x80 6 = ','2',\x81\x9b,3,3'\r\n";
    QTest::newRow("empty") << QByteArray() << line;
    QTest::newRow("whole lines") << QByteArray("a\r\n") << QByteArray("a\r\n") + line;
    QTest::newRow("torn line") << QByteArray("a\r\n'12 \x81\x80 6 = ','")
                               << QByteArray("a\r\n'12 \x81\x80 6 = ','\r\n") + line;
    QTest::newRow("torn between CR and LF") << QByteArray("a\r") << QByteArray("a\r\n") + line;
    QTest::newRow("LF alone") << QByteArray("a\n") << QByteArray("a\n\r\n") + line;
}

// A writer killed mid-line leaves a fragment: the next line starts a line
// of its own, and the fragment stays for the reader to count as unreadable.
void TestDiskFiles::endsATornTailBeforeTheNextLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString file = root_ + QStringLiteral("/A/torn.REC");
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/A")));
    WriteBytes(file, before);
    QVERIFY(files_->Open(H1, QStringLiteral("A:\\torn.REC"), OpenMode::Append));
    QVERIFY(files_->WriteLine(H1, QStringLiteral("'12 ÷ 6 = ','2',○,3,3'")));
    QVERIFY(files_->Close(H1));
    QCOMPARE(ReadBytes(file), after);
}

void TestDiskFiles::twoWritersKeepEveryReportedLine_data()
{
    QTest::addColumn<bool>("fullFileSystem");
    // The second writer may write only a few bytes: every one of its later
    // lines fails while the first writer's lines go on landing.
    QTest::newRow("file size limit") << false;
    QTest::newRow("full file system") << true;
}

void TestDiskFiles::twoWritersKeepEveryReportedLine()
{
    QFETCH(bool, fullFileSystem);
    // In the tmpfs case this folder is the mount point. Reports and result lie directly in dir_,
    // outside it, so they outlast the child's namespace.
    const QString disk = dir_->filePath(QStringLiteral("disk"));
    const QString drives = disk + QStringLiteral("/drives");
    const QString reports = dir_->filePath(QStringLiteral("reports.txt"));
    const QString result = dir_->filePath(QStringLiteral("result.REC"));
    QVERIFY(QDir().mkpath(disk));

    constexpr rlim_t FewBytes = 64;
    if (!fullFileSystem) {
        QVERIFY(RunTwoWriters(drives, Writer{'A', RLIM_INFINITY, false}, Writer{'B', FewBytes, true}, reports));
        QVERIFY(QFile::copy(drives + QStringLiteral("/A/shared.REC"), result));
    } else {
        // A small tmpfs of our own, in a mount namespace of our own, where
        // the machine lets us: both writers meet the full disk.
        const pid_t mounter = ::fork();
        // The child gets a mount namespace of its own and makes its mounts private, so the 4 KiB
        // tmpfs is not seen outside. Any failure exits with ChildCannotMount, which turns into a
        // skip.
        if (mounter == 0) {
            const QByteArray target = QFile::encodeName(disk);
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", target.constData(), "tmpfs", 0, "size=4k") != 0)
                ::_exit(ChildCannotMount);
            const bool ran = RunTwoWriters(drives, Writer{'A', RLIM_INFINITY, false},
                                           Writer{'B', RLIM_INFINITY, true}, reports);
            ::_exit(ran && QFile::copy(drives + QStringLiteral("/A/shared.REC"), result) ? EXIT_SUCCESS
                                                                                            : ChildFailed);
        }
        int status = 0;
        QCOMPARE(::waitpid(mounter, &status, 0), mounter);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == ChildCannotMount)
            QSKIP("no private tmpfs can be mounted here");
        QCOMPARE(WEXITSTATUS(status), EXIT_SUCCESS);
    }

    const QByteArray bytes = ReadBytes(result);
    QVERIFY(!bytes.contains('\0'));
    // The file must end in CR LF, so no torn tail is left; the last 80 bytes are shown on failure.
    QVERIFY2(bytes.endsWith("\r\n"), bytes.right(80).constData());
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // Splitting after the final CR LF leaves an empty last element, which is dropped here.
    lines.removeLast();
    const QRegularExpression shape(QStringLiteral("^([AB]):(\\d+):x*$"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = shape.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // The expected line is rebuilt from its letter and number, so the padding length must
        // match as well, and each line must occur only once.
        QCOMPARE(line, WriterLine(match.captured(1).at(0).toLatin1(), match.captured(2).toInt()));
        QCOMPARE(lines.count(line), 1);
    }
    QStringList reported = QString::fromLatin1(ReadBytes(reports)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!reported.isEmpty());
    // With the size limit, every one of A's 200 lines lands. On the full tmpfs fewer than 200 show
    // the disk really filled.
    const qsizetype firstWrote = reported.filter(QRegularExpression(QStringLiteral("^A:"))).size();
    if (fullFileSystem)
        QVERIFY2(firstWrote < FirstWriterLines, "the disk never filled up");
    else
        QCOMPARE(firstWrote, FirstWriterLines);
    // Every line a writer reported as written must be in the file.
    for (const QString& line : reported)
        QVERIFY2(lines.contains(line), qPrintable(QStringLiteral("reported written, not in the file: ") + line));
}

void TestDiskFiles::refusesALinkInPlaceOfTheFile_data()
{
    QTest::addColumn<OpenMode>("mode");
    QTest::addColumn<LinkKind>("kind");
    QTest::newRow("output over a link to a file") << OpenMode::Output << LinkKind::Symbolic;
    QTest::newRow("append over a link to a file") << OpenMode::Append << LinkKind::Symbolic;
    QTest::newRow("output over a dangling link") << OpenMode::Output << LinkKind::Dangling;
    QTest::newRow("append over a dangling link") << OpenMode::Append << LinkKind::Dangling;
    QTest::newRow("output over a hard link to a file") << OpenMode::Output << LinkKind::Hard;
    QTest::newRow("append over a hard link to a file") << OpenMode::Append << LinkKind::Hard;
}

void TestDiskFiles::refusesALinkInPlaceOfTheFile()
{
    QFETCH(OpenMode, mode);
    QFETCH(LinkKind, kind);
    // The target lies in dir_/elsewhere, outside the drives root, so any write through the link
    // would land there.
    const QString target = dir_->filePath(QStringLiteral("elsewhere/target"));
    const QString record = root_ + QStringLiteral("/A/taro.REC");
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("elsewhere"))));
    if (kind != LinkKind::Dangling)
        WriteBytes(target, "keep\r\n");
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/A")));
    if (kind == LinkKind::Hard)
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(record).constData()), 0);
    else
        QVERIFY(QFile::link(target, record));

    FileResult<> written = files_->Open(H1, QStringLiteral("A:\\taro.REC"), mode);
    // Either Open or WriteLine may refuse. Either way the error detail must contain the word for
    // hard link, or for link in the symbolic cases.
    if (written)
        written = files_->WriteLine(H1, QStringLiteral("line"));
    QVERIFY2(!written, "wrote through a link");
    QVERIFY2(written.error().detail.contains(kind == LinkKind::Hard ? QStringLiteral("ハードリンク")
                                                                     : QStringLiteral("リンク")),
             qPrintable(written.error().detail));
    files_->Close(H1);
    // The target keeps its contents, and a dangling link's target is still not created.
    QCOMPARE(ReadBytes(target), kind == LinkKind::Dangling ? QByteArray("<missing>") : QByteArray("keep\r\n"));
}

void TestDiskFiles::waitsForAKeptLockWithinTheBudget_data()
{
    QTest::addColumn<OpenMode>("mode");
    // A row gives the open mode, the number of lines written in one event, how long the other lock
    // is kept, and whether the lines land.
    QTest::addColumn<int>("lines");         // written in one event
    QTest::addColumn<int>("keptFor");       // milliseconds
    QTest::addColumn<bool>("written");
    constexpr int LetGoSoon = 200;
    constexpr int Kept = testing::KeptLock::LongKeepMilliseconds;
    QTest::newRow("append, kept") << OpenMode::Append << 1 << Kept << false;
    QTest::newRow("output, kept: not emptied") << OpenMode::Output << 1 << Kept << false;
    QTest::newRow("ten lines of one event share the wait") << OpenMode::Append << 10 << Kept << false;
    QTest::newRow("append, let go within the wait") << OpenMode::Append << 1 << LetGoSoon << true;
    QTest::newRow("output, let go within the wait") << OpenMode::Output << 1 << LetGoSoon << true;
}

void TestDiskFiles::waitsForAKeptLockWithinTheBudget()
{
    QFETCH(OpenMode, mode);
    QFETCH(int, lines);
    QFETCH(int, keptFor);
    QFETCH(bool, written);
    const QString path = root_ + QStringLiteral("/A/kept.REC");
    const QByteArray before("before\r\n");
    WriteBytes(path, before);
    // testing::KeptLock takes a lock on the file for keptFor milliseconds; Taken confirms it got
    // the lock before timing starts.
    testing::KeptLock kept(path, keptFor);
    QVERIFY(kept.Taken());

    // More than the budget, less than the time the lock is kept.
    constexpr auto Slack = std::chrono::milliseconds(1000);
    QElapsedTimer waited;
    waited.start();
    QStringList details;
    {
        // All lines of one FileEvent share one wait. Even ten lines that each meet the kept lock
        // must finish within the budget plus slack.
        const FileEvent event(*files_);
        for (int line = 0; line < lines; ++line) {
            FileResult<> result = files_->Open(H1, QStringLiteral("A:\\kept.REC"), mode);
            if (result)
                result = files_->WriteLine(H1, QStringLiteral("line"));
            if (!result)
                details << result.error().detail;
            files_->Close(H1);
        }
    }
    const qint64 milliseconds = waited.elapsed();
    kept.Release();

    // The elapsed time is printed on failure.
    QVERIFY2(milliseconds < (Files::LockWaitBudget + Slack).count(), qPrintable(QString::number(milliseconds)));
    if (written) {
        QCOMPARE(details, QStringList{});
        QCOMPARE(ReadBytes(path), mode == OpenMode::Output ? QByteArray("line\r\n") : before + "line\r\n");
        return;
    }
    // Each line fails with the detail that another program has locked the file, and an Output open
    // has not emptied it.
    QCOMPARE(details.size(), lines);
    for (const QString& detail : details)
        QVERIFY2(detail.contains(QStringLiteral("ほかのプログラムがファイルをロックしています")), qPrintable(detail));
    QCOMPARE(ReadBytes(path), before);

    // Once the lock is gone the line lands.
    files_->Open(H1, QStringLiteral("A:\\kept.REC"), OpenMode::Append);
    QVERIFY(files_->WriteLine(H1, QStringLiteral("later")));
    files_->Close(H1);
    QCOMPARE(ReadBytes(path), before + "later\r\n");
}

// A link in place of a drive or a folder is followed, unlike a link in place of the record file
// itself.
void TestDiskFiles::writesThroughLinkedFolders()
{
    // A teacher may link a USB stick in place of a drive or a folder.
    const QString stick = dir_->filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(stick + QStringLiteral("/KIROKU")));
    QVERIFY(QDir().mkpath(root_));
    QVERIFY(QFile::link(stick, root_ + QStringLiteral("/A")));
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/E")));
    QVERIFY(QFile::link(stick + QStringLiteral("/KIROKU"), root_ + QStringLiteral("/E/KIROKU")));

    for (const QString& path : {QStringLiteral("A:\\a.REC"), QStringLiteral("E:\\KIROKU\\e.REC")}) {
        files_->Open(H1, path, OpenMode::Append);
        files_->WriteLine(H1, path);
        files_->Close(H1);
    }
    QCOMPARE(ReadBytes(stick + QStringLiteral("/a.REC")), QByteArray("A:\\a.REC\r\n"));
    QCOMPARE(ReadBytes(stick + QStringLiteral("/KIROKU/e.REC")), QByteArray("E:\\KIROKU\\e.REC\r\n"));
}

void TestDiskFiles::refusesPathsThatCannotBeMapped_data()
{
    QTest::addColumn<QString>("path");
    // Each row's path must be refused with a detail containing the given word: network shares need
    // mounting, a leading blank (an ideographic space included), invisible characters named by
    // their code point, U+FFFD as unreadable, and a drive letter that is a digit, kana or a colon
    // further in.
    QTest::addColumn<QString>("because");   // in the detail
    const QString mount = QStringLiteral("マウント");
    const QString drive = QStringLiteral("ドライブ名");
    QTest::newRow("network share") << QStringLiteral("\\\\SERVER\\KIROKU\\x.REC") << mount;
    QTest::newRow("network share with slashes") << QStringLiteral("//SERVER/KIROKU/x.REC") << mount;
    QTest::newRow("blank before the drive letter") << QStringLiteral(" E:\\REC\\x.REC") << QStringLiteral("空白");
    QTest::newRow("ideographic space first") << QStringLiteral("\u3000KIROKU\\x.REC") << QStringLiteral("空白");
    QTest::newRow("byte-order mark before the drive letter") << QStringLiteral("\uFEFFE:\\REC\\x.REC")
                                                             << QStringLiteral("U+FEFF");
    QTest::newRow("zero-width space in the folder") << QStringLiteral("A:\\KI\u200BROKU\\x.REC")
                                                    << QStringLiteral("U+200B");
    QTest::newRow("NUL in the folder") << QStringLiteral("A:\\K") + QChar(0) + QStringLiteral("\\x.REC")
                                       << QStringLiteral("U+0000");
    QTest::newRow("line feed in the folder") << QStringLiteral("A:\\K\n\\x.REC") << QStringLiteral("U+000A");
    QTest::newRow("undecodable folder") << QStringLiteral("A:\\\uFFFD\\x.REC") << QStringLiteral("読めない");
    QTest::newRow("colon inside a drive path") << QStringLiteral("A:\\K:R\\x.REC") << drive;
    QTest::newRow("digit is no drive") << QStringLiteral("1:\\x.REC") << drive;
    QTest::newRow("kana is no drive") << QStringLiteral("あ:\\x.REC") << drive;
}

void TestDiskFiles::refusesPathsThatCannotBeMapped()
{
    QFETCH(QString, path);
    QFETCH(QString, because);
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("program"))));
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("cwd"))));
    const QString previous = QDir::currentPath();
    // The working folder is changed so that a relative path resolved against it would leave a file
    // in cwd.
    QVERIFY(QDir::setCurrent(dir_->filePath(QStringLiteral("cwd"))));

    QStringList details;
    for (const OpenMode mode : {OpenMode::Output, OpenMode::Append, OpenMode::Input}) {
        FileResult<> written = files_->Open(H1, path, mode);
        if (written)
            written = files_->WriteLine(H1, QStringLiteral("line"));
        if (!written)
            details << written.error().detail;
        files_->Close(H1);
    }
    for (const PathBase base : {PathBase::ProgramFolder, PathBase::WorkingFolder}) {
        if (const FileResult<Folder> folder = files_->MapFolder(path, base); !folder)
            details << folder.error().detail;
    }
    QDir::setCurrent(previous);

    // Nothing may be created anywhere below the temporary folder, so every refusal comes before
    // any folder is made.
    QCOMPARE(FilesBelow(dir_->path()), QStringList{});
    // Five details are expected: three open modes plus MapFolder with both bases.
    QCOMPARE(details.size(), 5);
    for (const QString& detail : details)
        QVERIFY2(detail.contains(because), qPrintable(detail));
    QVERIFY(!MapRecordPath(path, root_, dir_->filePath(QStringLiteral("program"))));
}

void TestDiskFiles::resolvesRelativeFoldersFromTheProgramFolder()
{
    const QString program = dir_->filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program + QStringLiteral("/KIROKU")));
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("SHARED"))));
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("cwd/KIROKU"))));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->filePath(QStringLiteral("cwd"))));

    // Relative paths resolve from the program folder, not the working folder. The files land in
    // program/KIROKU, dir_/SHARED and program, while cwd/KIROKU stays empty.
    for (const QString& path : {QStringLiteral("KIROKU\\taro.REC"), QStringLiteral("..\\SHARED\\taro.REC"),
                                QStringLiteral("taro.REC")}) {
        files_->Open(H1, path, OpenMode::Append);
        files_->WriteLine(H1, QStringLiteral("line"));
        files_->Close(H1);
    }
    // The listing of a relative folder also resolves from the program folder.
    const QStringList listed = Must(RecordNames(*files_, QStringLiteral("KIROKU\\")));
    QDir::setCurrent(previous);

    QCOMPARE(FilesBelow(dir_->path()), (QStringList{QStringLiteral("SHARED/taro.REC"),
                                                    QStringLiteral("program/KIROKU/taro.REC"),
                                                    QStringLiteral("program/taro.REC")}));
    QCOMPARE(listed, QStringList{QStringLiteral("taro.REC")});
}

void TestDiskFiles::detailNamesTheFolderAndTheReason_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");   // below the drives root
    QTest::addColumn<QString>("reason");
    // The detail has two lines: a folder line holding the full mapped folder, and a reason line
    // holding the system reason. In the climbing row the folder is E/NONE even though E/K does not
    // exist.
    QTest::newRow("missing folder") << QStringLiteral("A:\\NONE\\x.REC") << QStringLiteral("/A/NONE")
                                    << SystemReason(ENOENT);
    QTest::newRow("missing folder, climbed out of") << QStringLiteral("E:\\K\\..\\NONE\\x.REC")
                                                    << QStringLiteral("/E/NONE") << SystemReason(ENOENT);
    // About 80 kana fill the 255 bytes a name may take on disk.
    constexpr int TooManyKana = 90;
    QTest::newRow("name too long") << QStringLiteral("A:\\") + QString(TooManyKana, QChar(u'あ')) + QStringLiteral(".REC")
                                   << QStringLiteral("/A")
                                   << QStringLiteral("名前が長すぎます（%1）").arg(SystemReason(ENAMETOOLONG));
    QTest::newRow("a folder where the file belongs") << QStringLiteral("A:\\SUB") << QStringLiteral("/A")
                                                     << SystemReason(EISDIR);
}

void TestDiskFiles::detailNamesTheFolderAndTheReason()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/A/SUB")));
    const FileResult<> opened = files_->Open(H1, path, OpenMode::Append);
    QVERIFY2(!opened, "opened");
    const QStringList lines = opened.error().detail.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    // The first line is the folder label followed by the drives root and the row's folder.
    QCOMPARE(lines[0], QStringLiteral("フォルダ: ") + root_ + folder);
    QVERIFY2(lines[1].startsWith(QStringLiteral("理由: ")) && lines[1].contains(reason), qPrintable(lines[1]));
    files_->Close(H1);

    const FileResult<QStringList> listed = RecordNames(*files_, QStringLiteral("A:\\NONE\\"));
    QVERIFY2(!listed, "listed");
    // Listing a missing folder gives the same two-line form with that folder and the reason for
    // ENOENT.
    QCOMPARE(listed.error().detail, QStringLiteral("フォルダ: %1/A/NONE\n理由: %2").arg(root_, SystemReason(ENOENT)));
}

void TestDiskFiles::listsAndOpensCp932Names()
{
    // Copied from an older machine: the name on disk is in CP932 bytes.
    const QString name = QStringLiteral("たろう_0314_1025.REC");
    QByteArray cp932Name;
    QVERIFY(EncodeCp932(name, cp932Name));
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/A")));
    // The file is made with raw bytes, because QFile::encodeName would write the name as UTF-8.
    const QByteArray onDisk = QFile::encodeName(root_ + QStringLiteral("/A/")) + cp932Name;
    // Qt cannot remove a name that is not UTF-8 with the temporary folder.
    const auto removeOld = qScopeGuard([&onDisk] { ::unlink(onDisk.constData()); });
    {
        // O_EXCL makes the create fail if a file of that name is already there.
        const int fd = ::open(onDisk.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        const QByteArray line("old\r\n");
        QCOMPARE(::write(fd, line.constData(), std::size_t(line.size())), ssize_t(line.size()));
        ::close(fd);
    }
    WriteBytes(root_ + QStringLiteral("/A/new.REC"), "x");

    // The CP932 name is decoded for the listing, and in sorted order it comes after new.REC.
    QCOMPARE(Must(RecordNames(*files_, QStringLiteral("A:\\"))),
             (QStringList{QStringLiteral("new.REC"), name}));
    const QString path = QStringLiteral("A:\\") + name;
    // Appending to the decoded name writes into the existing CP932-named file, so reading it back
    // gives the old line and then the new one.
    files_->Open(H1, path, OpenMode::Append);
    files_->WriteLine(H1, QStringLiteral("more"));
    files_->Close(H1);
    files_->Open(H1, path, OpenMode::Input);
    QCOMPARE(files_->ReadLine(H1), QStringLiteral("old"));
    QCOMPARE(files_->ReadLine(H1), QStringLiteral("more"));
    QVERIFY(Must(files_->AtEnd(H1)));
    files_->Close(H1);
    // Still one file of that name, the old one.
    QVERIFY(!QFileInfo::exists(root_ + QStringLiteral("/A/") + name));
}

void TestDiskFiles::opensOnlyEntriesOfTheFolder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    // OpenEntry accepts only a plain name inside the folder. A path to the folder above, "..", an
    // empty name and a name with a NUL are refused; the 7-byte QByteArray keeps its NUL.
    QTest::newRow("a file of the folder") << QByteArray("a.REC") << true;
    QTest::newRow("a file of the folder above") << QByteArray("../above.REC") << false;
    QTest::newRow("the folder above") << QByteArray("..") << false;
    QTest::newRow("no name") << QByteArray() << false;
    QTest::newRow("a name cut by a NUL") << QByteArray("a.REC\0x", 7) << false;
}

void TestDiskFiles::opensOnlyEntriesOfTheFolder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    WriteBytes(root_ + QStringLiteral("/A/KIROKU/a.REC"), "inside\r\n");
    // above.REC sits one folder up, so "../above.REC" would reach it if the name were allowed to
    // leave the folder.
    WriteBytes(root_ + QStringLiteral("/A/above.REC"), "above\r\n");
    const Folder folder = Must(files_->MapFolder(QStringLiteral("A:\\KIROKU\\"), PathBase::ProgramFolder));

    const FileResult<> opened = files_->OpenEntry(H1, folder, FolderEntry{bytes, QString::fromUtf8(bytes)});
    QCOMPARE(opened.has_value(), opens);
    if (opens)
        QCOMPARE(files_->ReadLine(H1), QStringLiteral("inside"));
    else
        QVERIFY(!files_->ReadLine(H1));
    files_->Close(H1);
}

QTEST_APPLESS_MAIN(TestDiskFiles)
#include "tst_diskfiles.moc"
