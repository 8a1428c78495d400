// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/record_files.h"
#include "records/record_folders.h"
#include "records/record_format.h"
#include "state/seat_state.h"
#include "support/fake_platform.h"
#include "support/files_on_disk.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace portena;
using testing::FailingFiles;

namespace {

// The time stamp _0314_1025 in the file name is what every test expects from a fresh FakeClock.
// Advancing it by 60 seconds turns this into _1026.
const QString Taro = QStringLiteral("たろう");
const QString TaroFile = QStringLiteral("たろう_0314_1025.REC");
// LinesOf returns this when the file cannot be opened. It stays distinct from an empty list, which
// means the file exists but holds no bytes.
const QString Missing = QStringLiteral("<missing>");


} // namespace

class TestRecordFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void buildsEveryKindOfLine_data();
    void buildsEveryKindOfLine();
    void writesStartAndLinesByteExact();
    void readsRecordFolders_data();
    void readsRecordFolders();
    void folderWithoutClosingBackslashGluesTheName();
    void backupGetsEveryLineAndRestartsWithEachStart();
    void failureLeavesEarlierLinesAndNoOpenHandle_data();
    void failureLeavesEarlierLinesAndNoOpenHandle();
    void missingRecordFolderFails();
    void retriedStartWritesTheHeaderOnce();
    void startOnAFullDiskLeavesNoEmptyFile();
    void checksPupilNames_data();
    void checksPupilNames();
    void writesUnencodableAnswerTextAsQuestionMarks();

private:
    // Writes the bytes of RECDRV.DAT in the program folder. AllFiles leaves that file out so it
    // never counts as output.
    void WriteConfiguration(const QByteArray& bytes);
    // The lines of a file under the drives root, each checked to end in CR LF.
    QStringList LinesOf(const QString& underRoot);
    QStringList AllFiles() const;

    // Made afresh in init, so each test sees an empty folder with a program folder and a drives
    // root under it.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DiskFiles> disk_;
    // Wraps disk_, can be told to fail one chosen operation, and reports the handles still open
    // and the failures that happened.
    std::unique_ptr<FailingFiles> files_;
    QString root_;
    DrillState state_;
    testing::FakeClock clock_;
};

// Only the program folder is made here. Folders under the drives root are made by the tests that
// need them, which lets missing folders be tested.
void TestRecordFiles::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    root_ = dir_->filePath(QStringLiteral("drives"));
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("program"))));
    disk_ = std::make_unique<DiskFiles>(dir_->filePath(QStringLiteral("program")), root_);
    files_ = std::make_unique<FailingFiles>(*disk_);
    state_ = DrillState{};
    clock_ = testing::FakeClock{};
}

// Released in the reverse of init's order: files_, built on *disk_, goes first, and the temporary
// folder is removed last.
void TestRecordFiles::cleanup()
{
    files_.reset();
    disk_.reset();
    dir_.reset();
}

void TestRecordFiles::WriteConfiguration(const QByteArray& bytes)
{
    testing::WriteRecDrv(dir_->filePath(QStringLiteral("program")), bytes);
}

// Splitting on CR LF leaves an empty string after the last line ending, and the removal below
// drops it. For example, "a\r\nb\r\n" gives a, b and "", which becomes a and b.
QStringList TestRecordFiles::LinesOf(const QString& underRoot)
{
    QFile file(root_ + QLatin1Char('/') + underRoot);
    if (!file.open(QIODevice::ReadOnly))
        return {Missing};
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    if (!bytes.endsWith("\r\n"))
        return {QStringLiteral("<no CR LF at the end>")};
    // Trail bytes of CP932 are never CR or LF, so the text splits as decoded.
    QStringList lines = DecodeCp932(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// Walks every file under the temporary folder, hidden ones included but no folders, as paths like
// drives/A/たろう_0314_1025.REC. Tests can then assert that nothing else was created.
QStringList TestRecordFiles::AllFiles() const
{
    QStringList found;
    QDirIterator it(dir_->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(dir_->path()).relativeFilePath(it.next());
    found.removeAll(QStringLiteral("program/RECDRV.DAT"));
    return found;
}

void TestRecordFiles::buildsEveryKindOfLine_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    QTest::newRow("header") << HeaderLine(Taro) << QStringLiteral("ポルテナ 'たろう'");
    // The apostrophe and comma inside the name are written as they are, with no quoting or
    // escaping.
    QTest::newRow("header keeps apostrophe and comma")
        << HeaderLine(QStringLiteral("o'ha,ra")) << QStringLiteral("ポルテナ 'o'ha,ra'");
    // The level is padded to two digits, so 3 is written as 03.
    QTest::newRow("level 3 start") << LevelStartLine(3, QStringLiteral("10:25:33"))
                                   << QStringLiteral("レベル03,'スタート','10:25:33'");
    QTest::newRow("level 8 start") << LevelStartLine(8, QStringLiteral("09:00:07"))
                                   << QStringLiteral("レベル08,'スタート','09:00:07'");
    QTest::newRow("correct") << CorrectAnswerLine(QStringLiteral("738 ÷ 6 = "), QStringLiteral("123"), 35, 12)
                             << QStringLiteral("'738 ÷ 6 = ','123',○,35,12'");
    // The quotient and remainder are joined inside one quoted field. A remainder of 0 is still
    // written out, as the next row shows.
    QTest::newRow("correct with remainder")
        << CorrectAnswerWithRemainderLine(QStringLiteral("86 ÷ 3 = "), QStringLiteral("28"), QStringLiteral("2"), 61, 20)
        << QStringLiteral("'86 ÷ 3 = ','28･･･2',○,61,20'");
    QTest::newRow("correct with remainder 0")
        << CorrectAnswerWithRemainderLine(QStringLiteral("48 ÷ 4 = "), QStringLiteral("12"), QStringLiteral("0"), 5, 5)
        << QStringLiteral("'48 ÷ 4 = ','12･･･0',○,5,5'");
    QTest::newRow("wrong") << WrongAnswerLine(QStringLiteral("86 ÷ 3 = "), QStringLiteral("27"), 80, 19)
                           << QStringLiteral("'86 ÷ 3 = ','27',×,80,19'");
    // The answer text is kept exactly as typed, so 12.0 is not turned into 12.
    QTest::newRow("wrong keeps a typed point") << WrongAnswerLine(QStringLiteral("48 ÷ 4 = "), QStringLiteral("12.0"), 0, 0)
                                               << QStringLiteral("'48 ÷ 4 = ','12.0',×,0,0'");
    // MenuReturnLine takes only a time, and its line carries レベル01 whatever level was played.
    QTest::newRow("menu return") << MenuReturnLine(QStringLiteral("10:31:02"))
                                 << QStringLiteral("レベル01,'メニューへもどる','10:31:02'");
}

void TestRecordFiles::buildsEveryKindOfLine()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void TestRecordFiles::writesStartAndLinesByteExact()
{
    LoadRecordFolders(state_, *files_);
    CreateSeatRecords(state_, 2, Taro, clock_, *files_);
    QCOMPARE(state_.seat(2).RecordFile, QStringLiteral("A:\\たろう_0314_1025.REC"));
    QCOMPARE(state_.seat(2).BackupFile, QString());

    const QStringList lines{
        LevelStartLine(7, QStringLiteral("10:25:40")),
        CorrectAnswerWithRemainderLine(QStringLiteral("86 ÷ 3 = "), QStringLiteral("28"), QStringLiteral("2"), 61, 20),
        WrongAnswerLine(QStringLiteral("86 ÷ 3 = "), QStringLiteral("27"), 80, 19),
        MenuReturnLine(QStringLiteral("10:31:02")),
    };
    for (const QString& line : lines)
        AppendRecordLine(state_, 2, line, *files_);

    const QByteArray bytes = testing::ReadFileBytes(root_ + QStringLiteral("/A/") + TaroFile);
    // CreateSeatRecords has already written the header, so the file is the header followed by the
    // four appended lines, in order.
    QCOMPARE(bytes, testing::Cp932Lines(QStringList{HeaderLine(Taro)} + lines));
    // Spelled out once by hand: no byte-order mark, the code page's own
    // bytes for ÷ ･ ○, and CR LF after the last line too.
    const QByteArray header("\x83\x7c\x83\x8b\x83\x65\x83\x69 '\x82\xbd\x82\xeb\x82\xa4'\r\n");
    const QByteArray answer("'86 \x81\x80 3 = ','28\xa5\xa5\xa5" "2',\x81\x9b,61,20'\r\n");
    QVERIFY(bytes.startsWith(header));
    QVERIFY(bytes.contains(answer));
    QVERIFY(bytes.endsWith("10:31:02'\r\n"));
    // Only the record file exists, because no backup folder is set.
    QCOMPARE(AllFiles(), QStringList{QStringLiteral("drives/A/") + TaroFile});
}

void TestRecordFiles::readsRecordFolders_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("unreadable");   // a folder where RECDRV.DAT belongs
    QTest::addColumn<QString>("recordDrive");
    QTest::addColumn<QString>("backupFolder");
    const QString a = QStringLiteral("A:\\");
    const QString rec = QStringLiteral("E:\\REC\\");
    const QString bak = QStringLiteral("F:\\BAK\\");
    QTest::newRow("missing") << false << QByteArray() << false << a << QString();
    QTest::newRow("empty file") << true << QByteArray() << false << a << QString();
    QTest::newRow("one line") << true << QByteArray("E:\\REC\\\r\n") << false << rec << QString();
    QTest::newRow("one line without end") << true << QByteArray("E:\\REC\\") << false << rec << QString();
    QTest::newRow("two lines") << true << QByteArray("E:\\REC\\\r\nF:\\BAK\\\r\n") << false << rec << bak;
    QTest::newRow("empty second line") << true << QByteArray("E:\\REC\\\r\n\r\n") << false << rec << QString();
    QTest::newRow("empty first line") << true << QByteArray("\r\nF:\\BAK\\\r\n") << false << QString() << bak;
    // A lone CR ends a line just as CR LF does.
    QTest::newRow("CR-only ends") << true << QByteArray("E:\\REC\\\rF:\\BAK\\\r") << false << rec << bak;
    QTest::newRow("further lines ignored") << true << QByteArray("E:\\REC\\\r\nF:\\BAK\\\r\nG:\\\r\n") << false << rec << bak;
    // Blanks around a folder are not trimmed.
    QTest::newRow("blanks kept") << true << QByteArray(" E:\\REC\\ \r\n") << false << QStringLiteral(" E:\\REC\\ ") << QString();
    QTest::newRow("CP932 folder") << true << QByteArray("E:\\\x82\xab\x82\xeb\x82\xad\\\r\n") << false
                                  << QStringLiteral("E:\\きろく\\") << QString();
    QTest::newRow("unreadable") << false << QByteArray() << true << a << QString();
}

void TestRecordFiles::readsRecordFolders()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(bool, unreadable);
    QFETCH(QString, recordDrive);
    QFETCH(QString, backupFolder);
    if (present)
        WriteConfiguration(content);
    if (unreadable)
        QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("program/RECDRV.DAT"))));

    LoadRecordFolders(state_, *files_);
    QCOMPARE(state_.RecordDrive, recordDrive);
    QCOMPARE(state_.BackupFolder, backupFolder);
    // HasBackup must follow whether a backup folder was read. Reading the configuration must leave
    // no handle open, even when the file is a folder.
    QCOMPARE(HasBackup(state_), !backupFolder.isEmpty());
    QVERIFY(files_->OpenHandles().isEmpty());
}

// The record folder is used as a prefix with the name appended straight after it. The file
// therefore lands in E as KIROKUたろう_0314_1025.REC, and E/KIROKU stays empty.
void TestRecordFiles::folderWithoutClosingBackslashGluesTheName()
{
    WriteConfiguration("E:\\KIROKU\r\n");
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/E/KIROKU")));
    LoadRecordFolders(state_, *files_);
    CreateSeatRecords(state_, 1, Taro, clock_, *files_);
    QCOMPARE(state_.seat(1).RecordFile, QStringLiteral("E:\\KIROKUたろう_0314_1025.REC"));
    QCOMPARE(LinesOf(QStringLiteral("E/KIROKUたろう_0314_1025.REC")), QStringList{HeaderLine(Taro)});
}

void TestRecordFiles::backupGetsEveryLineAndRestartsWithEachStart()
{
    WriteConfiguration("A:\\\r\nB:\\BAK\\\r\n");
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/B/BAK")));
    LoadRecordFolders(state_, *files_);

    CreateSeatRecords(state_, 1, Taro, clock_, *files_);
    // The backup name is the pupil's name with .dat and no time stamp, so every Start under that
    // name reuses it.
    QCOMPARE(state_.seat(1).BackupFile, QStringLiteral("B:\\BAK\\たろう.dat"));
    const QString first = LevelStartLine(1, QStringLiteral("10:25:40"));
    const QString second = MenuReturnLine(QStringLiteral("10:26:00"));
    AppendRecordLine(state_, 1, first, *files_);
    AppendRecordLine(state_, 1, second, *files_);
    const QStringList whole{HeaderLine(Taro), first, second};
    QCOMPARE(LinesOf(QStringLiteral("A/") + TaroFile), whole);
    QCOMPARE(LinesOf(QStringLiteral("B/BAK/たろう.dat")), whole);

    // Another seat, same name, same minute: the shared record file grows,
    // the backup begins again.
    CreateSeatRecords(state_, 3, Taro, clock_, *files_);
    QCOMPARE(state_.seat(3).RecordFile, state_.seat(1).RecordFile);
    QCOMPARE(LinesOf(QStringLiteral("A/") + TaroFile), whole + QStringList{HeaderLine(Taro)});
    QCOMPARE(LinesOf(QStringLiteral("B/BAK/たろう.dat")), QStringList{HeaderLine(Taro)});

    // A minute later the same name gets a file of its own.
    clock_.Advance(60);
    CreateSeatRecords(state_, 2, Taro, clock_, *files_);
    QCOMPARE(state_.seat(2).RecordFile, QStringLiteral("A:\\たろう_0314_1026.REC"));
    QCOMPARE(LinesOf(QStringLiteral("A/たろう_0314_1026.REC")), QStringList{HeaderLine(Taro)});
    QVERIFY(files_->OpenHandles().isEmpty());
}

// Registered so that FailingFiles::Op can be a column of the data table.
Q_DECLARE_METATYPE(FailingFiles::Op)

namespace {
// Chooses the call that meets the failure: Start is CreateSeatRecords, Line is AppendRecordLine on
// both files, and the two halves are WritePrimaryLine and WriteBackupLine on their own.
enum class Writer { Start, Line, PrimaryHalf, BackupHalf };
}
Q_DECLARE_METATYPE(Writer)

void TestRecordFiles::failureLeavesEarlierLinesAndNoOpenHandle_data()
{
    // In these rows handle 1 goes with the record file and 2 with the backup. Missing means the
    // file was never made, and an empty list means it was made but is empty.
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<FailingFiles::Op>("op");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QStringList>("primary");
    QTest::addColumn<QStringList>("backup");
    using Op = FailingFiles::Op;
    const QString header = HeaderLine(Taro);
    const QString line = MenuReturnLine(QStringLiteral("10:26:00"));
    const QStringList none{Missing};
    const QStringList before{header};
    const QStringList after{header, line};

    // A failed write on the record file stops the Start before the backup is made. A failed close
    // still leaves the header in the record file.
    QTest::newRow("start, open of the record file") << Writer::Start << Op::Open << 1 << none << none;
    QTest::newRow("start, write of the record file") << Writer::Start << Op::WriteLine << 1 << QStringList{} << none;
    QTest::newRow("start, close of the record file") << Writer::Start << Op::Close << 1 << before << none;
    // When the record file's open or write fails, the backup is not written either. When its close
    // fails, the line is already in the record file but not in the backup.
    QTest::newRow("line, primary open") << Writer::Line << Op::Open << 1 << before << before;
    QTest::newRow("line, primary write") << Writer::Line << Op::WriteLine << 1 << before << before;
    QTest::newRow("line, primary close") << Writer::Line << Op::Close << 1 << after << before;
    QTest::newRow("line, backup open") << Writer::Line << Op::Open << 2 << after << before;
    QTest::newRow("line, backup write") << Writer::Line << Op::WriteLine << 2 << after << before;
    QTest::newRow("line, backup close") << Writer::Line << Op::Close << 2 << after << after;
    QTest::newRow("primary half, write") << Writer::PrimaryHalf << Op::WriteLine << 1 << before << before;
    QTest::newRow("backup half, open") << Writer::BackupHalf << Op::Open << 2 << before << before;
    QTest::newRow("backup half, write") << Writer::BackupHalf << Op::WriteLine << 2 << before << before;
}

void TestRecordFiles::failureLeavesEarlierLinesAndNoOpenHandle()
{
    QFETCH(Writer, writer);
    QFETCH(FailingFiles::Op, op);
    QFETCH(int, handle);
    QFETCH(QStringList, primary);
    QFETCH(QStringList, backup);
    WriteConfiguration("A:\\\r\nB:\\\r\n");
    LoadRecordFolders(state_, *files_);
    const QString line = MenuReturnLine(QStringLiteral("10:26:00"));

    // Start rows make the seat in the failing call itself; every other writer needs a started seat
    // first.
    if (writer != Writer::Start)
        CreateSeatRecords(state_, 1, Taro, clock_, *files_);
    files_->FailOn(op, handle, 1);
    // Every Writer ends in a call that returns whether it succeeded. BackupHalf leaves the switch
    // and reaches the final return.
    const auto write = [&] {
        switch (writer) {
        case Writer::Start:
            return CreateSeatRecords(state_, 1, Taro, clock_, *files_);
        case Writer::Line:
            return AppendRecordLine(state_, 1, line, *files_);
        case Writer::PrimaryHalf:
            return WritePrimaryLine(state_, 1, line, *files_);
        case Writer::BackupHalf:
            break;
        }
        return WriteBackupLine(state_, 1, line, *files_);
    };
    QVERIFY(!write());
    QCOMPARE(files_->Failures(), 1);
    QVERIFY(files_->OpenHandles().isEmpty());
    // The record path is set on the seat even when the call fails.
    QCOMPARE(state_.seat(1).RecordFile, QStringLiteral("A:\\") + TaroFile);
    QCOMPARE(LinesOf(QStringLiteral("A/") + TaroFile), primary);
    QCOMPARE(LinesOf(QStringLiteral("B/たろう.dat")), backup);

    // Nothing is left behind to spoil the next event.
    const QString next = MenuReturnLine(QStringLiteral("10:27:00"));
    if (writer == Writer::Start)
        CreateSeatRecords(state_, 1, Taro, clock_, *files_);
    AppendRecordLine(state_, 1, next, *files_);
    QCOMPARE(LinesOf(QStringLiteral("A/") + TaroFile).constLast(), next);
    QCOMPARE(LinesOf(QStringLiteral("B/たろう.dat")).constLast(), next);
}

void TestRecordFiles::missingRecordFolderFails()
{
    WriteConfiguration("E:\\NONE\\\r\nA:\\\r\n");
    LoadRecordFolders(state_, *files_);
    QVERIFY(!CreateSeatRecords(state_, 1, Taro, clock_, *files_));
    QCOMPARE(state_.seat(1).RecordFile, QStringLiteral("E:\\NONE\\") + TaroFile);
    QVERIFY(files_->OpenHandles().isEmpty());
    QCOMPARE(AllFiles(), QStringList{});
}

void TestRecordFiles::retriedStartWritesTheHeaderOnce()
{
    WriteConfiguration("A:\\\r\nB:\\LATER\\\r\n");
    LoadRecordFolders(state_, *files_);
    // The backup folder is missing: the header reaches the record file, the
    // backup fails, and the pupil presses Start again, twice.
    QVERIFY(!CreateSeatRecords(state_, 1, Taro, clock_, *files_));
    QVERIFY(!CreateSeatRecords(state_, 1, Taro, clock_, *files_));
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/B/LATER")));
    CreateSeatRecords(state_, 1, Taro, clock_, *files_);
    QCOMPARE(LinesOf(QStringLiteral("A/") + TaroFile), QStringList{HeaderLine(Taro)});
    QCOMPARE(LinesOf(QStringLiteral("B/LATER/たろう.dat")), QStringList{HeaderLine(Taro)});

    // A second pupil of that name in that minute, at another seat, still
    // gets a header of their own.
    CreateSeatRecords(state_, 2, Taro, clock_, *files_);
    // A Start at a new seat appends its own header to the shared file, unlike a retry at the same
    // seat.
    QCOMPARE(LinesOf(QStringLiteral("A/") + TaroFile), (QStringList{HeaderLine(Taro), HeaderLine(Taro)}));

    // In the next minute a retried Start makes a new file with its header.
    clock_.Advance(60);
    CreateSeatRecords(state_, 1, Taro, clock_, *files_);
    QCOMPARE(LinesOf(QStringLiteral("A/たろう_0314_1026.REC")), QStringList{HeaderLine(Taro)});
}

// The limits are set only in forked children, so the parent keeps writing normally. With SIGXFSZ
// ignored, a write past the limit fails as an error instead of ending the child.
void TestRecordFiles::startOnAFullDiskLeavesNoEmptyFile()
{
    WriteConfiguration("A:\\\r\nB:\\\r\n");
    LoadRecordFolders(state_, *files_);
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/A")));
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/B")));
    // A disk with no room at all, in a child: no file may grow past 0 bytes.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit noRoom{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &noRoom);
        ::_exit(CreateSeatRecords(state_, 1, Taro, clock_, *files_) ? 1 : 0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "Start must fail on a full disk");
    // The failed Start must not leave an empty record or backup file.
    QCOMPARE(AllFiles(), QStringList{});

    // A record file that was there already stays, with what it held.
    CreateSeatRecords(state_, 1, Taro, clock_, *files_);
    const pid_t again = ::fork();
    QVERIFY(again >= 0);
    if (again == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // A limit of 1 byte is already below the size of the file with its header, so the append
        // cannot add a byte. The file is left with the header alone.
        const rlimit noMore{1, 1};
        ::setrlimit(RLIMIT_FSIZE, &noMore);
        ::_exit(AppendRecordLine(state_, 1, MenuReturnLine(QStringLiteral("10:26:00")), *files_) ? 1 : 0);
    }
    QCOMPARE(::waitpid(again, &status, 0), again);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(LinesOf(QStringLiteral("A/") + TaroFile), QStringList{HeaderLine(Taro)});
}

void TestRecordFiles::checksPupilNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // The nine characters below are each put inside a name and must be refused.
    for (const char* bad : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
        QTest::addRow("with %s", bad) << QStringLiteral("ta%1ro").arg(QLatin1String(bad)) << false;
    QTest::newRow("tab") << QStringLiteral("ta\tro") << false;
    QTest::newRow("line feed") << QStringLiteral("taro\n") << false;
    QTest::newRow("delete") << QStringLiteral("ta\x7fro") << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dot-dot") << QStringLiteral("..") << false;
    // These characters are outside CP932, as are the emoji and hangul in the last test, so the
    // names are refused.
    QTest::newRow("emoji") << QStringLiteral("た😀") << false;
    QTest::newRow("hangul") << QStringLiteral("한") << false;
    QTest::newRow("apostrophe") << QStringLiteral("o'hara") << true;
    QTest::newRow("comma") << QStringLiteral("ta,ro") << true;
    // Apostrophes, commas, blanks and dots inside a name are accepted and appear unchanged in both
    // file names.
    QTest::newRow("blanks only") << QStringLiteral("   ") << true;
    QTest::newRow("ideographic space") << QStringLiteral("た\u3000ろう") << true;
    QTest::newRow("dots inside") << QStringLiteral("t..a") << true;
}

void TestRecordFiles::checksPupilNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    WriteConfiguration("A:\\\r\nB:\\\r\n");
    LoadRecordFolders(state_, *files_);
    QCOMPARE(IsSafePupilName(name), accepted);

    if (!accepted) {
        // A refused name makes the Start fail without creating any file.
        QVERIFY(!CreateSeatRecords(state_, 1, name, clock_, *files_));
        QCOMPARE(AllFiles(), QStringList{});
        return;
    }
    CreateSeatRecords(state_, 1, name, clock_, *files_);
    const QString file = name + QStringLiteral("_0314_1025.REC");
    QCOMPARE(state_.seat(1).RecordFile, QStringLiteral("A:\\") + file);
    QCOMPARE(LinesOf(QStringLiteral("A/") + file), QStringList{HeaderLine(name)});
    QCOMPARE(LinesOf(QStringLiteral("B/") + name + QStringLiteral(".dat")), QStringList{HeaderLine(name)});
}

void TestRecordFiles::writesUnencodableAnswerTextAsQuestionMarks()
{
    LoadRecordFolders(state_, *files_);
    CreateSeatRecords(state_, 1, Taro, clock_, *files_);
    AppendRecordLine(state_, 1, WrongAnswerLine(QStringLiteral("86 ÷ 3 = "), QStringLiteral("2한😀"), 80, 19),
                     *files_);
    QCOMPARE(LinesOf(QStringLiteral("A/") + TaroFile),
             (QStringList{HeaderLine(Taro), QStringLiteral("'86 ÷ 3 = ','2?" "?',×,80,19'")}));
}

// QTEST_APPLESS_MAIN creates no application object; these tests need only files and the clock.
QTEST_APPLESS_MAIN(TestRecordFiles)
#include "tst_recordfiles.moc"
