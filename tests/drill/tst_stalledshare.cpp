// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The real main window over a record folder on a share that stops
// answering: every click comes back within about its second, with the seat
// flow's own handling of a failed write, the other seats go on, no line is
// written twice, not even by the pupil's retry after the line given up on
// landed, a stalled backup share leaves the record folder writing and
// keeps no seat waiting, a seat waits for its own record folder's share
// only, and quitting waits for a line still on its way.

#include "support/fake_platform.h"
#include "support/files_on_disk.h"
#include "support/lesson.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "platform/writer_thread_files.h"
#include "state/levels.h"
#include "ui/form1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace portena;
using portena::testing::FailingFiles;

namespace {

using namespace std::chrono_literals;

// Pupil names and the file names the tests read back. lines() looks records up under drives/A, so
// TaroBackup resolves as drives/A/../B/たろう.dat, which is the backup copy in drives/B.
const QString Taro = QStringLiteral("たろう");
const QString Hanako = QStringLiteral("はなこ");
const QString TaroRecord = QStringLiteral("たろう_0314_1025.REC");
const QString HanakoRecord = QStringLiteral("はなこ_0314_1025.REC");
const QString TaroBackup = QStringLiteral("../B/たろう.dat");
const QString HanakoBackup = QStringLiteral("../B/はなこ.dat");

// Far beyond the second a click may wait, far below a stalled share.
constexpr qint64 WindowBoundMs = 5000;
// This is the upper bound for every WaitForWrites call and every QTRY poll. It is generous because
// a held write only finishes once the test releases it.
constexpr auto SettleBound = 10s;

// These are the seat-1 events that write a line. prepare() brings the seat to each one, and act()
// presses it once.
enum class Click { Start, LevelStart, Check, Menu };

// A folder served through a FUSE file system whose writes hang while a
// switch file exists, as a network share that stops answering. Mounting
// needs root and /dev/fuse; where it fails, the tests say why and skip.
class StallingShare {
public:
    // StallingShare owns a running QProcess and a mount, so it cannot be copied. The destructor
    // unmounts whatever is still mounted.
    StallingShare() = default;
    StallingShare(const StallingShare&) = delete;
    StallingShare& operator=(const StallingShare&) = delete;
    ~StallingShare() { Unmount(); }

    // Empty when mounted, else why not.
    QString Mount(const QString& backing, const QString& mountPoint, const QString& switchFile)
    {
        // Mounting is polled every 50 ms for at most ten seconds before giving up.
        constexpr qint64 MountBoundMs = 10000;
        constexpr unsigned long LookEveryMs = 50;
        // Without /dev/fuse nothing is started, and the reason comes back at once.
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
            return QStringLiteral("no /dev/fuse");
        // The path is cleaned so that it matches the mount point as it is listed in
        // /proc/self/mounts, with no trailing or doubled separators.
        mountPoint_ = QDir::cleanPath(mountPoint);
        switch_ = switchFile;
        QDir().mkpath(backing);
        QDir().mkpath(mountPoint_);
        // This runs the script named by the PORTENA_STALLFS build define. It gets the backing
        // folder, the mount point and the switch file whose presence holds writes.
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(PORTENA_STALLFS), backing, mountPoint_, switchFile});
        QElapsedTimer timer;
        timer.start();
        // Each pass returns as soon as the mount shows up. If the process has already ended, its
        // standard error is returned as the reason.
        while (timer.elapsed() < MountBoundMs) {
            if (Mounted())
                return {};
            if (process_.state() == QProcess::NotRunning)
                return QStringLiteral("the FUSE file system could not be mounted (root, /dev/fuse and "
                                      "python3-fusepy are needed): ")
                    + QString::fromLocal8Bit(process_.readAllStandardError());
            QThread::msleep(LookEveryMs);
        }
        return QStringLiteral("the FUSE file system was not mounted in time");
    }
    // Opening the switch file for writing creates it, and the temporary QFile closes it again.
    // Answer() deletes it, which lets held writes go on.
    void Stall() { QFile(switch_).open(QIODevice::WriteOnly); }
    void Answer() { QFile::remove(switch_); }

private:
    // Each mount line lists the mount point as a space-delimited field. Matching with a space on
    // both sides keeps /x/drives/A from matching /x/drives/AB.
    bool Mounted() const
    {
        QFile mounts(QStringLiteral("/proc/self/mounts"));
        return mounts.open(QIODevice::ReadOnly)
            && mounts.readAll().contains((QLatin1Char(' ') + mountPoint_ + QLatin1Char(' ')).toLocal8Bit());
    }
    // Nothing is done if the process never started or has already ended.
    void Unmount()
    {
        constexpr int EndBoundMs = 5000;
        if (process_.state() == QProcess::NotRunning)
            return;
        // Held writes are let go first, so the plain umount is not stuck behind them. A lazy
        // unmount is tried only if the mount is still listed, and the process is killed if it does
        // not end within five seconds.
        Answer();
        QProcess::execute(QStringLiteral("umount"), {mountPoint_});
        if (Mounted())
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint_});
        if (!process_.waitForFinished(EndBoundMs))
            process_.kill();
        process_.waitForFinished(EndBoundMs);
    }

    QProcess process_;
    QString mountPoint_;
    QString switch_;
};

} // namespace

// Registering Click lets it be used as a QTest data column in the _data functions.
Q_DECLARE_METATYPE(Click)

class TestStalledShare : public QObject {
    Q_OBJECT

private slots:
    // init() builds a fresh window and file stack for each test function and each data row.
    // cleanup() tears it down again.
    void init();
    void cleanup();

    void checkFailsSilentlyAndWritesTheLineOnce();
    void startAndLevelStartShowTheFloppyMessage_data();
    void startAndLevelStartShowTheFloppyMessage();
    void otherSeatsGoOn();
    void waitingSeatSaysSoAndGoesOnByItself_data();
    void waitingSeatSaysSoAndGoesOnByItself();
    void retryAfterAGivenUpWriteWritesOneLine_data();
    void retryAfterAGivenUpWriteWritesOneLine();
    void repeatedPressesOnASlowSharePutOneLine();
    void stalledBackupShareLeavesTheRecordsWriting();
    void stalledBackupShareKeepsNoSeatWaiting_data();
    void stalledBackupShareKeepsNoSeatWaiting();
    void waitingSeatGoesOnWhenItsOwnShareAnswers_data();
    void waitingSeatGoesOnWhenItsOwnShareAnswers();
    void fuseShareRetryWritesOneLine_data();
    void fuseShareRetryWritesOneLine();
    void fuseBackupShareStalledLeavesTheRecordsWriting();
    void fuseBackupShareStalledKeepsNoSeatWaiting_data();
    void fuseBackupShareStalledKeepsNoSeatWaiting();
    void fuseShareEndsATornTail();
    void quitWaitsForALineOnItsWay_data();
    void quitWaitsForALineOnItsWay();

private:
    // These helpers take the stall and answer actions as parameters, so the FailingFiles tests and
    // the FUSE tests share one body.
    void retryWritesOneLine(Click event, int expected, const std::function<void()>& stall,
                            const std::function<void()>& answer);
    void backupStallLeavesRecordsWriting(const std::function<void()>& stall, const std::function<void()>& answer);
    void backupStallKeepsNoSeatWaiting(const std::function<void()>& stall, const std::function<void()>& answer);
    // Serves the drive's folder through a stalling FUSE share; skips the
    // test where that cannot be mounted.
    bool mountShare(const QString& drive);
    // ClickControl acts on the form synchronously, so timedClick() below measures how long the
    // window thread was held.
    void click(const QString& name) { testing::ClickControl(*form_, name); }
    // The time the click kept the window's thread, in milliseconds.
    qint64 timedClick(const QString& name);
    // StartSeat's seat number is one-based, as are State().seat() and ChooseLevel. Waiting() and
    // the control suffixes such as Command5(0) are zero-based.
    void startAt(int seat, const QString& name, int level);
    // Brings seat 1 to where the event can be clicked, and clicks it.
    void prepare(Click event);
    // act() presses the event once without preparing the seat. Calling it twice gives a pupil's
    // retry.
    void act(Click event);
    // Returns the record's lines from drives/A, without line ends.
    QStringList lines(const QString& record) const;

    // The temporary folder holds program, configuration and drives. Its drives/A and drives/B
    // folders hold the records and the backup copies.
    std::unique_ptr<QTemporaryDir> dir_;
    testing::FakeClock clock_;
    testing::FakeRandom random_;
    testing::FakeDialogs dialogs_;
    // Files are layered as DiskFiles, then FailingFiles, then WriterThreadFiles, and the form only
    // sees the outermost. A stall set on failing_ therefore holds the writer while the window
    // thread is free to return.
    std::unique_ptr<DiskFiles> disk_;
    std::unique_ptr<FailingFiles> failing_;
    std::unique_ptr<WriterThreadFiles> files_;
    std::unique_ptr<Form1> form_;
    // This is set only by the FUSE tests, through mountShare().
    std::unique_ptr<StallingShare> share_;
};

void TestStalledShare::init()
{
    // The fakes are reset so that Messages, Beeps, QuitCalls and the clock start fresh in every
    // test.
    clock_ = testing::FakeClock{};
    random_ = testing::FakeRandom{};
    dialogs_ = testing::FakeDialogs{};
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("program"))));
    testing::WriteRecDrv(dir_->filePath(QStringLiteral("program")), QStringList{QStringLiteral("A:\\"), QStringLiteral("B:\\")});
    disk_ = std::make_unique<DiskFiles>(dir_->filePath(QStringLiteral("program")),
                                        dir_->filePath(QStringLiteral("drives")),
                                        dir_->filePath(QStringLiteral("configuration")), QStringList{});
    failing_ = std::make_unique<FailingFiles>(*disk_);
    files_ = std::make_unique<WriterThreadFiles>(*failing_);
    // The form gets the fake clock, random source and dialogs together with the threaded file
    // stack.
    form_ = std::make_unique<Form1>(Platform{clock_, random_, *files_, dialogs_});
    // Load() runs before show(), so the window is on screen with its first page.
    form_->Load();
    form_->show();
}

void TestStalledShare::cleanup()
{
    // Every stall is let go first, so writes still on their way can finish before anything is
    // destroyed.
    if (failing_)
        failing_->Release();
    if (share_)
        share_->Answer();
    // Waiting for writes before the resets keeps the writer thread from touching a FailingFiles or
    // DiskFiles that is already gone.
    if (files_)
        files_->WaitForWrites(SettleBound);
    // The share is unmounted before dir_ is removed, because its mount point lies inside that
    // folder. The rest goes outermost first: form, then writer, then failing, then disk.
    share_.reset();
    form_.reset();
    files_.reset();
    failing_.reset();
    disk_.reset();
    dir_.reset();
}

qint64 TestStalledShare::timedClick(const QString& name)
{
    // This is wall time, not the fake clock. It catches a click that blocks on a held write.
    QElapsedTimer timer;
    timer.start();
    click(name);
    return timer.elapsed();
}

void TestStalledShare::startAt(int seat, const QString& name, int level)
{
    testing::StartSeat(*form_, seat, name, 5);
    testing::ChooseLevel(*form_, seat, level);
}

QStringList TestStalledShare::lines(const QString& record) const
{
    const QByteArray bytes = testing::ReadFileBytes(dir_->filePath(QStringLiteral("drives/A/") + record));
    // A record whose last line lacks CR LF comes back as one marker line. Any count or comparison
    // against it then fails, and the failure shows why.
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
        return {QStringLiteral("<no CR LF at the end>")};
    // Splitting on CR LF leaves an empty last piece, which is dropped. For example, "a\r\nb\r\n"
    // becomes a, b and an empty piece, then just a and b. An empty file becomes one empty piece,
    // then no lines at all.
    QStringList result = DecodeCp932(bytes).split(QStringLiteral("\r\n"));
    result.removeLast();
    return result;
}

void TestStalledShare::checkFailsSilentlyAndWritesTheLineOnce()
{
    startAt(1, Taro, 3);
    testing::TypeAnswer(*form_, 1, true);
    // Only WriteLine is held, so the check's line hangs on the writer thread while the press
    // returns.
    failing_->Stall(FailingFiles::Op::WriteLine);
    const qint64 first = timedClick(QStringLiteral("Command5(0)"));
    // The seat's own pupil presses again while the line is still on its way.
    const qint64 again = timedClick(QStringLiteral("Command5(0)"));
    // Both presses must give the window thread back well before a stalled share would.
    QVERIFY2(first < WindowBoundMs && again < WindowBoundMs,
             qPrintable(QStringLiteral("%1 ms, %2 ms").arg(first).arg(again)));
    QVERIFY(dialogs_.Messages.isEmpty());
    QCOMPARE(dialogs_.Beeps, 0);
    const Seat& seat = form_->drill().State().seat(1);
    // A write that did not finish in time leaves the try uncounted and the question unchanged. The
    // typed answer also stays in Text1(0), so the pupil can press again.
    QCOMPARE(seat.SeatWork.Get(TryCountSlot(1)), 0.0f);
    QCOMPARE(seat.QuestionNumber(), 1);
    QVERIFY(!form_->Text(QStringLiteral("Text1(0)")).isEmpty());

    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    const QStringList record = lines(TaroRecord);
    // Start wrote one line and the level start another, so the check's line makes three. The
    // second press, made while that line was held, added none.
    QCOMPARE(record.size(), 3);
    QVERIFY(record.last().startsWith(QStringLiteral("'")));
    // No file handle may stay open once the held write is done.
    QVERIFY(failing_->OpenHandles().isEmpty());
}

void TestStalledShare::startAndLevelStartShowTheFloppyMessage_data()
{
    QTest::addColumn<Click>("stalledAt");
    QTest::newRow("start") << Click::Start;
    QTest::newRow("level start") << Click::LevelStart;
}

void TestStalledShare::startAndLevelStartShowTheFloppyMessage()
{
    QFETCH(Click, stalledAt);
    // For the level-start row, the seat is started before the stall, so only the level start's
    // open meets it.
    if (stalledAt == Click::LevelStart)
        testing::StartSeat(*form_, 1, Taro, 5);
    // Here the open of the record file is held, not the line write.
    failing_->Stall(FailingFiles::Op::Open);
    QElapsedTimer timer;
    timer.start();
    if (stalledAt == Click::Start)
        testing::StartSeat(*form_, 1, Taro, 5);
    else
        testing::ChooseLevel(*form_, 1, 3);
    QVERIFY2(timer.elapsed() < WindowBoundMs, qPrintable(QString::number(timer.elapsed())));
    // A held open is reported like a missing disk: exactly one floppy message.
    QCOMPARE(dialogs_.Messages, QStringList{FloppyMessage});
    // The page the event would have left stays up: Picture8 for Start, Picture5 for the level
    // start.
    const QString pageThatStays = stalledAt == Click::Start ? QStringLiteral("Picture8(0)") : QStringLiteral("Picture5(0)");
    QVERIFY(form_->IsVisible(pageThatStays));

    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    QVERIFY(failing_->OpenHandles().isEmpty());
    // Once released, Start has put nothing in the record. The level start leaves only Start's
    // line.
    QCOMPARE(lines(TaroRecord).size(), stalledAt == Click::Start ? 0 : 1);
}

void TestStalledShare::otherSeatsGoOn()
{
    startAt(1, Taro, 3);
    startAt(2, Hanako, 1);
    testing::TypeAnswer(*form_, 1, true);
    // Seat 1's check line is held, and seat 2 must still answer at once.
    failing_->Stall(FailingFiles::Op::WriteLine);
    QVERIFY(timedClick(QStringLiteral("Command5(0)")) < WindowBoundMs);

    // Seat 2 types and checks while seat 1's line hangs: its keys answer,
    // and its check fails as quietly as a missing disk.
    testing::TypeAnswer(*form_, 2, true);
    QVERIFY(!form_->Text(QStringLiteral("Text1(1)")).isEmpty());
    QVERIFY(timedClick(QStringLiteral("Command5(1)")) < WindowBoundMs);
    // Seat 2's check fails like seat 1's: no message, and the question does not move.
    QCOMPARE(form_->drill().State().seat(2).QuestionNumber(), 1);

    // The share answers: seat 1's line is down once, and seat 2's next
    // check is recorded and moves on.
    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    // After the writer has caught up, the same press from seat 2 is recorded.
    click(QStringLiteral("Command5(1)"));
    QCOMPARE(form_->drill().State().seat(2).QuestionNumber(), 2);
    QCOMPARE(lines(TaroRecord).size(), 3);
    // Seat 2's record holds start, level start and one check. Its check made during the stall left
    // nothing.
    QCOMPARE(lines(HanakoRecord).size(), 3);
    QVERIFY(dialogs_.Messages.isEmpty());
}

void TestStalledShare::waitingSeatSaysSoAndGoesOnByItself_data()
{
    QTest::addColumn<Click>("event");
    QTest::addColumn<bool>("lands");
    QTest::newRow("check, the line lands") << Click::Check << true;
    QTest::newRow("check, the line fails") << Click::Check << false;
    QTest::newRow("level start, the line lands") << Click::LevelStart << true;
    QTest::newRow("level start, the line fails") << Click::LevelStart << false;
}

// The share holds the seat's line past the click: the seat says it is
// writing and takes no event, and once the share answers it goes on by
// itself, as after its own write.
void TestStalledShare::waitingSeatSaysSoAndGoesOnByItself()
{
    QFETCH(Click, event);
    QFETCH(bool, lands);
    const QString note = QStringLiteral("Label5(0)");
    testing::StartSeat(*form_, 1, Taro, 5);
    if (event == Click::Check) {
        testing::ChooseLevel(*form_, 1, 3);
        testing::TypeAnswer(*form_, 1, false);
    }
    const auto act = [&] {
        if (event == Click::Check)
            click(QStringLiteral("Command5(0)"));
        else
            testing::ChooseLevel(*form_, 1, 3);
    };
    // This snapshot is taken after the seat was prepared. The failed level start is then expected
    // to add exactly one floppy message to the snapshot taken while waiting.
    const QStringList messagesBefore = dialogs_.Messages;
    QVERIFY(!form_->IsVisible(note));
    failing_->Stall(FailingFiles::Op::WriteLine);
    act();
    // The press returned with the line still held, so the seat is marked waiting and shows
    // WritingCaption in Label5(0).
    QVERIFY(form_->drill().Waiting(0));
    QVERIFY(form_->IsVisible(note));
    QCOMPARE(form_->Text(note), WritingCaption);
    // Setting PORTENA_WAITING_SEAT_PNG saves a picture of the window in its waiting state.
    if (const QByteArray grab = qgetenv("PORTENA_WAITING_SEAT_PNG"); !grab.isEmpty())
        form_->grab().save(QString::fromLocal8Bit(grab));
    // Pressed again while waiting: nothing happens, no message either.
    const QStringList messagesWhileWaiting = dialogs_.Messages;
    // The clock moves before the second press, so a press that did build a line would build a
    // different one.
    clock_.Advance(2);
    act();
    QCOMPARE(dialogs_.Messages, messagesWhileWaiting);
    QCOMPARE(dialogs_.Beeps, 0);

    // For the failing rows, a failure is set before release, so the held write ends in failure
    // instead of landing.
    if (!lands)
        failing_->FailOn(FailingFiles::Op::WriteLine, 0);
    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    // Waiting ends on its own, driven by the write finishing rather than by any click. So the test
    // polls instead of checking once.
    QTRY_VERIFY_WITH_TIMEOUT(!form_->drill().Waiting(0), int(std::chrono::milliseconds(SettleBound).count()));
    QVERIFY(!form_->IsVisible(note));
    const Seat& seat = form_->drill().State().seat(1);
    // Before the event, the check has two lines (start and level start) and the level start has
    // one (start).
    const int linesBefore = event == Click::Check ? 2 : 1;
    if (lands) {
        QCOMPARE(lines(TaroRecord).size(), linesBefore + 1);
        if (event == Click::Check) {
            QCOMPARE(seat.SeatWork.Get(TryCountSlot(1)), 1.0f);
            // The check was made with a wrong answer, so its verdict counts one try and beeps
            // once.
            QCOMPARE(dialogs_.Beeps, 1);
        } else {
            QVERIFY(!form_->IsVisible(QStringLiteral("Picture5(0)")));
        }
        QCOMPARE(dialogs_.Messages, messagesWhileWaiting);
    } else {
        // As for any failed write: the check stays silently, the level
        // start shows the floppy message; the next press writes the line.
        QCOMPARE(lines(TaroRecord).size(), linesBefore);
        if (event == Click::Check) {
            QCOMPARE(seat.SeatWork.Get(TryCountSlot(1)), 0.0f);
            QCOMPARE(dialogs_.Messages, messagesBefore);
        } else {
            QVERIFY(form_->IsVisible(QStringLiteral("Picture5(0)")));
            QCOMPARE(dialogs_.Messages, messagesWhileWaiting + QStringList{FloppyMessage});
        }
        // Heal() clears the set failure, so a single fresh press writes the missing line.
        failing_->Heal();
        act();
        QVERIFY(files_->WaitForWrites(SettleBound));
        QCOMPARE(lines(TaroRecord).size(), linesBefore + 1);
    }
    // Whatever the path, the backup copy ends with the same lines as the record.
    QCOMPARE(lines(TaroBackup), lines(TaroRecord));
    QVERIFY(failing_->OpenHandles().isEmpty());
}

void TestStalledShare::retryAfterAGivenUpWriteWritesOneLine_data()
{
    QTest::addColumn<Click>("event");
    QTest::addColumn<int>("expected");
    // The expected totals follow from prepare(): Start 1; level start 2 (start plus its own);
    // check and menu 3 each (start, level start, their own).
    QTest::newRow("start") << Click::Start << 1;
    QTest::newRow("level start") << Click::LevelStart << 2;
    QTest::newRow("check") << Click::Check << 3;
    QTest::newRow("menu") << Click::Menu << 3;
}

// The share takes the line only after the click gave up on it; the pupil,
// told nothing was written (or seeing the seat unchanged), does it again.
void TestStalledShare::retryAfterAGivenUpWriteWritesOneLine()
{
    QFETCH(Click, event);
    QFETCH(int, expected);
    // The second lambda lets go of the held write after the first press has already returned.
    retryWritesOneLine(event, expected, [this] { failing_->Stall(FailingFiles::Op::WriteLine); },
                       [this] { failing_->Release(); });
}

void TestStalledShare::prepare(Click event)
{
    // Every event but Start needs a started seat, since Start itself is the event for that row.
    if (event != Click::Start)
        testing::StartSeat(*form_, 1, Taro, 5);
    if (event == Click::Check || event == Click::Menu)
        testing::ChooseLevel(*form_, 1, 3);
    // A wrong answer is typed, so the check has something to judge.
    if (event == Click::Check)
        testing::TypeAnswer(*form_, 1, false);
}

void TestStalledShare::act(Click event)
{
    switch (event) {
    case Click::Start:
        testing::StartSeat(*form_, 1, Taro, 5);
        break;
    case Click::LevelStart:
        testing::ChooseLevel(*form_, 1, 3);
        break;
    case Click::Check:
        click(QStringLiteral("Command5(0)"));
        break;
    case Click::Menu:
        // Command18(0) is the menu control of seat 1.
        click(QStringLiteral("Command18(0)"));
        break;
    }
}

void TestStalledShare::retryWritesOneLine(Click event, int expected, const std::function<void()>& stall,
                                          const std::function<void()>& answer)
{
    prepare(event);
    stall();
    act(event);
    // The share answers only after the press has returned, so the line lands late, after the click
    // gave up waiting for it.
    answer();
    QVERIFY(files_->WaitForWrites(SettleBound));
    // Seconds pass before the retry: a line built anew would differ.
    clock_.Advance(4);
    // The retry comes four fake seconds later. If it wrote a second, rebuilt line, the count or
    // removeDuplicates below would show it.
    act(event);
    QVERIFY(files_->WaitForWrites(SettleBound));

    QStringList record = lines(TaroRecord);
    QCOMPARE(record.size(), expected);
    QCOMPARE(lines(TaroBackup), record);
    // removeDuplicates() returns how many entries it dropped, so zero means no line appears twice.
    QCOMPARE(record.removeDuplicates(), 0);
    const Seat& seat = form_->drill().State().seat(1);
    switch (event) {
    case Click::Start:
        QVERIFY(!form_->IsVisible(QStringLiteral("Picture8(0)")));
        break;
    case Click::LevelStart:
        QVERIFY(!form_->IsVisible(QStringLiteral("Picture5(0)")));
        break;
    case Click::Check:
        QCOMPARE(seat.SeatWork.Get(TryCountSlot(1)), 1.0f);
        QCOMPARE(dialogs_.Beeps, 1);
        break;
    case Click::Menu:
        // After the menu press the seat is back on Picture5, the page the level start leaves.
        QVERIFY(form_->IsVisible(QStringLiteral("Picture5(0)")));
        break;
    }
    QVERIFY(failing_->OpenHandles().isEmpty());
}

void TestStalledShare::repeatedPressesOnASlowSharePutOneLine()
{
    startAt(1, Taro, 3);
    testing::TypeAnswer(*form_, 1, false);
    // Every write of the share takes about 1.3 s: past the click's second.
    failing_->Stall(FailingFiles::Op::WriteLine);
    // The releasing thread stands in for a share that answers each write after about 1.3 s, past
    // the second a click may wait.
    std::thread share([this] {
        std::this_thread::sleep_for(1300ms);
        failing_->Release();
    });
    click(QStringLiteral("Command5(0)"));
    click(QStringLiteral("Command5(0)"));
    // The thread is joined before WaitForWrites, so the release has certainly happened.
    share.join();
    QVERIFY(files_->WaitForWrites(SettleBound));
    // Three more presses, each a fake second apart, meet the answer boxes the verdict emptied and
    // must add no line.
    for (int press = 0; press < 3; ++press) {
        clock_.Advance(1);
        click(QStringLiteral("Command5(0)"));
    }
    QVERIFY(files_->WaitForWrites(SettleBound));

    const QStringList record = lines(TaroRecord);
    QCOMPARE(record.size(), 3);
    // The last line is the check's line for the wrong answer.
    QVERIFY(record.last().contains(QStringLiteral("×")));
    QCOMPARE(lines(TaroBackup), record);
    // The verdict came once; the later presses met the emptied boxes.
    QCOMPARE(dialogs_.Beeps, 1);
    QCOMPARE(form_->drill().State().seat(1).SeatWork.Get(TryCountSlot(1)), 1.0f);
}

void TestStalledShare::stalledBackupShareLeavesTheRecordsWriting()
{
    // Only paths on B: are held, so records on A: keep writing while the backup copies hang.
    backupStallLeavesRecordsWriting([this] { failing_->StallPaths(FailingFiles::Op::WriteLine, QStringLiteral("B:")); },
                                    [this] { failing_->Release(); });
}

void TestStalledShare::backupStallLeavesRecordsWriting(const std::function<void()>& stall,
                                                        const std::function<void()>& answer)
{
    constexpr int ChecksPerSeat = 3;
    startAt(1, Taro, 3);
    startAt(2, Hanako, 1);
    // The stall is set after both seats have started, so only the check lines meet it.
    stall();
    for (int check = 0; check < ChecksPerSeat; ++check) {
        for (int seat = 1; seat <= 2; ++seat) {
            testing::TypeAnswer(*form_, seat, true);
            // The Command5 suffix is the zero-based index of the seat, so seat 2 presses
            // Command5(1).
            const qint64 waited = timedClick(QStringLiteral("Command5(%1)").arg(seat - 1));
            QVERIFY2(waited < WindowBoundMs, qPrintable(QString::number(waited)));
        }
    }
    QCOMPARE(form_->drill().State().seat(1).QuestionNumber(), 1 + ChecksPerSeat);
    QCOMPARE(form_->drill().State().seat(2).QuestionNumber(), 1 + ChecksPerSeat);
    // Start, level start and three checks make five lines per record, all written while every
    // backup copy was held.
    QCOMPARE(lines(TaroRecord).size(), 2 + ChecksPerSeat);
    QCOMPARE(lines(HanakoRecord).size(), 2 + ChecksPerSeat);
    answer();
    QVERIFY(files_->WaitForWrites(SettleBound));
    // Even after release, a held backup copy at a check produced no message.
    QVERIFY(dialogs_.Messages.isEmpty());
    QVERIFY(failing_->OpenHandles().isEmpty());
}

void TestStalledShare::stalledBackupShareKeepsNoSeatWaiting_data()
{
    QTest::addColumn<Click>("event");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("reported");
    // The reported column marks the events that show the floppy message when a backup copy fails:
    // Start and the level start do, the check and the menu do not.
    QTest::newRow("start") << Click::Start << 1 << true;
    QTest::newRow("level start") << Click::LevelStart << 2 << true;
    QTest::newRow("check") << Click::Check << 3 << false;
    QTest::newRow("menu") << Click::Menu << 3 << false;
}

// Records on a healthy folder, the backup share away: a backup copy given
// up on is a failed backup copy, never a reason for a seat to wait. The
// check and the menu action let it go; Start and the level start report it
// as for any failed backup copy, and their retry once the share answered
// writes each line once.
void TestStalledShare::stalledBackupShareKeepsNoSeatWaiting()
{
    backupStallKeepsNoSeatWaiting(
        [this] { failing_->StallPaths(FailingFiles::Op::WriteLine, QStringLiteral("B:")); },
        [this] { failing_->Release(); });
}

void TestStalledShare::backupStallKeepsNoSeatWaiting(const std::function<void()>& stall,
                                                      const std::function<void()>& answer)
{
    QFETCH(Click, event);
    QFETCH(int, expected);
    QFETCH(bool, reported);
    constexpr int ChecksOfTheOtherSeat = 3;
    // Seat 2 is started before any stall, so it has a healthy history when it goes on answering
    // below.
    startAt(2, Hanako, 1);
    prepare(event);
    const QStringList messagesBefore = dialogs_.Messages;
    stall();
    act(event);
    // The seat is not waiting and shows no note, even though its backup copy is still held.
    QVERIFY(!form_->drill().Waiting(0));
    QVERIFY(!form_->IsVisible(QStringLiteral("Label5(0)")));
    const QStringList reportedOnce = messagesBefore + QStringList{FloppyMessage};
    QCOMPARE(dialogs_.Messages, reported ? reportedOnce : messagesBefore);
    QCOMPARE(lines(TaroRecord).size(), expected);
    if (reported) {
        // Pressed again while the share is away: reported again at once,
        // and nothing more in the record.
        QElapsedTimer timer;
        timer.start();
        act(event);
        const qint64 waited = timer.elapsed();
        // A repeated press must not wait the lock budget out again. Returning in under half of
        // Files::LockWaitBudget shows that it did not.
        QVERIFY2(waited < std::chrono::milliseconds(Files::LockWaitBudget).count() / 2, qPrintable(QString::number(waited)));
        QCOMPARE(dialogs_.Messages, reportedOnce + QStringList{FloppyMessage});
        QVERIFY(!form_->drill().Waiting(0));
    }

    // The other seat answers on, each check once in its record.
    for (int check = 0; check < ChecksOfTheOtherSeat; ++check) {
        testing::TypeAnswer(*form_, 2, true);
        QVERIFY(timedClick(QStringLiteral("Command5(1)")) < WindowBoundMs);
        // Seat 2 never waits and never shows its note while the backup share is away.
        QVERIFY(!form_->drill().Waiting(1));
        QVERIFY(!form_->IsVisible(QStringLiteral("Label5(1)")));
    }
    QCOMPARE(form_->drill().State().seat(2).QuestionNumber(), 1 + ChecksOfTheOtherSeat);
    QStringList other = lines(HanakoRecord);
    QCOMPARE(other.size(), 2 + ChecksOfTheOtherSeat);
    // Each of seat 2's checks appears once in its record.
    QCOMPARE(other.removeDuplicates(), 0);

    answer();
    QVERIFY(files_->WaitForWrites(SettleBound));
    if (reported) {
        // The retry comes four fake seconds after the share answered. It has to leave the page and
        // leave the record count at expected.
        clock_.Advance(4);
        act(event);
        QVERIFY(files_->WaitForWrites(SettleBound));
        QVERIFY(!form_->IsVisible(event == Click::Start ? QStringLiteral("Picture8(0)") : QStringLiteral("Picture5(0)")));
        // The retried event brings the backup copy level with the record.
        QCOMPARE(lines(TaroBackup), lines(TaroRecord));
    }
    QStringList record = lines(TaroRecord);
    QCOMPARE(record.size(), expected);
    QCOMPARE(record.removeDuplicates(), 0);
    QVERIFY(!form_->drill().Waiting(0));
    QVERIFY(failing_->OpenHandles().isEmpty());
}

void TestStalledShare::waitingSeatGoesOnWhenItsOwnShareAnswers_data()
{
    QTest::addColumn<Click>("event");
    QTest::addColumn<int>("expected");
    QTest::newRow("check") << Click::Check << 3;
    QTest::newRow("menu") << Click::Menu << 3;
}

// A seat waits for its own record file's share only: once that share
// answers the seat goes on by itself, while the backup share is still away.
void TestStalledShare::waitingSeatGoesOnWhenItsOwnShareAnswers()
{
    QFETCH(Click, event);
    QFETCH(int, expected);
    startAt(2, Hanako, 1);
    prepare(event);
    // The backup drive is held first, and seat 2's check still moves on. That shows a held backup
    // alone does not keep a seat waiting.
    failing_->StallPaths(FailingFiles::Op::WriteLine, QStringLiteral("B:"));
    testing::TypeAnswer(*form_, 2, true);
    click(QStringLiteral("Command5(1)"));
    QCOMPARE(form_->drill().State().seat(2).QuestionNumber(), 2);
    // Now the record drive is held too, so seat 1's event waits on its own share.
    failing_->StallPaths(FailingFiles::Op::WriteLine, QStringLiteral("A:"));
    act(event);
    QVERIFY(form_->drill().Waiting(0));
    QVERIFY(form_->IsVisible(QStringLiteral("Label5(0)")));

    // Only A: is let go, and B: stays held.
    failing_->ReleasePaths(QStringLiteral("A:"));
    QTRY_VERIFY_WITH_TIMEOUT(!form_->drill().Waiting(0), int(std::chrono::milliseconds(SettleBound).count()));
    // The backup copy is still held, yet seat 1 has already stopped waiting.
    QVERIFY(files_->WritesPending());
    QVERIFY(!form_->IsVisible(QStringLiteral("Label5(0)")));
    if (event == Click::Check)
        QCOMPARE(form_->drill().State().seat(1).SeatWork.Get(TryCountSlot(1)), 1.0f);
    else
        QVERIFY(form_->IsVisible(QStringLiteral("Picture5(0)")));
    QStringList record = lines(TaroRecord);
    QCOMPARE(record.size(), expected);
    QCOMPARE(record.removeDuplicates(), 0);
    QVERIFY(dialogs_.Messages.isEmpty());

    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    // Letting the backup go adds nothing to the record.
    QCOMPARE(lines(TaroRecord).size(), expected);
    QVERIFY(failing_->OpenHandles().isEmpty());
}

bool TestStalledShare::mountShare(const QString& drive)
{
    // The backing folder is dir/share. The mount point replaces dir/drives/<drive>, and dir/stall
    // is the switch file.
    share_ = std::make_unique<StallingShare>();
    const QString why = share_->Mount(dir_->filePath(QStringLiteral("share")),
                                      dir_->filePath(QStringLiteral("drives/") + drive),
                                      dir_->filePath(QStringLiteral("stall")));
    if (why.isEmpty())
        return true;
    // On failure the share object is dropped, so cleanup() does not try to answer or unmount it.
    // The reason is logged and the caller skips.
    share_.reset();
    qWarning("SKIP: %s", qPrintable(why));
    return false;
}

void TestStalledShare::fuseShareRetryWritesOneLine_data()
{
    // This reuses the rows of the FailingFiles variant, so both variants run the same four events.
    retryAfterAGivenUpWriteWritesOneLine_data();
}

void TestStalledShare::fuseShareRetryWritesOneLine()
{
    QFETCH(Click, event);
    QFETCH(int, expected);
    if (!mountShare(QStringLiteral("A")))
        QSKIP("a FUSE share cannot be mounted here");
    // Here the stall is real: writes hang in the file system, not inside FailingFiles.
    retryWritesOneLine(event, expected, [this] { share_->Stall(); }, [this] { share_->Answer(); });
}

void TestStalledShare::fuseBackupShareStalledLeavesTheRecordsWriting()
{
    // Only the backup drive is served by the stalling share. Records stay on the plain folder.
    if (!mountShare(QStringLiteral("B")))
        QSKIP("a FUSE share cannot be mounted here");
    backupStallLeavesRecordsWriting([this] { share_->Stall(); }, [this] { share_->Answer(); });
}

void TestStalledShare::fuseBackupShareStalledKeepsNoSeatWaiting_data()
{
    stalledBackupShareKeepsNoSeatWaiting_data();
}

void TestStalledShare::fuseBackupShareStalledKeepsNoSeatWaiting()
{
    if (!mountShare(QStringLiteral("B")))
        QSKIP("a FUSE share cannot be mounted here");
    backupStallKeepsNoSeatWaiting([this] { share_->Stall(); }, [this] { share_->Answer(); });
}

// Half a line on the share, as a writer killed mid-line leaves it.
void TestStalledShare::fuseShareEndsATornTail()
{
    if (!mountShare(QStringLiteral("A")))
        QSKIP("a FUSE share cannot be mounted here");
    startAt(1, Taro, 3);
    const QString record = dir_->filePath(QStringLiteral("drives/A/") + TaroRecord);
    QByteArray torn;
    // This is a partial line with no CR LF, appended after the two lines written by start and
    // level start.
    QVERIFY(EncodeCp932(QStringLiteral("'12 ÷ 6 = ','"), torn));
    testing::WriteFileBytes(record, testing::ReadFileBytes(record) + torn);
    testing::TypeAnswer(*form_, 1, false);
    click(QStringLiteral("Command5(0)"));
    QVERIFY(files_->WaitForWrites(SettleBound));
    const QStringList written = lines(TaroRecord);
    // The torn tail is closed into a line of its own, and the check's line follows it instead of
    // being joined onto it.
    QCOMPARE(written.size(), 4);
    QCOMPARE(written.at(2), QStringLiteral("'12 ÷ 6 = ','"));
    QVERIFY(written.at(3).startsWith(QStringLiteral("'")));
    QVERIFY(written.at(3).contains(QStringLiteral("×")));
}

void TestStalledShare::quitWaitsForALineOnItsWay_data()
{
    QTest::addColumn<bool>("pending");
    QTest::newRow("line on its way") << true;
    QTest::newRow("nothing on its way") << false;
}

void TestStalledShare::quitWaitsForALineOnItsWay()
{
    QFETCH(bool, pending);
    startAt(1, Taro, 3);
    testing::TypeAnswer(*form_, 1, true);
    // In the pending row, the check's line is still held when quit is pressed. In the other row it
    // has already been written.
    if (pending)
        failing_->Stall(FailingFiles::Op::WriteLine);
    click(QStringLiteral("Command5(0)"));

    // The share comes back while the program waits to end.
    std::thread share([this] {
        std::this_thread::sleep_for(2s);
        failing_->Release();
    });
    // This answers yes to the quit confirmation that the fake dialogs will be asked.
    dialogs_.Answers = {true};
    click(QStringLiteral("Command8(0)"));
    share.join();

    QCOMPARE(dialogs_.QuitCalls, 1);
    // WritesPendingMessage is shown only when a line was on its way at quit.
    QCOMPARE(dialogs_.Messages, pending ? QStringList{WritesPendingMessage} : QStringList{});
    QVERIFY(!files_->WritesPending());
    // In both rows the check's line is in the record by the end, as the third line.
    QCOMPARE(lines(TaroRecord).size(), 3);
}

// The moc include below supplies the meta-object code for TestStalledShare, which is declared in
// this file.
QTEST_MAIN(TestStalledShare)
#include "tst_stalledshare.moc"
