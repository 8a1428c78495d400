// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The record handles run on a thread of their own: a share that stops
// answering costs an event its budget and no more, a line still on its way
// is never written a second time, and it lands whole once the share answers.

#include "support/fake_platform.h"
#include "support/files_on_disk.h"
#include "platform/disk_files.h"
#include "platform/writer_thread_files.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

using namespace portena;
using portena::testing::FailingFiles;
using portena::testing::Must;

Q_DECLARE_METATYPE(portena::testing::FailingFiles::Op)

namespace {

using namespace std::chrono_literals;

const QString Record = QStringLiteral("A:\\たろう_0314_1025.REC");
const QString Other = QStringLiteral("A:\\はなこ_0314_1025.REC");
const QString Line = QStringLiteral("'738 ÷ 6 = ','123',○,35,12'");
const QString BackupCopy = QStringLiteral("B:\\たろう.dat");
const QString OtherBackupCopy = QStringLiteral("B:\\はなこ.dat");

// Far beyond the one second an event may wait, far below a stalled share.
constexpr qint64 WindowBoundMs = 5000;
// Long enough for any pending operation of a test to end once released.
constexpr auto SettleBound = 10s;

} // namespace

class TestWriterThreadFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stalledOperationFailsWithinTheEvent_data();
    void stalledOperationFailsWithinTheEvent();
    void retriesWhilePendingWriteTheLineOnce();
    void abandonedOpenClosesItsFile();
    void laterOperationsOfTheEventDoNotWaitAgain();
    void handlesWorkAgainOnceTheShareAnswers();
    void writesPendingUntilTheShareAnswers();
    void aLineWrittenAgainIsAnsweredByTheFirst_data();
    void aLineWrittenAgainIsAnsweredByTheFirst();
    void otherFoldersGoOnWhileOneStalls();
    void writesPendingIsToldPerFolder_data();
    void writesPendingIsToldPerFolder();

private:
    QByteArray bytesOf(const QString& drivePath) const;
    // One answer check's writing: up to ten attempts, as AnswerRecord makes.
    int attemptLine(const QString& path, const QString& line, int attempts);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DiskFiles> disk_;
    std::unique_ptr<FailingFiles> failing_;
    std::unique_ptr<WriterThreadFiles> files_;
};

void TestWriterThreadFiles::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    disk_ = std::make_unique<DiskFiles>(dir_->filePath(QStringLiteral("program")),
                                        dir_->filePath(QStringLiteral("drives")),
                                        dir_->filePath(QStringLiteral("configuration")), QStringList{});
    failing_ = std::make_unique<FailingFiles>(*disk_);
    files_ = std::make_unique<WriterThreadFiles>(*failing_);
}

void TestWriterThreadFiles::cleanup()
{
    // Nothing may stay held, whatever a failed test left behind.
    if (failing_)
        failing_->Release();
    files_.reset();
    failing_.reset();
    disk_.reset();
    dir_.reset();
}

QByteArray TestWriterThreadFiles::bytesOf(const QString& drivePath) const
{
    const QString name = drivePath.mid(drivePath.indexOf(QLatin1Char('\\')) + 1);
    return testing::ReadFileBytes(dir_->filePath(QStringLiteral("drives/A/") + name));
}

int TestWriterThreadFiles::attemptLine(const QString& path, const QString& line, int attempts)
{
    int made = 0;
    while (made < attempts) {
        ++made;
        const bool written = files_->Open(Files::PrimaryHandle, path, OpenMode::Append)
            && files_->WriteLine(Files::PrimaryHandle, line);
        CloseQuietly(*files_, Files::PrimaryHandle);
        if (written)
            break;
    }
    return made;
}

void TestWriterThreadFiles::stalledOperationFailsWithinTheEvent_data()
{
    QTest::addColumn<FailingFiles::Op>("stalled");
    QTest::addColumn<QByteArray>("landed");
    QTest::newRow("write") << FailingFiles::Op::WriteLine << testing::Cp932Lines({Line});
    QTest::newRow("open") << FailingFiles::Op::Open << QByteArray();
}

void TestWriterThreadFiles::stalledOperationFailsWithinTheEvent()
{
    QFETCH(FailingFiles::Op, stalled);
    QFETCH(QByteArray, landed);
    failing_->Stall(stalled);
    QElapsedTimer timer;
    timer.start();
    {
        const FileEvent event(*files_);
        FileResult<> result = files_->Open(Files::PrimaryHandle, Record, OpenMode::Append);
        if (result)
            result = files_->WriteLine(Files::PrimaryHandle, Line);
        QVERIFY(!result);
        QVERIFY(!result.error().detail.isEmpty());
        CloseQuietly(*files_, Files::PrimaryHandle);
    }
    QVERIFY2(timer.elapsed() < WindowBoundMs, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(files_->WritesPending());

    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    // The line that was on its way lands whole; an open that was given up
    // on writes nothing and keeps no file open.
    QCOMPARE(bytesOf(Record), landed);
    QVERIFY(failing_->OpenHandles().isEmpty());
}

void TestWriterThreadFiles::retriesWhilePendingWriteTheLineOnce()
{
    // The first answer is down; the second hangs on the share.
    {
        const FileEvent event(*files_);
        QCOMPARE(attemptLine(Record, QStringLiteral("first"), 1), 1);
    }
    failing_->Stall(FailingFiles::Op::WriteLine);
    QElapsedTimer timer;
    timer.start();
    {
        const FileEvent event(*files_);
        QCOMPARE(attemptLine(Record, Line, 10), 10);
    }
    QVERIFY2(timer.elapsed() < WindowBoundMs, qPrintable(QString::number(timer.elapsed())));
    // A later click while it is still pending fails at once too.
    {
        const FileEvent event(*files_);
        QCOMPARE(attemptLine(Other, Line, 10), 10);
    }

    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    QCOMPARE(bytesOf(Record), testing::Cp932Lines({QStringLiteral("first"), Line}));
    QCOMPARE(bytesOf(Other), QByteArray());
    QVERIFY(failing_->OpenHandles().isEmpty());
}

void TestWriterThreadFiles::abandonedOpenClosesItsFile()
{
    failing_->Stall(FailingFiles::Op::Open);
    {
        const FileEvent event(*files_);
        QVERIFY(!files_->Open(Files::BackupHandle, Record, OpenMode::Append));
        // The caller has let go of the handle; the open still hangs.
        QVERIFY(files_->Close(Files::BackupHandle));
    }
    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    QVERIFY(failing_->OpenHandles().isEmpty());
    QVERIFY(!files_->WritesPending());
}

void TestWriterThreadFiles::laterOperationsOfTheEventDoNotWaitAgain()
{
    // Two stalls in one event cost one budget, not two, and the first is
    // waited for about the whole budget, not given up on early.
    failing_->Stall(FailingFiles::Op::Open);
    QElapsedTimer timer;
    timer.start();
    {
        const FileEvent event(*files_);
        QVERIFY(!files_->Open(Files::PrimaryHandle, Record, OpenMode::Append));
        QVERIFY(!files_->Open(Files::BackupHandle, Other, OpenMode::Append));
    }
    const qint64 firstEvent = timer.elapsed();
    QVERIFY2(firstEvent < WindowBoundMs, qPrintable(QString::number(firstEvent)));
    QVERIFY2(firstEvent >= std::chrono::milliseconds(Files::LockWaitBudget).count() / 2,
             "gave up long before the budget was spent");
    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    QVERIFY(failing_->OpenHandles().isEmpty());
}

void TestWriterThreadFiles::handlesWorkAgainOnceTheShareAnswers()
{
    failing_->Stall(FailingFiles::Op::WriteLine);
    {
        const FileEvent event(*files_);
        QCOMPARE(attemptLine(Record, Line, 10), 10);
    }
    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));

    // Both handles, other files, reading back: all as before the stall.
    {
        const FileEvent event(*files_);
        QCOMPARE(attemptLine(Other, QStringLiteral("other seat"), 1), 1);
        Must(files_->Open(Files::BackupHandle, Record, OpenMode::Append));
        Must(files_->WriteLine(Files::BackupHandle, QStringLiteral("backup")));
        Must(files_->Close(Files::BackupHandle));
    }
    Must(files_->Open(Files::PrimaryHandle, Record, OpenMode::Input));
    QCOMPARE(Must(files_->ReadLine(Files::PrimaryHandle)), Line);
    QCOMPARE(Must(files_->ReadLine(Files::PrimaryHandle)), QStringLiteral("backup"));
    QVERIFY(Must(files_->AtEnd(Files::PrimaryHandle)));
    Must(files_->Close(Files::PrimaryHandle));
    QCOMPARE(bytesOf(Other), testing::Cp932Lines({QStringLiteral("other seat")}));
    // Closes are handed over; they are done once nothing is pending.
    QVERIFY(files_->WaitForWrites(SettleBound));
    QVERIFY(failing_->OpenHandles().isEmpty());
}

void TestWriterThreadFiles::writesPendingUntilTheShareAnswers()
{
    failing_->Stall(FailingFiles::Op::WriteLine);
    {
        const FileEvent event(*files_);
        QCOMPARE(attemptLine(Record, Line, 1), 1);
    }
    // A bounded wait gives up while the share is away and reports it.
    QVERIFY(!files_->WaitForWrites(100ms));
    QVERIFY(files_->WritesPending());
    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    QVERIFY(!files_->WritesPending());
    QCOMPARE(bytesOf(Record), testing::Cp932Lines({Line}));
}

void TestWriterThreadFiles::aLineWrittenAgainIsAnsweredByTheFirst_data()
{
    QTest::addColumn<bool>("whole");
    QTest::newRow("whole line") << true;
    QTest::newRow("open, then write") << false;
}

// The pupil's retry of an event whose line was given up on: while the first
// write is under way it fails, once it landed it is done without a second
// line, and a later event with the same text is written as its own line.
void TestWriterThreadFiles::aLineWrittenAgainIsAnsweredByTheFirst()
{
    QFETCH(bool, whole);
    const auto write = [&] {
        const FileEvent event(*files_);
        if (whole)
            return files_->WriteWholeLine(Files::PrimaryHandle, Record, OpenMode::Append, Line);
        FileResult<> written = files_->Open(Files::PrimaryHandle, Record, OpenMode::Append);
        if (written)
            written = files_->WriteLine(Files::PrimaryHandle, Line);
        CloseQuietly(*files_, Files::PrimaryHandle);
        return written;
    };
    failing_->Stall(FailingFiles::Op::WriteLine);
    FileResult<> first = write();
    QVERIFY(!first);
    QVERIFY(first.error().mayLandLater);
    QVERIFY(!write());

    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    QVERIFY(write());
    QVERIFY(files_->WaitForWrites(SettleBound));
    QCOMPARE(bytesOf(Record), testing::Cp932Lines({Line}));
    QVERIFY(write());
    QVERIFY(files_->WaitForWrites(SettleBound));
    QCOMPARE(bytesOf(Record), testing::Cp932Lines({Line, Line}));
    QVERIFY(failing_->OpenHandles().isEmpty());
}

void TestWriterThreadFiles::otherFoldersGoOnWhileOneStalls()
{
    failing_->StallPaths(FailingFiles::Op::WriteLine, QStringLiteral("B:"));
    {
        const FileEvent event(*files_);
        QVERIFY(!files_->WriteWholeLine(Files::PrimaryHandle, BackupCopy, OpenMode::Append, Line));
    }
    // The same handle again, on the record folder: its own thread, its own
    // handle underneath, while the first still hangs.
    QElapsedTimer timer;
    timer.start();
    for (int event = 0; event < 3; ++event) {
        const FileEvent clicked(*files_);
        Must(files_->WriteWholeLine(Files::PrimaryHandle, Record, OpenMode::Append, Line));
        QVERIFY(!files_->WriteWholeLine(Files::BackupHandle, BackupCopy, OpenMode::Append, QStringLiteral("x")));
    }
    QVERIFY2(timer.elapsed() < WindowBoundMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(bytesOf(Record), testing::Cp932Lines({Line, Line, Line}));
    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    QCOMPARE(testing::ReadFileBytes(dir_->filePath(QStringLiteral("drives/B/たろう.dat"))), testing::Cp932Lines({Line}));
    QVERIFY(failing_->OpenHandles().isEmpty());
}

void TestWriterThreadFiles::writesPendingIsToldPerFolder_data()
{
    QTest::addColumn<QString>("stalled");
    QTest::addColumn<QString>("sameFolder");
    QTest::addColumn<QString>("otherFolder");
    QTest::newRow("backup share away") << BackupCopy << OtherBackupCopy << Record;
    QTest::newRow("record share away") << Record << Other << BackupCopy;
}

// A line given up on is pending for the files of its own folder only, and
// stops being pending there as soon as that folder's share answers, while
// another folder's share may still be away.
void TestWriterThreadFiles::writesPendingIsToldPerFolder()
{
    QFETCH(QString, stalled);
    QFETCH(QString, sameFolder);
    QFETCH(QString, otherFolder);
    const QString drive = stalled.left(stalled.indexOf(QLatin1Char('\\')));
    {
        const FileEvent event(*files_);
        Must(files_->WriteWholeLine(Files::PrimaryHandle, otherFolder, OpenMode::Append, Line));
    }
    QVERIFY(!files_->WritesPending(otherFolder));
    failing_->StallPaths(FailingFiles::Op::WriteLine, drive);
    {
        const FileEvent event(*files_);
        const FileResult<> given = files_->WriteWholeLine(Files::PrimaryHandle, stalled, OpenMode::Append, Line);
        QVERIFY(!given);
        QVERIFY(given.error().mayLandLater);
    }
    QVERIFY(files_->WritesPending());
    QVERIFY(files_->WritesPending(stalled));
    QVERIFY(files_->WritesPending(sameFolder));
    QVERIFY(!files_->WritesPending(otherFolder));
    QVERIFY(!files_->WritesPending(QStringLiteral("C:\\never.REC")));
    {
        const FileEvent event(*files_);
        Must(files_->WriteWholeLine(Files::PrimaryHandle, otherFolder, OpenMode::Append, Line));
    }
    QVERIFY(!files_->WritesPending(otherFolder));

    // Another folder stalls meanwhile; the first one's share answers.
    const QString otherDrive = otherFolder.left(otherFolder.indexOf(QLatin1Char('\\')));
    failing_->StallPaths(FailingFiles::Op::WriteLine, otherDrive);
    {
        const FileEvent event(*files_);
        QVERIFY(!files_->WriteWholeLine(Files::PrimaryHandle, otherFolder, OpenMode::Append, QStringLiteral("x")));
    }
    failing_->ReleasePaths(drive);
    QTRY_VERIFY_WITH_TIMEOUT(!files_->WritesPending(stalled), int(std::chrono::milliseconds(SettleBound).count()));
    QVERIFY(!files_->WritesPending(sameFolder));
    QVERIFY(files_->WritesPending(otherFolder));
    QVERIFY(files_->WritesPending());
    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    QVERIFY(!files_->WritesPending(otherFolder));
    QVERIFY(failing_->OpenHandles().isEmpty());
}

QTEST_GUILESS_MAIN(TestWriterThreadFiles)
#include "tst_writerthreadfiles.moc"
