// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The real main window over a record folder on a share that stops
// answering: every click comes back within about its second, with the seat
// flow's own handling of a failed write, the other seats go on, no line is
// written twice, and quitting waits for a line still on its way.

#include "support/fake_platform.h"
#include "support/files_on_disk.h"
#include "support/lesson.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "platform/writer_thread_files.h"
#include "state/levels.h"
#include "ui/form1.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>
#include <thread>

using namespace portena;
using portena::testing::FailingFiles;

namespace {

using namespace std::chrono_literals;

const QString Taro = QStringLiteral("たろう");
const QString Hanako = QStringLiteral("はなこ");
const QString TaroRecord = QStringLiteral("たろう_0314_1025.REC");
const QString HanakoRecord = QStringLiteral("はなこ_0314_1025.REC");

// Far beyond the second a click may wait, far below a stalled share.
constexpr qint64 WindowBoundMs = 5000;
constexpr auto SettleBound = 10s;

enum class Click { Start, LevelStart };

} // namespace

Q_DECLARE_METATYPE(Click)

class TestStalledShare : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checkFailsSilentlyAndWritesTheLineOnce();
    void startAndLevelStartShowTheFloppyMessage_data();
    void startAndLevelStartShowTheFloppyMessage();
    void otherSeatsGoOn();
    void quitWaitsForALineOnItsWay_data();
    void quitWaitsForALineOnItsWay();

private:
    void click(const QString& name) { testing::ClickControl(*form_, name); }
    // The time the click kept the window's thread, in milliseconds.
    qint64 timedClick(const QString& name);
    void startAt(int seat, const QString& name, int level);
    QStringList lines(const QString& record) const;

    std::unique_ptr<QTemporaryDir> dir_;
    testing::FakeClock clock_;
    testing::FakeRandom random_;
    testing::FakeDialogs dialogs_;
    std::unique_ptr<DiskFiles> disk_;
    std::unique_ptr<FailingFiles> failing_;
    std::unique_ptr<WriterThreadFiles> files_;
    std::unique_ptr<Form1> form_;
};

void TestStalledShare::init()
{
    clock_ = testing::FakeClock{};
    random_ = testing::FakeRandom{};
    dialogs_ = testing::FakeDialogs{};
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    disk_ = std::make_unique<DiskFiles>(dir_->filePath(QStringLiteral("program")),
                                        dir_->filePath(QStringLiteral("drives")),
                                        dir_->filePath(QStringLiteral("configuration")), QStringList{});
    failing_ = std::make_unique<FailingFiles>(*disk_);
    files_ = std::make_unique<WriterThreadFiles>(*failing_);
    form_ = std::make_unique<Form1>(Platform{clock_, random_, *files_, dialogs_});
    form_->Load();
    form_->show();
}

void TestStalledShare::cleanup()
{
    if (failing_)
        failing_->Release();
    form_.reset();
    files_.reset();
    failing_.reset();
    disk_.reset();
    dir_.reset();
}

qint64 TestStalledShare::timedClick(const QString& name)
{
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
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
        return {QStringLiteral("<no CR LF at the end>")};
    QStringList result = DecodeCp932(bytes).split(QStringLiteral("\r\n"));
    result.removeLast();
    return result;
}

void TestStalledShare::checkFailsSilentlyAndWritesTheLineOnce()
{
    startAt(1, Taro, 3);
    testing::TypeAnswer(*form_, 1, true);
    failing_->Stall(FailingFiles::Op::WriteLine);
    const qint64 first = timedClick(QStringLiteral("Command5(0)"));
    // The seat's own pupil presses again while the line is still on its way.
    const qint64 again = timedClick(QStringLiteral("Command5(0)"));
    QVERIFY2(first < WindowBoundMs && again < WindowBoundMs,
             qPrintable(QStringLiteral("%1 ms, %2 ms").arg(first).arg(again)));
    QVERIFY(dialogs_.Messages.isEmpty());
    QCOMPARE(dialogs_.Beeps, 0);
    const Seat& seat = form_->drill().State().seat(1);
    QCOMPARE(seat.SeatWork.Get(TryCountSlot(1)), 0.0f);
    QCOMPARE(seat.QuestionNumber(), 1);
    QVERIFY(!form_->Text(QStringLiteral("Text1(0)")).isEmpty());

    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    const QStringList record = lines(TaroRecord);
    QCOMPARE(record.size(), 3);
    QVERIFY(record.last().startsWith(QStringLiteral("'")));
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
    if (stalledAt == Click::LevelStart)
        testing::StartSeat(*form_, 1, Taro, 5);
    failing_->Stall(FailingFiles::Op::Open);
    QElapsedTimer timer;
    timer.start();
    if (stalledAt == Click::Start)
        testing::StartSeat(*form_, 1, Taro, 5);
    else
        testing::ChooseLevel(*form_, 1, 3);
    QVERIFY2(timer.elapsed() < WindowBoundMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(dialogs_.Messages, QStringList{FloppyMessage});
    const QString pageThatStays = stalledAt == Click::Start ? QStringLiteral("Picture8(0)") : QStringLiteral("Picture5(0)");
    QVERIFY(form_->IsVisible(pageThatStays));

    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    QVERIFY(failing_->OpenHandles().isEmpty());
    QCOMPARE(lines(TaroRecord).size(), stalledAt == Click::Start ? 0 : 1);
}

void TestStalledShare::otherSeatsGoOn()
{
    startAt(1, Taro, 3);
    startAt(2, Hanako, 1);
    testing::TypeAnswer(*form_, 1, true);
    failing_->Stall(FailingFiles::Op::WriteLine);
    QVERIFY(timedClick(QStringLiteral("Command5(0)")) < WindowBoundMs);

    // Seat 2 types and checks while seat 1's line hangs: its keys answer,
    // and its check fails as quietly as a missing disk.
    testing::TypeAnswer(*form_, 2, true);
    QVERIFY(!form_->Text(QStringLiteral("Text1(1)")).isEmpty());
    QVERIFY(timedClick(QStringLiteral("Command5(1)")) < WindowBoundMs);
    QCOMPARE(form_->drill().State().seat(2).QuestionNumber(), 1);

    // The share answers: seat 1's line is down once, and seat 2's next
    // check is recorded and moves on.
    failing_->Release();
    QVERIFY(files_->WaitForWrites(SettleBound));
    click(QStringLiteral("Command5(1)"));
    QCOMPARE(form_->drill().State().seat(2).QuestionNumber(), 2);
    QCOMPARE(lines(TaroRecord).size(), 3);
    QCOMPARE(lines(HanakoRecord).size(), 3);
    QVERIFY(dialogs_.Messages.isEmpty());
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
    if (pending)
        failing_->Stall(FailingFiles::Op::WriteLine);
    click(QStringLiteral("Command5(0)"));

    // The share comes back while the program waits to end.
    std::thread share([this] {
        std::this_thread::sleep_for(2s);
        failing_->Release();
    });
    dialogs_.Answers = {true};
    click(QStringLiteral("Command8(0)"));
    share.join();

    QCOMPARE(dialogs_.QuitCalls, 1);
    QCOMPARE(dialogs_.Messages, pending ? QStringList{WritesPendingMessage} : QStringList{});
    QVERIFY(!files_->WritesPending());
    QCOMPARE(lines(TaroRecord).size(), 3);
}

QTEST_MAIN(TestStalledShare)
#include "tst_stalledshare.moc"
