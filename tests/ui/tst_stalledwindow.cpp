// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's longest wait while the record folder's share stops
// answering: a heartbeat on the event loop measures every gap while the
// viewer lists and is closed, while the summary reads and is closed, and
// while quitting waits for a line on its way. The share stalls for far
// longer than any gap allowed, so a wait for it cannot pass unseen.

#include "support/fake_platform.h"
#include "support/viewer_shown.h"
#include "platform/disk_files.h"
#include "ui/form2.h"
#include "ui/qt_dialogs.h"
#include "ui/summary/summary_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace portena;
using portena::testing::FailingFiles;
using portena::testing::FakeDialogs;

namespace {

using namespace std::chrono_literals;

// The share answers only after this; each step below must be done long
// before.
constexpr int StallMilliseconds = 4000;
// The longest gap of the event loop allowed: about a tenth of a second,
// with room for a busy machine, still far below the stall.
constexpr qint64 LongestGapMs = 400;
// Interval of the heartbeat timer. At 5 ms a turning loop leaves gaps of a few milliseconds, so
// any gap near LongestGapMs means the loop was held up by a blocking call.
constexpr int BeatMilliseconds = 5;

// Counts the turns of the event loop and remembers the longest gap
// between two of them.
class Heartbeat {
public:
    // Measures only from construction on, and only while something keeps the event loop turning,
    // so each test creates one on the stack just before the step it watches.
    Heartbeat()
    {
        beat_.setInterval(BeatMilliseconds);
        // The timer itself is the context object, so the connection ends when the timer is
        // destroyed with the Heartbeat.
        QObject::connect(&beat_, &QTimer::timeout, &beat_, [this] {
            // restart() returns the time since the previous beat, or since construction for the
            // first beat, and starts the next interval.
            longest_ = std::max(longest_, since_.restart());
        });
        since_.start();
        beat_.start();
    }
    // Also counts the time since the last beat, so a block that ends just before this call is not
    // missed. For example, if the last beat was 350 ms ago, the result is at least 350.
    qint64 LongestMs()
    {
        longest_ = std::max(longest_, since_.elapsed());
        return longest_;
    }

private:
    QTimer beat_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// Text of the first column of the given row in the view named File1, or an empty string when its
// model has fewer rows.
QString Row(Form2& form, int row)
{
    const QAbstractItemModel* model = form.findChild<QAbstractItemView*>(QStringLiteral("File1"))->model();
    return model->rowCount() > row ? model->index(row, 0).data().toString() : QString();
}

} // namespace

class TestStalledWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void viewerListingShowsItselfAndCanBeClosed();
    void viewerListedAtLastBecomesModal();
    void viewerReadsAPickedFileWhileTheWindowGoesOn();
    void summaryOpensAndClosesWhileReading();
    void quitWaitPaintsAndCountsDown();
    void quitWaitEndsAtItsBound();

private:
    // Ends with a slash, the form that Open and MapFolder are given here.
    QString Folder() const { return dir_->path() + QLatin1Char('/'); }
    void WriteRecord(const QString& name);
    // Lets the share answer in StallMilliseconds from now, also to a
    // window's thread that waits for it.
    void ReleaseLater();

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DiskFiles> disk_;
    std::unique_ptr<FailingFiles> files_;
    FakeDialogs dialogs_;
    std::unique_ptr<QWidget> main_;
    std::unique_ptr<RecordViewer> viewer_;
    // Runs ReleaseLater's countdown. Replacing it requests a stop and joins the old thread.
    std::jthread releaser_;
};

// Each test gets a fresh temporary folder, a FailingFiles wrapper over its disk, and a shown main
// window as the viewer's parent.
void TestStalledWindow::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    disk_ = std::make_unique<DiskFiles>(dir_->path(), dir_->filePath(QStringLiteral("drives")));
    files_ = std::make_unique<FailingFiles>(*disk_);
    dialogs_ = FakeDialogs{};
    main_ = std::make_unique<QWidget>();
    main_->show();
    viewer_ = std::make_unique<RecordViewer>(*files_, dialogs_, main_.get());
}

void TestStalledWindow::cleanup()
{
    // Stops the countdown thread early, which still calls Release on its way out. The second
    // Release covers tests that stall without a countdown.
    releaser_ = {};
    files_->Release();
    // Threads left to the stalled share end once it answers.
    QThreadPool::globalInstance()->waitForDone();
    // The viewer is destroyed before files_, because it was built on *files_.
    viewer_.reset();
    main_.reset();
    files_.reset();
    disk_.reset();
    dir_.reset();
}

void TestStalledWindow::WriteRecord(const QString& name)
{
    QFile file(dir_->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // CRLF line end. The viewer test later expects only "\n" back.
    QVERIFY(file.write("3/14 10:25\r\n") > 0);
}

void TestStalledWindow::ReleaseLater()
{
    // Takes a raw pointer to files_. This is sound only because cleanup joins the thread before
    // files_ is reset.
    releaser_ = std::jthread([files = files_.get()](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any stopped;
        std::unique_lock lock(mutex);
        // Nothing notifies this variable and the predicate is always false. The wait ends either
        // after StallMilliseconds or when a stop is requested, and both paths release the share.
        stopped.wait_for(lock, stop, std::chrono::milliseconds(StallMilliseconds), [] { return false; });
        files->Release();
    });
}

void TestStalledWindow::viewerListingShowsItselfAndCanBeClosed()
{
    WriteRecord(QStringLiteral("a.REC"));
    // Listing blocks until released. Open must still show the form, with its placeholder row, and
    // return once the form is closed.
    files_->Stall(FailingFiles::Op::ListEntries);
    ReleaseLater();
    Heartbeat heartbeat;
    QString shownRow;
    bool modalMeanwhile = true;
    // Fires only if Open keeps the event loop turning. If Open blocked, this would run after the
    // stall, and shownRow would stay empty.
    QTimer::singleShot(RecordViewer::ShowListingAfter + 300ms, this, [&] {
        Form2* form = viewer_->form();
        if (!form || !form->isVisible())
            return;
        shownRow = Row(*form, 0);
        // The main window's seats take their clicks meanwhile.
        modalMeanwhile = QApplication::activeModalWidget() != nullptr;
        form->close();
    });
    QElapsedTimer opened;
    opened.start();
    viewer_->Open(Folder());
    const qint64 openMs = opened.elapsed();
    const qint64 longest = heartbeat.LongestMs();
    qInfo("viewer listing on a stalled share: closed after %lld ms, longest wait %lld ms", openMs, longest);

    QCOMPARE(shownRow, ListingText);
    QVERIFY(!modalMeanwhile);
    // With a 4000 ms stall, closing must finish within 2000 ms.
    QVERIFY2(openMs < StallMilliseconds / 2, "the viewer waited for the share");
    QVERIFY(longest < LongestGapMs);
    // The listing is still waiting on the share, because closing does not wait for it.
    QVERIFY(viewer_->ListingUnderway());
    QVERIFY(!viewer_->form() || !viewer_->form()->isVisible());
}

void TestStalledWindow::viewerListedAtLastBecomesModal()
{
    WriteRecord(QStringLiteral("a.REC"));
    files_->Stall(FailingFiles::Op::ListEntries);
    // Lets the listing finish only after the form has already shown its placeholder.
    QTimer::singleShot(RecordViewer::ShowListingAfter + 300ms, this, [this] { files_->Release(); });
    Heartbeat heartbeat;
    QString listed;
    bool modal = false;
    QTimer poll;
    poll.setInterval(BeatMilliseconds);
    // Looks every beat for a visible Form2 that has become the active modal widget. It stops
    // itself after the first hit, reads the listed row and hides the form.
    QObject::connect(&poll, &QTimer::timeout, this, [&] {
        auto* form = qobject_cast<Form2*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        poll.stop();
        modal = true;
        listed = Row(*form, 0);
        form->hide();
    });
    poll.start();
    QVERIFY(viewer_->Open(Folder()));
    QVERIFY(modal);
    QCOMPARE(listed, QStringLiteral("a.REC"));
    // The listing has ended, so the row read while modal came from the folder itself.
    QVERIFY(!viewer_->ListingUnderway());
    QVERIFY(heartbeat.LongestMs() < LongestGapMs);
}

void TestStalledWindow::viewerReadsAPickedFileWhileTheWindowGoesOn()
{
    WriteRecord(QStringLiteral("a.REC"));
    {
        QFile file(dir_->filePath(QStringLiteral("b.REC")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("3/15 9:00\r\n") > 0);
    }
    // -1 marks that the callback never ran, which the check after Open catches.
    qint64 longest = -1;
    QString meanwhile;
    QString shown;
    const testing::WhenViewerShown opened([&](Form2& form) {
        const auto text = [&form] { return form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText(); };
        // The share stops answering any read, by a handle or not.
        for (const FailingFiles::Op op : {FailingFiles::Op::Open, FailingFiles::Op::ReadLine, FailingFiles::Op::ReadEntry})
            files_->Stall(op);
        ReleaseLater();
        Heartbeat heartbeat;
        // The first pick blocks in the stalled share. The second pick follows while it is still
        // pending.
        testing::PickName(form, QStringLiteral("a.REC"));
        QTest::qWait(300);
        // A later pick wins over one still waiting for the share.
        testing::PickName(form, QStringLiteral("b.REC"));
        QTest::qWait(300);
        // While both reads wait, the text box keeps the placeholder text.
        meanwhile = text();
        longest = heartbeat.LongestMs();
        files_->Release();
        // Turns the event loop for up to StallMilliseconds until reading ends.
        QTRY_VERIFY_WITH_TIMEOUT(!viewer_->Reading(), StallMilliseconds);
        // Gives the finished read time to reach the text box.
        QTest::qWait(100);
        shown = text();
        form.hide();
    });
    QVERIFY(viewer_->Open(Folder()));
    qInfo("viewer reading a picked file on a stalled share: longest wait %lld ms", longest);
    QVERIFY(opened.Ran());
    QVERIFY(longest >= 0 && longest < LongestGapMs);
    QCOMPARE(meanwhile, ListingText);
    // Only b.REC's line appears, with its CRLF shown as a bare newline.
    QCOMPARE(shown, QStringLiteral("3/15 9:00\n"));
}

void TestStalledWindow::summaryOpensAndClosesWhileReading()
{
    WriteRecord(QStringLiteral("たろう_0314_1025.REC"));
    // Only reads of entries stall, so the folder can still be mapped just below.
    files_->Stall(FailingFiles::Op::ReadEntry);
    ReleaseLater();
    const FileResult<portena::Folder> folder = files_->MapFolder(Folder(), PathBase::WorkingFolder);
    QVERIFY(folder);
    Heartbeat heartbeat;
    QElapsedTimer took;
    took.start();
    auto window = std::make_unique<SummaryWindow>(*files_, *folder);
    window->show();
    QTest::qWait(300);
    // After 300 ms the stalled read cannot have produced a summary.
    QVERIFY2(!window->Summary(), "the share answered the summary");
    // Destroying the window while its read waits must not wait for the share.
    window.reset();
    const qint64 closedMs = took.elapsed();
    // Lets events queued by the destruction run, so any block they cause shows in the heartbeat.
    QCoreApplication::processEvents();
    const qint64 longest = heartbeat.LongestMs();
    qInfo("summary on a stalled share: opened and closed in %lld ms, longest wait %lld ms", closedMs, longest);
    QVERIFY2(closedMs < StallMilliseconds / 2, "closing the summary waited for the share");
    QVERIFY(longest < LongestGapMs);
}

void TestStalledWindow::quitWaitPaintsAndCountsDown()
{
    QtDialogs dialogs;
    dialogs.SetParentWindow(main_.get());
    // Set by the single-shot timer and read through WaitWhile's predicate.
    std::atomic<bool> pending = true;
    constexpr int PendingMs = 1500;
    QTimer::singleShot(PendingMs, this, [&] { pending = false; });
    QStringList shown;
    QTimer look;
    look.setInterval(BeatMilliseconds);
    // Records each new text of the visible modal message box once, in order, giving the countdown
    // as shown.
    QObject::connect(&look, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()
            && (shown.isEmpty() || shown.last() != box->text()))
            shown << box->text();
    });
    look.start();
    Heartbeat heartbeat;
    QElapsedTimer took;
    took.start();
    // Expected to return true once the predicate turns false, well within the 15 s bound.
    const bool ended = dialogs.WaitWhile(QStringLiteral("あと%1秒"), 15s, [&] { return pending.load(); });
    const qint64 waitedMs = took.elapsed();
    const qint64 longest = heartbeat.LongestMs();
    qInfo("quit with a write pending for %d ms: waited %lld ms, longest wait %lld ms", PendingMs, waitedMs, longest);

    QVERIFY(ended);
    // For example, it must have waited between 1500 ms and 1500 + 2000 = 3500 ms.
    QVERIFY(waitedMs >= PendingMs && waitedMs < PendingMs + StallMilliseconds / 2);
    QVERIFY(longest < LongestGapMs);
    // Counted down from the bound, second by second.
    QVERIFY2(shown.size() >= 2, qPrintable(shown.join(QLatin1Char(','))));
    // %1 is filled with the whole seconds left, starting at the bound: 15, then 14.
    QCOMPARE(shown.first(), QStringLiteral("あと15秒"));
    QCOMPARE(shown.at(1), QStringLiteral("あと14秒"));
    // The box is gone once the wait returns.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestStalledWindow::quitWaitEndsAtItsBound()
{
    QtDialogs dialogs;
    dialogs.SetParentWindow(main_.get());
    Heartbeat heartbeat;
    QElapsedTimer took;
    took.start();
    // The predicate stays true, so the wait runs its full 1 s bound and returns false.
    QVERIFY(!dialogs.WaitWhile(QStringLiteral("%1"), 1s, [] { return true; }));
    QVERIFY(took.elapsed() >= 1000 && took.elapsed() < StallMilliseconds);
    QVERIFY(heartbeat.LongestMs() < LongestGapMs);
    // Nothing pending: no wait and no box.
    took.restart();
    // The predicate is false at once, so the wait returns true without the delay of a box.
    QVERIFY(dialogs.WaitWhile(QStringLiteral("%1"), 1s, [] { return false; }));
    QVERIFY(took.elapsed() < LongestGapMs);
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestStalledWindow)
#include "tst_stalledwindow.moc"
