// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The record folders as a teacher sets them in RECDRV.DAT, read by the real
// file layer and used by a pupil's Start.

#include "board/board.h"
#include "drill/drill.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "records/record_folders.h"
#include "state/seat_state.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace portena;

namespace {

// Tests that RECDRV.DAT becomes the drill state's record drive and backup folder, read from its
// first and second lines. The tests cover CP932 and UTF-8 files, which of the program,
// configuration and system copies is read, and whether a Start writes the record file only into
// the folder the drive line names. Each test works through a real DiskFiles rooted in a fresh
// temporary folder. Subfolders stand for the program folder, the drive root, the user's
// configuration and the system folders. init builds this and moves the working folder inside it,
// and cleanup undoes both. FilesBelow then lists every file the code under test wrote.
const QString Taro = QStringLiteral("たろう");
// The one file a successful Start may leave; its date and time part has to agree with the moment
// the fake clock gives the drill.
const QString TaroRecord = QStringLiteral("たろう_0314_1025.REC");
const QByteArray ByteOrderMark("\xef\xbb\xbf");

// The lines in CP932, each with CR LF.
QByteArray Cp932(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        QByteArray encoded;
        // A line CP932 cannot hold stops the whole run with qFatal, since a row built from partial
        // bytes would test something else.
        if (!EncodeCp932(line, encoded))
            qFatal("not CP932: %s", qPrintable(line));
        // CR LF follows every line, the last one included.
        bytes += encoded + "\r\n";
    }
    return bytes;
}

} // namespace

// Each data-driven slot writes one or more RECDRV.DAT copies, then checks either the loaded
// DrillState fields or the files and messages a Start leaves.
class TestRecordFolders : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsCp932OrUtf8_data();
    void readsCp932OrUtf8();
    void readsTheUsersOwnWhenNoneIsNextToTheProgram_data();
    void readsTheUsersOwnWhenNoneIsNextToTheProgram();
    void startWritesOnlyWhereTheFolderPoints_data();
    void startWritesOnlyWhereTheFolderPoints();

private:
    void Write(const QString& relative, const QByteArray& bytes);
    QStringList FilesBelow() const;

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DiskFiles> files_;
    // Restored in cleanup, so the runner does not keep a working folder inside the temporary
    // folder once that folder is removed.
    QString previousWorkingFolder_;
};

void TestRecordFolders::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The drives folder is not made here; startWritesOnlyWhereTheFolderPoints makes the drive
    // folders it needs, so a folder a row did not create stays missing.
    for (const char* folder : {"program", "config", "system", "cwd"})
        QVERIFY(QDir().mkpath(dir_->filePath(QLatin1String(folder))));
    // Arguments are the program folder, the drive root, the configuration folder and the system
    // folder list. The first system entry does not exist, so the lookup must pass over a missing
    // folder to reach the second.
    files_ = std::make_unique<DiskFiles>(
        dir_->filePath(QStringLiteral("program")), dir_->filePath(QStringLiteral("drives")),
        dir_->filePath(QStringLiteral("config")),
        QStringList{dir_->filePath(QStringLiteral("no-such-system")), dir_->filePath(QStringLiteral("system"))});
    // Nothing may land in the working folder, whatever RECDRV.DAT says.
    previousWorkingFolder_ = QDir::currentPath();
    // The working folder lies under dir_, so any file written relative to it shows up in
    // FilesBelow and fails the comparison.
    QVERIFY(QDir::setCurrent(dir_->filePath(QStringLiteral("cwd"))));
}

void TestRecordFolders::cleanup()
{
    // The working folder is restored before the temporary folder it points into is removed; files_
    // goes before the folder it reads.
    QDir::setCurrent(previousWorkingFolder_);
    files_.reset();
    dir_.reset();
}

void TestRecordFolders::Write(const QString& relative, const QByteArray& bytes)
{
    // Paths are relative to the temporary folder. A failing QVERIFY or QCOMPARE returns only from
    // this helper: the test is marked failed but the caller goes on.
    QFile file(dir_->filePath(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList TestRecordFolders::FilesBelow() const
{
    QStringList found;
    // Hidden files count too, and subfolders are walked, so a write anywhere below the temporary
    // folder is found.
    QDirIterator it(dir_->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(dir_->path()).relativeFilePath(it.next());
        // The RECDRV.DAT copies the test wrote itself are left out, leaving only what the code
        // under test created; sorting keeps the comparison stable.
        if (!relative.endsWith(QStringLiteral("RECDRV.DAT")))
            found << relative;
    }
    found.sort();
    return found;
}

void TestRecordFolders::readsCp932OrUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("recordDrive");
    QTest::addColumn<QString>("backupFolder");
    const QString kiroku = QStringLiteral("E:\\きろく\\");
    const QString yobi = QStringLiteral("F:\\予備\\");
    const QByteArray utf8 = (kiroku + QStringLiteral("\r\n") + yobi + QStringLiteral("\r\n")).toUtf8();
    // Each folder line ends in a backslash, which must survive decoding as the last character.
    QTest::newRow("CP932") << Cp932({kiroku, yobi}) << kiroku << yobi;
    // ソ and 表 end in the byte of a backslash.
    QTest::newRow("CP932 with trail bytes 0x5C") << Cp932({QStringLiteral("E:\\ソ表\\")})
                                                  << QStringLiteral("E:\\ソ表\\") << QString();
    QTest::newRow("UTF-8") << utf8 << kiroku << yobi;
    QTest::newRow("UTF-8 with a byte-order mark") << ByteOrderMark + utf8 << kiroku << yobi;
    // With a single line BackupFolder comes back empty, and the mark must be dropped rather than
    // left in front of the drive letter.
    QTest::newRow("byte-order mark before a drive") << ByteOrderMark + QByteArray("E:\\REC\\\r\n")
                                                    << QStringLiteral("E:\\REC\\") << QString();
    // Only the second line has non-ASCII bytes, so a choice of encoding made from the first line
    // alone would misread the second.
    QTest::newRow("UTF-8 on the second line only") << QByteArray("A:\\\r\n") + yobi.toUtf8() << QStringLiteral("A:\\")
                                                   << yobi;
    // LF alone also splits lines, and the last line has no line end at all.
    QTest::newRow("UTF-8, LF line ends") << (kiroku + QLatin1Char('\n') + yobi).toUtf8() << kiroku << yobi;
}

void TestRecordFolders::readsCp932OrUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, recordDrive);
    QFETCH(QString, backupFolder);
    // Only the program folder's copy exists, so the other lookup places play no part here.
    Write(QStringLiteral("program/RECDRV.DAT"), bytes);
    DrillState state;
    LoadRecordFolders(state, *files_);
    QCOMPARE(state.RecordDrive, recordDrive);
    QCOMPARE(state.BackupFolder, backupFolder);
}

void TestRecordFolders::readsTheUsersOwnWhenNoneIsNextToTheProgram_data()
{
    QTest::addColumn<bool>("nextToProgram");
    QTest::addColumn<bool>("inConfiguration");
    QTest::addColumn<bool>("inSystem");   // for every user of the computer
    QTest::addColumn<QString>("recordDrive");
    QTest::newRow("only the user's own") << false << true << false << QStringLiteral("C:\\USER\\");
    QTest::newRow("both: the program's wins") << true << true << false << QStringLiteral("P:\\PROGRAM\\");
    QTest::newRow("only the system's") << false << false << true << QStringLiteral("S:\\ALL\\");
    QTest::newRow("the user's before the system's") << false << true << true << QStringLiteral("C:\\USER\\");
    QTest::newRow("the program's before the system's") << true << false << true << QStringLiteral("P:\\PROGRAM\\");
    QTest::newRow("none: the floppy") << false << false << false << QStringLiteral("A:\\");
}

void TestRecordFolders::readsTheUsersOwnWhenNoneIsNextToTheProgram()
{
    QFETCH(bool, nextToProgram);
    QFETCH(bool, inConfiguration);
    QFETCH(bool, inSystem);
    QFETCH(QString, recordDrive);
    if (nextToProgram)
        Write(QStringLiteral("program/RECDRV.DAT"), "P:\\PROGRAM\\\r\n");
    if (inConfiguration)
        Write(QStringLiteral("config/RECDRV.DAT"), "C:\\USER\\\r\nB:\\\r\n");
    if (inSystem)
        Write(QStringLiteral("system/RECDRV.DAT"), "S:\\ALL\\\r\n");
    DrillState state;
    LoadRecordFolders(state, *files_);
    QCOMPARE(state.RecordDrive, recordDrive);
    QCOMPARE(state.BackupFolder, recordDrive.startsWith(QLatin1Char('C')) ? QStringLiteral("B:\\") : QString());
}

void TestRecordFolders::startWritesOnlyWhereTheFolderPoints_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("folder");   // that gets the record file; "" none
    QTest::addColumn<QString>("because");  // in the message's detail
    QTest::newRow("relative folder from the program folder") << QByteArray("KIROKU\\\r\n")
                                                             << QStringLiteral("program/KIROKU") << QString();
    QTest::newRow("climbing from the program folder") << QByteArray("..\\KIROKU\\\r\n") << QStringLiteral("KIROKU")
                                                      << QString();
    QTest::newRow("UTF-8 folder on a drive") << QStringLiteral("E:\\きろく\\\r\n").toUtf8()
                                             << QStringLiteral("drives/E/きろく") << QString();
    // Rows with an empty folder expect a refusal, whose message detail must contain the row's
    // reason text.
    QTest::newRow("network share") << QByteArray("\\\\SERVER\\KIROKU\\\r\n") << QString()
                                   << QStringLiteral("マウント");
    QTest::newRow("blank before the drive letter") << QByteArray(" E:\\KIROKU\\\r\n") << QString()
                                                   << QStringLiteral("空白");
    // E:\NONE is never made, so the detail must name its mapped path, then a new line and the
    // reason label.
    QTest::newRow("missing folder") << QByteArray("E:\\NONE\\\r\n") << QString()
                                    << QStringLiteral("drives/E/NONE\n理由: ");
}

void TestRecordFolders::startWritesOnlyWhereTheFolderPoints()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, folder);
    QFETCH(QString, because);
    Write(QStringLiteral("program/RECDRV.DAT"), bytes);
    // Every folder a row may write to exists, so a row expecting no file passes only because the
    // code refused, not because a folder was missing.
    for (const char* made : {"program/KIROKU", "KIROKU", "drives/E/きろく", "drives/E/KIROKU"})
        QVERIFY(QDir().mkpath(dir_->filePath(QString::fromUtf8(made))));

    testing::FakeClock clock;
    testing::FakeRandom random;
    testing::FakeDialogs dialogs;
    testing::FakeControls controls;
    Board board;
    // Clock, random source, dialogs and controls are fakes; only the file access is real
    // DiskFiles.
    Drill drill(Platform{clock, random, *files_, dialogs}, board, controls);
    drill.Load();
    // The controls are filled after Load and before the click that starts the drill.
    controls[QStringLiteral("Text2(0)")].text = Taro;
    controls[QStringLiteral("Option1(0)")].value = true;
    drill.Command19_Click(0);

    // A refusal must show exactly FloppyMessage once, for seat 1, with a detail starting with the
    // folder label and holding the reason, and no file may be written anywhere.
    if (folder.isEmpty()) {
        QCOMPARE(dialogs.Messages, QStringList{FloppyMessage});
        QCOMPARE(dialogs.Contexts.at(0).seat, 1);
        const QString detail = dialogs.Contexts.at(0).detail;
        QVERIFY2(detail.startsWith(QStringLiteral("フォルダ: ")) && detail.contains(because), qPrintable(detail));
        QCOMPARE(FilesBelow(), QStringList{});
    } else {
        QCOMPARE(dialogs.Messages, QStringList{});
        // Success shows no message and leaves exactly Taro's record in the expected folder, with
        // nothing in the working folder or elsewhere.
        QCOMPARE(FilesBelow(), QStringList{folder + QLatin1Char('/') + TaroRecord});
    }
}

QTEST_MAIN(TestRecordFolders)
#include "tst_recordfolders.moc"
