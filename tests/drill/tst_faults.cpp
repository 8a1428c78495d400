// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Lessons on the real main window while the disk misbehaves underneath: a
// record or backup folder that vanishes and comes back, a disk that fills up,
// another program that keeps a lock on a record file, and a program killed
// between two events. Whatever happens, no line written
// before is lost or torn, and the events after the trouble are recorded.

#include "board/board.h"
#include "support/fake_platform.h"
#include "support/files_on_disk.h"
#include "support/kept_lock.h"
#include "support/lesson.h"
#include "support/program_on_disk.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "drill/drill.h"
#include "state/levels.h"
#include "platform/drive_paths.h"
#include "ui/form1.h"
#include "ui/form2.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace portena;

namespace {

// Pupil names typed into the Start form. The lock and kill tests build Taro's record and backup
// file names by hand, so renaming Taro changes the paths they check.
const QString Taro = QStringLiteral("たろう");
const QString Hanako = QStringLiteral("はなこ");
const QString Jiro = QStringLiteral("じろう");
// configure swaps this prefix for the native temporary folder path plus a separator. For example,
// "<temp>/rec/" becomes that folder's path followed by "rec/".
const QString TempMark = QStringLiteral("<temp>/");
// Every record line ends in CR LF. ReadRecord splits on it, and a file whose bytes do not end in
// it counts as torn.
const QByteArray LineEnd("\r\n");

// Event picks which click keptLockHoldsNoClickLong makes while a file is locked. Copy picks
// whether the record file or the backup file is the one locked.
enum class Event { Start, LevelStart, Menu, Check };
enum class Copy { Record, Backup };

// Removed comes back with the files it held (the same stick put back);
// Replaced comes back empty (a fresh one).
enum class Outage { Renamed, Removed, Replaced };

// The lines of a record file; torn is set when the file does not end with
// a whole line.
struct RecordText {
    // Only a nonempty file can be torn. An empty file gives no lines and torn stays false.
    bool torn = false;
    QStringList lines;
};

RecordText ReadRecord(const QString& path)
{
    // An empty read returns at once, so an empty file is neither torn nor given a spurious empty
    // line.
    const QByteArray bytes = testing::ReadFileBytes(path);
    RecordText text;
    if (bytes.isEmpty())
        return text;
    text.torn = !bytes.endsWith(LineEnd);
    // Splitting "a\r\nb\r\n" gives "a", "b" and "", so the last piece is always dropped. In a
    // whole file that is the empty piece after the final CR LF. In a torn file it is the partial
    // tail, which torn already reports.
    text.lines = DecodeCp932(bytes).split(QString::fromLatin1(LineEnd));
    text.lines.removeLast();
    return text;
}

// Every kind of line the drill writes, with answers typed on the keypad.
bool IsWholeRecordLine(const QString& line)
{
    // Static, so the four patterns are compiled once. They match a header naming the pupil in
    // quotes, a level start with a hh:mm:ss time, a menu return with a time, and a checked answer
    // with quotient, optional remainder, mark sign and two numbers.
    static const QRegularExpression kinds[] = {
        QRegularExpression(QStringLiteral("^ポルテナ '[^']*'$")),
        QRegularExpression(QStringLiteral("^レベル0[1-8],'スタート','\\d\\d:\\d\\d:\\d\\d'$")),
        QRegularExpression(QStringLiteral("^レベル01,'メニューへもどる','\\d\\d:\\d\\d:\\d\\d'$")),
        QRegularExpression(QStringLiteral("^'\\d+ ÷ \\d+ = ','\\d+(･･･\\d+)?',[○×],\\d+,\\d+'$")),
    };
    // The anchors make a line count only when it matches a pattern in full. A line cut short, such
    // as a check line missing its closing quote, matches none.
    for (const QRegularExpression& kind : kinds)
        if (kind.match(line).hasMatch())
            return true;
    return false;
}

// Returns an empty string for a whole record, so tests can QCOMPARE against QString() and still
// see the offending line on failure. A torn tail is reported first, as marker text, before any
// line is checked.
QString FirstBrokenLine(const RecordText& text)
{
    if (text.torn)
        return QStringLiteral("<no CR LF at the end>");
    for (const QString& line : text.lines)
        if (!IsWholeRecordLine(line))
            return line;
    return {};
}

// Every file below a folder, with its bytes.
std::map<QString, QByteArray> FilesBelow(const QString& folder)
{
    // The map is keyed by path relative to the folder and ordered by std::map. Two snapshots of
    // the same tree therefore compare with == whatever order the iterator walked them in.
    std::map<QString, QByteArray> files;
    // Hidden and System make the walk include files a plain listing would skip, so no file escapes
    // the before/after comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = testing::ReadFileBytes(path);
    }
    return files;
}

// Puts a folder out of reach and back again, as a teacher pulling a stick
// or a network share dropping away.
class FolderOutage {
public:
    // The folder path is kept exactly as given. recordFolderGoneMidLesson compares it as a prefix
    // against absolute paths, so it should be absolute and have no trailing separator.
    FolderOutage(QString folder, Outage kind) : folder_(std::move(folder)), kind_(kind) {}

    // For Renamed, moves the folder to a sibling ".aside" folder, leaving its files untouched. For
    // Removed, snapshots every file below it and then deletes it. For Replaced, deletes it with no
    // snapshot, so End brings it back empty. Returns false if the rename or removal fails.
    bool Begin()
    {
        if (kind_ == Outage::Renamed)
            return QDir().rename(folder_, Aside());
        if (kind_ == Outage::Removed)
            saved_ = FilesBelow(folder_);
        return QDir(folder_).removeRecursively();
    }

    // For Renamed, renames the aside folder back. Otherwise recreates the folder and writes back
    // every saved file; saved_ stays empty for Replaced. Returns false on the first step that
    // fails.
    bool End()
    {
        if (kind_ == Outage::Renamed)
            return QDir().rename(Aside(), folder_);
        if (!QDir().mkpath(folder_))
            return false;
        for (const auto& [name, bytes] : saved_) {
            QFile file(QDir(folder_).filePath(name));
            // A short write counts as failure, so End reports true only when every restored file
            // was written in full.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return false;
        }
        return true;
    }

private:
    // recordFolderGoneMidLesson filters ".aside/" out of its tree snapshot, so this suffix must
    // keep matching that filter.
    QString Aside() const { return folder_ + QStringLiteral(".aside"); }

    QString folder_;
    Outage kind_;
    std::map<QString, QByteArray> saved_;
};

// The kernel refuses to grow any file past the limit while this lives, as a
// full disk does: a write that would cross it stops short, the next fails.
// Nothing may be printed while it holds, or the test's own log could be cut.
class FileSizeLimit {
public:
    // Saves the whole limit so the destructor can restore it, then lowers only the soft limit.
    // Active is false when setrlimit refuses, for example for a value above the hard limit. Tests
    // check Active before trusting the loop.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ kills a process that writes past RLIMIT_FSIZE. Ignoring it turns a
        // crossing write into a short write or a failed write with an error, which the drill has
        // to handle.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved_;
        tight.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    // Restores the limit before the signal handler, so no write in between can raise SIGXFSZ with
    // the signal ignored and the old handler already back.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return active_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

// What a pupil can see of a seat, and what the next check builds on.
struct SeatView {
    int question = 0;
    // Float because the seat's work slots hold floats. view reads tries and mark straight from
    // them for the current question.
    float tries = 0;
    float mark = 0;
    int missed = 0;
    QString lastQuotient;
    QString lastRemainder;
    QString quotientBox;
    QString remainderBox;
    int activeBox = 0;
    bool menuShown = false;

    bool operator==(const SeatView&) const = default;

    // For a readable failure message.
    QString describe() const
    {
        return QStringLiteral("q%1 tries %2 mark %3 missed %4 last '%5'/'%6' boxes '%7'/'%8' active %9 menu %10")
            .arg(question).arg(tries).arg(mark).arg(missed).arg(lastQuotient, lastRemainder, quotientBox,
                                                                remainderBox)
            .arg(activeBox).arg(menuShown);
    }
};

// The forked lesson reports the number of record lines its finished events
// have written, one int per event.
constexpr int ChildEventLimit = 5000;
// The parent waits this long for each report before treating the child as stalled. The child exits
// with success on its own after ChildEventLimit events if it has not been killed first.
constexpr int ChildWaitMilliseconds = 30000;
constexpr int WrongEvery = 4;        // every fourth check is answered wrong
constexpr int MenuEvery = 11;        // and every eleventh event leaves by the menu

} // namespace

// The ProgramOnDisk base supplies the temporary folder dir, the main window form, the fake
// dialogs, the open-handle tracker files, and StartAfresh, Reload and TearDown. init and cleanup
// run them around every data row.
class TestFaults : public QObject, private testing::ProgramOnDisk {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordFolderGoneMidLesson_data();
    void recordFolderGoneMidLesson();
    void backupFolderGoneAlone_data();
    void backupFolderGoneAlone();
    void fullDiskTearsNoLine_data();
    void fullDiskTearsNoLine();
    void keptLockHoldsNoClickLong_data();
    void keptLockHoldsNoClickLong();
    void killedBetweenEvents_data();
    void killedBetweenEvents();

private:
    void configure(const QString& recordFolder, const QString& backupFolder);
    void click(const QString& name);
    void start(int seat, const QString& name, int questions);
    void chooseLevel(int seat, int level);
    void typeAnswer(int seat, bool right);
    void answer(int seat, bool right);
    SeatView view(int seat) const;
    QString diskPath(const QString& recordPath) const;
    // Seats are numbered from 1 here, while control indices start at 0. Seat 1's check button is
    // Command5(0).
    Seat& seat(int s) { return form->drill().State().seat(s); }
    const Seat& seat(int s) const { return form->drill().State().seat(s); }

};

void TestFaults::init()
{
    StartAfresh();
}

void TestFaults::cleanup()
{
    TearDown();
}

// Writes RECDRV.DAT; "<temp>/" stands for the temporary folder, so that a
// folder can be given as a plain native path.
void TestFaults::configure(const QString& recordFolder, const QString& backupFolder)
{
    QStringList lines;
    // The loop takes each line by value because replace changes it in place. An empty folder
    // string has no prefix to replace and stays empty, which is how fullDiskTearsNoLine leaves out
    // the backup.
    for (QString line : {recordFolder, backupFolder})
        lines << line.replace(TempMark, QDir::toNativeSeparators(dir->path() + QLatin1Char('/')));
    // The file lands in the program folder. Every test that calls configure before the window runs
    // also calls Reload afterwards.
    testing::WriteRecDrv(dir->filePath(QStringLiteral("program")), lines);
}

void TestFaults::click(const QString& name)
{
    testing::ClickControl(*form, name);
}

void TestFaults::start(int s, const QString& name, int questions)
{
    testing::StartSeat(*form, s, name, questions);
}

void TestFaults::chooseLevel(int s, int level)
{
    testing::ChooseLevel(*form, s, level);
}

void TestFaults::typeAnswer(int s, bool right)
{
    testing::TypeAnswer(*form, s, right);
}

void TestFaults::answer(int s, bool right)
{
    typeAnswer(s, right);
    // Typing touches only the boxes. The line is written, if at all, by the check button click
    // that follows.
    click(ControlName("Command5", s - 1));
}

SeatView TestFaults::view(int s) const
{
    // The try count and mark come from the current question's slots, the boxes are the Text1 and
    // Text3 controls at index s-1, and menuShown is whether the seat's Picture5 level menu is
    // visible.
    const Seat& st = seat(s);
    const int q = st.QuestionNumber();
    const int index = s - 1;
    return {q,
            st.SeatWork.Get(TryCountSlot(q)),
            st.SeatWork.Get(MarkSlot(q)),
            st.MissedCount,
            st.LastQuotientText,
            st.LastRemainderText,
            form->Text(ControlName("Text1", index)),
            form->Text(ControlName("Text3", index)),
            st.ActiveBox,
            form->IsVisible(ControlName("Picture5", index))};
}

QString TestFaults::diskPath(const QString& recordPath) const
{
    return MapRecordPath(recordPath, dir->filePath(QStringLiteral("drives"))).value_or(QString());
}

void TestFaults::recordFolderGoneMidLesson_data()
{
    QTest::addColumn<QString>("recordFolder");   // as RECDRV.DAT names it
    QTest::addColumn<QString>("onDisk");         // below the temporary folder
    QTest::addColumn<Outage>("outage");
    QTest::newRow("native folder renamed away") << "<temp>/rec/" << "rec" << Outage::Renamed;
    QTest::newRow("native folder removed, then put back") << "<temp>/rec/" << "rec" << Outage::Removed;
    QTest::newRow("folder on a drive renamed away") << "E:\\KIROKU\\" << "drives/E/KIROKU" << Outage::Renamed;
}

void TestFaults::recordFolderGoneMidLesson()
{
    QFETCH(QString, recordFolder);
    QFETCH(QString, onDisk);
    QFETCH(Outage, outage);
    const QString folder = dir->filePath(onDisk);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("bak"))));
    configure(recordFolder, QStringLiteral("<temp>/bak/"));
    Reload();

    // Seat 1 writes a header, a level-start line and two check lines: the 4 lines checked below.
    // Its wrong answer leaves question 2 open with one wrong try.
    start(1, Taro, 10);
    chooseLevel(1, 3);
    answer(1, true);
    answer(1, false);
    start(2, Hanako, 5);   // seat 2 waits at its level menu
    QVERIFY(dialogs.Messages.isEmpty());
    const QString primary = diskPath(seat(1).RecordFile);
    const QString backup = diskPath(seat(1).BackupFile);
    const QByteArray primaryBefore = testing::ReadFileBytes(primary);
    const QByteArray backupBefore = testing::ReadFileBytes(backup);
    QCOMPARE(ReadRecord(primary).lines.size(), 4);
    // A snapshot of the whole temporary tree, to prove later that nothing anywhere changed during
    // the outage.
    const std::map<QString, QByteArray> treeBefore = FilesBelow(dir->path());

    FolderOutage gone(folder, outage);
    QVERIFY(gone.Begin());
    // The answer is typed once the folder is gone. The check click must record nothing, leave the
    // seat exactly as it was, and neither beep nor show a message.
    typeAnswer(1, true);
    const SeatView seatBefore = view(1);
    const int beeps = dialogs.Beeps;
    click(QStringLiteral("Command5(0)"));
    QCOMPARE(view(1).describe(), seatBefore.describe());
    QCOMPARE(dialogs.Beeps, beeps);
    QVERIFY(dialogs.Messages.isEmpty());

    click(QStringLiteral("Command18(0)"));   // the menu gives up silently
    QVERIFY(!form->IsVisible(QStringLiteral("Picture5(0)")));
    QVERIFY(dialogs.Messages.isEmpty());

    // Unlike a check or the menu, a level start and a Start each show the floppy message once and
    // stay on their own screen.
    chooseLevel(2, 1);
    QCOMPARE(dialogs.Messages, QStringList{FloppyMessage});
    QVERIFY(form->IsVisible(QStringLiteral("Picture5(1)")));
    start(3, Jiro, 5);
    QCOMPARE(dialogs.Messages, (QStringList{FloppyMessage, FloppyMessage}));
    QVERIFY(form->IsVisible(QStringLiteral("Picture8(2)")));

    // The viewer cannot list the folder: it stays shut, without a word.
    bool viewerShown = false;
    // Queued before the click. If the viewer opens a modal dialog, its event loop fires the timer,
    // which notes the dialog and hides it so the test cannot hang. If nothing modal opens, the
    // timer fires in processEvents below and finds nothing.
    QTimer::singleShot(0, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            viewerShown = true;
            modal->hide();
        }
    });
    click(QStringLiteral("Command20"));
    QCoreApplication::processEvents();
    QVERIFY(!viewerShown);
    // Every failed attempt must have closed the files it opened.
    QVERIFY(files->OpenHandles().isEmpty());

    // Nothing was written anywhere meanwhile, and the folder was not made anew.
    QVERIFY(!QFileInfo::exists(folder));
    // Expected: the earlier tree minus whatever lay under the vanished folder. Actual: the tree
    // now, minus the ".aside" copy the Renamed rows make. Equality means no file appeared,
    // vanished or changed elsewhere, the backup included.
    std::map<QString, QByteArray> treeDuring = FilesBelow(dir->path());
    std::map<QString, QByteArray> expectedDuring = treeBefore;
    std::erase_if(expectedDuring, [&](const auto& entry) {
        return QFileInfo(dir->filePath(entry.first)).absoluteFilePath().startsWith(folder + QLatin1Char('/'));
    });
    std::erase_if(treeDuring, [](const auto& entry) { return entry.first.contains(QStringLiteral(".aside/")); });
    QVERIFY(treeDuring == expectedDuring);

    QVERIFY(gone.End());
    // The boxes still hold the answer typed during the outage. It is recorded now, and because
    // question 2 already had a wrong try, its mark is MarkLaterTry and the seat moves on to
    // question 3.
    click(QStringLiteral("Command5(0)"));    // the same boxes, now recorded
    QCOMPARE(seat(1).SeatWork.Get(MarkSlot(2)), float(MarkLaterTry));
    QCOMPARE(seat(1).QuestionNumber(), 3);
    click(QStringLiteral("Command18(0)"));
    QVERIFY(form->IsVisible(QStringLiteral("Picture5(0)")));
    chooseLevel(2, 1);
    QVERIFY(!form->IsVisible(QStringLiteral("Picture5(1)")));
    start(3, Jiro, 5);
    QVERIFY(!form->IsVisible(QStringLiteral("Picture8(2)")));
    // The two messages from the outage are all there are. None of the clicks after End add
    // another.
    QCOMPARE(dialogs.Messages.size(), 2);

    const QByteArray primaryAfter = testing::ReadFileBytes(primary);
    // The bytes that were already there must be unchanged, with new lines only appended after
    // them.
    QVERIFY(primaryAfter.startsWith(primaryBefore));
    QVERIFY(testing::ReadFileBytes(backup).startsWith(backupBefore));
    const RecordText record = ReadRecord(primary);
    QCOMPARE(FirstBrokenLine(record), QString());
    // The four earlier lines plus the check line and the menu-return line. Seat 2 has its header
    // and level start, and seat 3 only its header.
    QCOMPARE(record.lines.size(), 4 + 2);
    QVERIFY(record.lines[4].contains(QStringLiteral("',○,")));
    QVERIFY(record.lines[5].startsWith(QStringLiteral("レベル01,'メニューへもどる'")));
    QCOMPARE(ReadRecord(backup).lines, record.lines);
    QCOMPARE(ReadRecord(diskPath(seat(2).RecordFile)).lines.size(), 2);
    QCOMPARE(ReadRecord(diskPath(seat(3).RecordFile)).lines.size(), 1);
}

void TestFaults::backupFolderGoneAlone_data()
{
    QTest::addColumn<QString>("backupFolder");
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<Outage>("outage");
    QTest::newRow("native backup renamed away") << "<temp>/bak/" << "bak" << Outage::Renamed;
    QTest::newRow("native backup removed, a fresh one put in") << "<temp>/bak/" << "bak" << Outage::Replaced;
    QTest::newRow("backup on a drive renamed away") << "B:\\BAK\\" << "drives/B/BAK" << Outage::Renamed;
}

void TestFaults::backupFolderGoneAlone()
{
    QFETCH(QString, backupFolder);
    QFETCH(QString, onDisk);
    QFETCH(Outage, outage);
    const QString folder = dir->filePath(onDisk);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("rec"))));
    configure(QStringLiteral("<temp>/rec/"), backupFolder);
    Reload();

    // A header, a level-start line and one right answer give the 3 backup lines. The right answer
    // moves seat 1 on to question 2.
    start(1, Taro, 10);
    chooseLevel(1, 5);
    answer(1, true);
    const QString primary = diskPath(seat(1).RecordFile);
    const QString backup = diskPath(seat(1).BackupFile);
    const QStringList backupBefore = ReadRecord(backup).lines;
    QCOMPARE(backupBefore.size(), 3);

    FolderOutage gone(folder, outage);
    QVERIFY(gone.Begin());
    // Trace: right moves to question 3. A wrong answer makes 1 try. Right moves to 4. Three wrong
    // answers reach 3 tries and move to 5 with tries reset to 0. Right moves to 6. Seven checks,
    // seven record lines.
    const bool pattern[] = {true, false, true, false, false, false, true};
    int expectedQuestion = 2;
    int wrongTries = 0;
    for (const bool right : pattern) {
        answer(1, right);
        wrongTries = right ? 0 : wrongTries + 1;
        // The loop models the drill's rule: a right answer, or a third wrong try, moves on to the
        // next question.
        if (right || wrongTries == 3) {
            ++expectedQuestion;
            wrongTries = 0;
        }
        QCOMPARE(seat(1).QuestionNumber(), expectedQuestion);
        QCOMPARE(seat(1).SeatWork.Get(TryCountSlot(expectedQuestion)), float(wrongTries));
    }
    QVERIFY(dialogs.Messages.isEmpty());
    QVERIFY(files->OpenHandles().isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
    const RecordText during = ReadRecord(primary);
    QCOMPARE(FirstBrokenLine(during), QString());
    QCOMPARE(during.lines.size(), 3 + int(std::size(pattern)));
    // The backup is behind by every check of the outage, and the teacher is told.
    QCOMPARE(form->drill().BackupLinesMissed(), int(std::size(pattern)));

    QVERIFY(gone.End());
    answer(1, true);
    // The count does not drop after the folder returns, because the missed lines are never written
    // back.
    QCOMPARE(form->drill().BackupLinesMissed(), int(std::size(pattern)));
    const RecordText record = ReadRecord(primary);
    QCOMPARE(FirstBrokenLine(record), QString());
    QCOMPARE(record.lines.size(), during.lines.size() + 1);
    // A renamed folder returns with its 3 old lines, and only the new check is appended; the seven
    // missed lines stay missing. A fresh folder holds just the new line.
    const QStringList resumed = outage == Outage::Renamed ? backupBefore + QStringList{record.lines.last()}
                                                          : QStringList{record.lines.last()};
    QCOMPARE(ReadRecord(backup).lines, resumed);
    QVERIFY(!ReadRecord(backup).torn);
}

void TestFaults::fullDiskTearsNoLine_data()
{
    QTest::addColumn<bool>("withBackup");
    QTest::newRow("record folder only") << false;
    QTest::newRow("record and backup folder") << true;
}

void TestFaults::fullDiskTearsNoLine()
{
    QFETCH(bool, withBackup);
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("rec"))));
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("bak"))));
    // Both folders exist in both rows, but an empty backup entry leaves the backup out of the
    // configuration.
    configure(QStringLiteral("<temp>/rec/"), withBackup ? QStringLiteral("<temp>/bak/") : QString());
    Reload();
    start(1, Taro, 10);
    // The header and level-start lines are on disk at this point: the 2 in the later count.
    chooseLevel(1, 1);
    const QString primary = diskPath(seat(1).RecordFile);

    // Room for a few answer lines, far fewer than the set has questions.
    constexpr rlim_t Room = 150;
    constexpr int MaxChecks = 10;
    // The limit applies to every file this process writes, not only the record. It leaves 150
    // bytes beyond the record file's current size.
    const rlim_t limit = rlim_t(QFileInfo(primary).size()) + Room;
    bool limited = false;
    bool full = false;
    QString seatBeforeFull;
    QString seatWhenFull;
    bool menuStayedShut = false;
    int recorded = 0;
    {
        const FileSizeLimit guard(limit);
        limited = guard.Active();
        // Stops on the first check that leaves the question number unchanged, after MaxChecks, or
        // at once if the limit never took hold. seatBeforeFull and seatWhenFull are overwritten on
        // every pass, so afterwards they describe the check that failed.
        for (int i = 0; limited && i < MaxChecks && !full; ++i) {
            typeAnswer(1, true);
            const SeatView before = view(1);
            click(QStringLiteral("Command5(0)"));
            full = view(1).question == before.question;
            seatBeforeFull = before.describe();
            seatWhenFull = view(1).describe();
            recorded += full ? 0 : 1;
        }
        // Still under the limit, the menu return cannot write its line either, so the level menu
        // must stay hidden.
        click(QStringLiteral("Command18(0)"));
        menuStayedShut = !form->IsVisible(QStringLiteral("Picture5(0)"));
    }
    QVERIFY(limited);
    QVERIFY2(full, "the file never filled up");
    QVERIFY(recorded > 0);
    QCOMPARE(seatWhenFull, seatBeforeFull);
    QVERIFY(menuStayedShut);
    QVERIFY(dialogs.Messages.isEmpty());
    QVERIFY(files->OpenHandles().isEmpty());
    // The file never passed the limit, and its line count is exactly the recorded checks plus 2.
    // So the check that failed left no partial bytes behind.
    QVERIFY(rlim_t(QFileInfo(primary).size()) <= limit);
    const RecordText whenFull = ReadRecord(primary);
    QCOMPARE(FirstBrokenLine(whenFull), QString());
    QCOMPARE(whenFull.lines.size(), 2 + recorded);

    // Room again: the answer still in the boxes is recorded, then the rest.
    click(QStringLiteral("Command5(0)"));
    answer(1, true);
    const RecordText record = ReadRecord(primary);
    QCOMPARE(FirstBrokenLine(record), QString());
    QCOMPARE(record.lines.size(), whenFull.lines.size() + 2);
    QCOMPARE(record.lines.mid(0, whenFull.lines.size()), whenFull.lines);
    if (withBackup)
        QCOMPARE(ReadRecord(diskPath(seat(1).BackupFile)).lines, record.lines);
}

void TestFaults::keptLockHoldsNoClickLong_data()
{
    QTest::addColumn<Event>("event");
    QTest::addColumn<Copy>("kept");
    // Only Start and level start tell the teacher with a message. Only a check whose backup file
    // is locked goes on regardless.
    QTest::addColumn<bool>("message");   // the floppy message
    QTest::addColumn<bool>("stops");     // the event does not go on
    QTest::newRow("Start, record file") << Event::Start << Copy::Record << true << true;
    QTest::newRow("Start, backup file") << Event::Start << Copy::Backup << true << true;
    QTest::newRow("level start, record file") << Event::LevelStart << Copy::Record << true << true;
    QTest::newRow("level start, backup file") << Event::LevelStart << Copy::Backup << true << true;
    QTest::newRow("menu, record file") << Event::Menu << Copy::Record << false << true;
    QTest::newRow("check, record file: ten attempts") << Event::Check << Copy::Record << false << true;
    QTest::newRow("check, backup file: the check goes on") << Event::Check << Copy::Backup << false << false;
}

void TestFaults::keptLockHoldsNoClickLong()
{
    QFETCH(Event, event);
    QFETCH(Copy, kept);
    QFETCH(bool, message);
    QFETCH(bool, stops);
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("rec"))));
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("bak"))));
    configure(QStringLiteral("<temp>/rec/"), QStringLiteral("<temp>/bak/"));
    Reload();
    // The Start row makes both files beforehand. The other rows read the files their own Start and
    // level start write; the kill test also finds Taro's record under this fixed name.
    const QString record = dir->filePath(QStringLiteral("rec/") + Taro + QStringLiteral("_0314_1025.REC"));
    const QString backup = dir->filePath(QStringLiteral("bak/") + Taro + QStringLiteral(".dat"));
    if (event == Event::Start) {
        // Where this Start writes: a record file of the same minute, and
        // the backup of an earlier Start.
        testing::WriteFileBytes(record, {});
        // The backup holds a header line from an earlier Start, so the test can see what a new
        // Start does to an existing backup.
        testing::WriteFileBytes(backup, testing::Cp932Lines({QStringLiteral("ポルテナ 'たろう'")}));
    } else {
        // Every event but Start needs a started seat, and every event but level start also needs a
        // chosen level. Level start then chooses level 1 from the level menu.
        start(1, Taro, 5);
        if (event != Event::LevelStart)
            chooseLevel(1, 1);
    }
    const QString keptFile = kept == Copy::Record ? record : backup;
    // This lambda hides the member click, so the member is reached through this inside it.
    const auto click = [&] {
        switch (event) {
        case Event::Start:
            this->click(QStringLiteral("Command19(0)"));
            break;
        case Event::LevelStart:
            chooseLevel(1, 1);
            break;
        case Event::Menu:
            this->click(QStringLiteral("Command18(0)"));
            break;
        case Event::Check:
            this->click(QStringLiteral("Command5(0)"));
            break;
        }
    };
    // What going on looks like for each event: Start hides the Picture8 start form, a level start
    // hides the level menu, the menu shows it, and a check moves on to question 2.
    const auto wentOn = [&] {
        switch (event) {
        case Event::Start:
            return !form->IsVisible(QStringLiteral("Picture8(0)"));
        case Event::LevelStart:
            return !form->IsVisible(QStringLiteral("Picture5(0)"));
        case Event::Menu:
            return form->IsVisible(QStringLiteral("Picture5(0)"));
        case Event::Check:
            return seat(1).QuestionNumber() == 2;
        }
        return false;
    };
    // A Start takes the pupil name from Text2(0), so it is filled in before the lock is taken.
    if (event == Event::Start)
        form->SetText(QStringLiteral("Text2(0)"), Taro);
    if (event == Event::Check)
        typeAnswer(1, true);
    const QByteArray recordBefore = testing::ReadFileBytes(record);
    const QByteArray backupBefore = testing::ReadFileBytes(backup);
    const SeatView seatBefore = view(1);

    // KeptLock holds a lock on the file as another program would. The test fails if the lock
    // cannot be taken.
    testing::KeptLock lock(keptFile);
    QVERIFY(lock.Taken());
    QElapsedTimer waited;
    waited.start();
    click();
    const qint64 milliseconds = waited.elapsed();
    // About the one second of waiting; far less than the 20 s of the lock.
    constexpr auto Slack = std::chrono::milliseconds(1000);
    // The click must give up within the drill's lock wait budget plus one second of slack.
    QVERIFY2(milliseconds < (Files::LockWaitBudget + Slack).count(), qPrintable(QString::number(milliseconds)));
    QCOMPARE(dialogs.Messages, message ? QStringList{FloppyMessage} : QStringList{});
    if (message)
        QVERIFY2(dialogs.Contexts.first().detail.contains(QStringLiteral("ロック")),
                 qPrintable(dialogs.Contexts.first().detail));
    QCOMPARE(wentOn(), !stops);
    // The locked file must be byte for byte as before the click.
    QCOMPARE(testing::ReadFileBytes(keptFile), kept == Copy::Record ? recordBefore : backupBefore);
    if (stops) {
        QCOMPARE(view(1).describe(), seatBefore.describe());
        // When the record file is locked, nothing reaches the backup either.
        if (kept == Copy::Record)
            QCOMPARE(testing::ReadFileBytes(backup), backupBefore);
    }
    QVERIFY(files->OpenHandles().isEmpty());

    // The lock let go, the same click (or the next answer) lands its line
    // once in the file that was kept.
    lock.Release();
    const QStringList keptLines = ReadRecord(keptFile).lines;
    // A check that went on despite the locked backup has already used its answer, so a new one is
    // typed first.
    if (event == Event::Check && !stops)
        typeAnswer(1, true);
    click();
    // After the second click a check may be at question 3 rather than 2, so wentOn is not required
    // for it.
    QVERIFY(wentOn() || event == Event::Check);
    const RecordText after = ReadRecord(keptFile);
    QCOMPARE(FirstBrokenLine(after), QString());
    // Afterwards a Start leaves the backup with only its new header line. Every other case appends
    // one line to what the kept file held once the lock was released.
    const QStringList keptAgain = event == Event::Start && kept == Copy::Backup ? QStringList{} : keptLines;
    QCOMPARE(after.lines.size(), keptAgain.size() + 1);
    QCOMPARE(after.lines.mid(0, keptAgain.size()), keptAgain);
}

void TestFaults::killedBetweenEvents_data()
{
    QTest::addColumn<int>("reportsBeforeKill");
    for (const int reports : {1, 2, 3, 5, 8, 13, 21, 34})
        QTest::addRow("after %d events", reports) << reports;
}

namespace {

// Runs in the forked child: a lesson of one seat on the drill's handlers
// over the real disk, without any widget, reporting every finished event.
[[noreturn]] void RunLessonAndReport(int reportFd, const QString& programFolder, const QString& drivesRoot)
{
    // Runs in the forked child with the real disk and fake clock, random source, dialogs and
    // controls. After every finished event it writes the running total of lines to the pipe. It
    // ends with _exit, so the child never returns into the test framework or runs the parent's
    // cleanup.
    DiskFiles disk(programFolder, drivesRoot);
    testing::FakeClock clock;
    testing::FakeRandom random;
    testing::FakeDialogs dialogs;
    testing::FakeControls controls;
    Board board;
    Drill drill(Platform{clock, random, disk, dialogs}, board, controls);
    drill.Load();
    Seat& seat = drill.State().seat(1);
    int lines = 0;
    const auto report = [&](int written) {
        lines += written;
        // A short or failed write ends the child with failure, which the parent sees as reports
        // stopping.
        if (::write(reportFd, &lines, sizeof lines) != ssize_t(sizeof lines))
            ::_exit(EXIT_FAILURE);
    };

    controls[QStringLiteral("Text2(0)")].text = Taro;
    controls[QStringLiteral("Option1(0)")].value = true;
    drill.Command19_Click(0);
    if (!dialogs.Messages.isEmpty())
        ::_exit(EXIT_FAILURE);
    // The Start writes one header line.
    report(1);
    int level = 0;
    for (int event = 0; event < ChildEventLimit; ++event) {
        const bool atMenu = controls.IsVisible(QStringLiteral("Picture5(0)"));
        if (atMenu) {
            // Starting from 0, the levels go 1, 2 and so on up to LevelCount, then back to 1.
            level = level % LevelCount + 1;
            drill.LevelButton_Click(level, 0);
            report(1);
        } else if (event % MenuEvery == MenuEvery - 1) {
            drill.Command18_Click(0);
            report(1);
        } else {
            const int q = seat.QuestionNumber();
            // Events 3, 7, 11 and so on are answered wrong by adding 1 to the stored quotient.
            // Events that take the menu or level branch answer nothing.
            const bool right = event % WrongEvery != WrongEvery - 1;
            const int quotient = int(seat.SeatWork.Get(QuotientSlot(q))) + (right ? 0 : 1);
            const int remainder = int(seat.SeatWork.Get(RemainderSlot(q)));
            controls.SetText(QStringLiteral("Text1(0)"), QString::number(quotient));
            // A zero remainder leaves the remainder box empty.
            controls.SetText(QStringLiteral("Text3(0)"), remainder ? QString::number(remainder) : QString());
            drill.Command5_Click(0);
            // A finished set adds its menu-return line.
            report(controls.IsVisible(QStringLiteral("Picture5(0)")) ? 2 : 1);
        }
        // Any dialog counts as a failure, because the lesson is expected to run without trouble.
        if (!dialogs.Messages.isEmpty())
            ::_exit(EXIT_FAILURE);
    }
    ::_exit(EXIT_SUCCESS);
}

// Reads one report; false at the end of the pipe or after the deadline.
bool ReadReport(int fd, int& lines, int waitMilliseconds)
{
    // Retries when a signal interrupts the wait. A timeout or poll error gives false. Once the
    // child is dead and the pipe is drained, poll reports the hang-up, read returns 0, and the
    // report counts as missing.
    pollfd ready{fd, POLLIN, 0};
    int got;
    do {
        got = ::poll(&ready, 1, waitMilliseconds);
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    return ::read(fd, &lines, sizeof lines) == ssize_t(sizeof lines);
}

} // namespace

void TestFaults::killedBetweenEvents()
{
    QFETCH(int, reportsBeforeKill);
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("rec"))));
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("bak"))));
    configure(QStringLiteral("<temp>/rec/"), QStringLiteral("<temp>/bak/"));

    int pipeFds[2];
    // O_CLOEXEC keeps the pipe from leaking into any program started later. Each side closes the
    // end it does not use, so the parent sees the end of the pipe once the child dies.
    QCOMPARE(::pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // RunLessonAndReport never returns, so the child never runs the parent's half of the test.
    if (child == 0) {
        ::close(pipeFds[0]);
        RunLessonAndReport(pipeFds[1], dir->filePath(QStringLiteral("program")),
                           dir->filePath(QStringLiteral("drives")));
    }
    ::close(pipeFds[1]);

    int reported = 0;
    int lines = 0;
    // Reads until enough reports have arrived or one fails, then kills the child at whatever point
    // it has reached.
    while (reported < reportsBeforeKill && ReadReport(pipeFds[0], lines, ChildWaitMilliseconds))
        ++reported;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Events the child finished between the last report read and the kill.
    while (ReadReport(pipeFds[0], lines, 0))
        ++reported;
    ::close(pipeFds[0]);
    QVERIFY2(reported >= reportsBeforeKill, "the child lesson stopped early");
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const QString name = Taro + QStringLiteral("_0314_1025.REC");
    const RecordText primary = ReadRecord(dir->filePath(QStringLiteral("rec/") + name));
    const RecordText backup = ReadRecord(dir->filePath(QStringLiteral("bak/") + Taro + QStringLiteral(".dat")));
    QCOMPARE(FirstBrokenLine(primary), QString());
    QCOMPARE(FirstBrokenLine(backup), QString());
    // lines is the last reported total. A file may hold more lines, written by an event that
    // finished but had not been reported yet.
    QVERIFY2(primary.lines.size() >= lines, qPrintable(QString::number(primary.lines.size())));
    QVERIFY2(backup.lines.size() >= lines, qPrintable(QString::number(backup.lines.size())));
    // The primary is written first, so the backup may lack the last line only.
    QVERIFY(backup.lines.size() == primary.lines.size() || backup.lines.size() + 1 == primary.lines.size());
    QCOMPARE(backup.lines, primary.lines.mid(0, backup.lines.size()));
    // The first line is the header written by the Start for Taro.
    QCOMPARE(primary.lines.first(), QStringLiteral("ポルテナ 'たろう'"));
}

// Makes the application object the widgets need, then runs every test slot once for each of its
// data rows.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
