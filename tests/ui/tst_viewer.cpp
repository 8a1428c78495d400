// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/viewer_logic.h"
#include "support/fake_platform.h"
#include "support/files_on_disk.h"
#include "support/viewer_shown.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "ui/form2.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

using namespace portena;
using testing::FailingFiles;
using testing::Must;
using testing::FakeDialogs;

namespace {

// Every line with CR LF, as the record writers leave it.
QByteArray RecordBytes(const QStringList& lines)
{
    // Each line is encoded in CP932 and followed by CR LF, the last line included. For example,
    // {"a", "b"} gives "a\r\nb\r\n".
    QByteArray bytes;
    for (const QString& line : lines) {
        QByteArray encoded;
        EncodeCp932(line, encoded);
        bytes += encoded + "\r\n";
    }
    return bytes;
}

// Bounds each wait. OpenAndDo also hides the viewer after this time, so a stalled action cannot
// leave the modal loop running forever.
constexpr int WatchdogMilliseconds = 10000;

// How a listed file is made unreadable: deleted after listing, or its read made to fail.
enum class Trouble { Removed, ReadFails };
// Ways to cut short a read that is still running: picking another file, the back button, or the
// close box.
enum class Interruption { PickAnother, Back, CloseBox };

// What the reader puts after every line in the text it returns, whatever ending the file had.
const QString LineEnd = QStringLiteral("\r\n");
// As Text1 gives its text back.
const QString Newline = QStringLiteral("\n");
// The notice the reader appends on a line of its own when it stops at a bound.
const QString NoticeLine = NotShownNotice + LineEnd;

// Lines as the drill writes them, to about the given size: many chunks' worth.
constexpr qsizetype BigRecordBytes = 1024 * 1024;
// A line shaped like a drill answer. In CP932, ÷ and ○ take two bytes each, so it encodes to 29
// bytes, or 31 with CR LF.
const QString BigRecordLine = QStringLiteral("'738 ÷ 6 = ','123',○,35,12'");

// Reserves the whole size first, so a megabyte of repetitions does not reallocate along the way.
QString Repeated(const QString& piece, qsizetype times)
{
    QString text;
    text.reserve(piece.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        text += piece;
    return text;
}

QByteArray Repeated(const QByteArray& piece, qsizetype times)
{
    QByteArray bytes;
    bytes.reserve(piece.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        bytes += piece;
    return bytes;
}

// Rounds down, so big.REC stays within BigRecordBytes. With 31 bytes per line, 1048576 / 31 gives
// 33825 lines, or 1048575 bytes.
qsizetype BigRecordLines()
{
    return BigRecordBytes / RecordBytes({BigRecordLine}).size();
}

// The last part of a chunk may hold one character past the bound (never
// half of one), and its line end follows it.
const qsizetype ChunkSlack = 1 + LineEnd.size();
// Turns of the event loop in which a read that should have stopped would
// show itself.
constexpr int SettlingTurns = 50;

} // namespace

class TestViewer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsEveryLineWithLineEnd_data();
    void readsEveryLineWithLineEnd();
    void readFailureReports();
    void readerStopsAtItsBounds_data();
    void readerStopsAtItsBounds();
    void readerHandsOutBoundedChunks();

    void showsPickedFileAndReplacesIt();
    void reopeningShowsEmptyText();
    void listsRecordFilesOnly_data();
    void listsRecordFilesOnly();
    void recordDriveIsTheFolderListedAndRead_data();
    void recordDriveIsTheFolderListedAndRead();
    void showsBadBytesAsReplacementCharacters();
    void twoNamesThatReadTheSameOpenEachItsOwnFile();
    void unlistableFolderShowsNothing();
    void windowAnswersWhileTheFolderIsListed_data();
    void windowAnswersWhileTheFolderIsListed();
    void unreadableFileEmptiesTextWithMessage_data();
    void unreadableFileEmptiesTextWithMessage();
    void loadPlacesWindowAndControls();
    void backHidesWhileCloseBoxDestroys();
    void mainWindowTakesNoClicksWhileOpen();
    void answersTheKeyboard_data();
    void answersTheKeyboard();
    void showsBeginningAtOnceAndTheRestBetweenEvents();
    void interruptedReadLeavesNothingBehind_data();
    void interruptedReadLeavesNothingBehind();
    void readFailingAfterAWaitEmptiesTextWithMessage();
    void longLineShownWholeInShortParagraphs();
    void tellsHowFarTheBackupIsBehind();

private:
    // Ends in a separator, the same form as record drives such as "A:\\".
    QString Folder() const { return dir_->path() + QLatin1Char('/'); }
    void WriteFile(const QString& name, const QByteArray& bytes);
    // Runs the action inside the viewer's modal loop, then leaves with
    // "もどる" unless the action dismissed the window itself.
    bool OpenAndDo(const QString& recordDrive, const std::function<void(Form2&)>& action);
    // Picks the file and waits until its text, or the first chunk of it,
    // is shown.
    static void Pick(Form2& form, const QString& name);
    // The file of the folder read as the viewer reads it.
    FileResult<QString> ReadText(const QString& name) const;
    static QString Shown(Form2& form);
    // Every file of the record folder with its bytes.
    std::map<QString, QByteArray> Snapshot() const;
    // Writes big.REC and returns the text that Text1 is to show of it.
    QString WriteBigRecord();
    void WaitUntilRead();

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DiskFiles> disk_;
    std::unique_ptr<FailingFiles> files_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<RecordViewer> viewer_;
};

void TestViewer::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    disk_ = std::make_unique<DiskFiles>(dir_->path(), dir_->filePath(QStringLiteral("drives")));
    files_ = std::make_unique<FailingFiles>(*disk_);
    dialogs_ = std::make_unique<FakeDialogs>();
    viewer_ = std::make_unique<RecordViewer>(*files_, *dialogs_);
}

// The viewer goes first because it holds references to files_ and dialogs_. files_ goes before the
// disk_ it wraps, and the temporary folder last, once nothing refers to it.
void TestViewer::cleanup()
{
    viewer_.reset();
    files_.reset();
    disk_.reset();
    dialogs_.reset();
    dir_.reset();
}

// Creates the parent folders too, so names such as "drives/A/a.REC" can be written.
void TestViewer::WriteFile(const QString& name, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(dir_->filePath(name)).absolutePath()));
    QFile file(dir_->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The handler is registered before Open because Open runs the modal loop and returns only after
// the window goes away; the action runs inside that loop.
bool TestViewer::OpenAndDo(const QString& recordDrive, const std::function<void(Form2&)>& action)
{
    const testing::WhenViewerShown shown([&](Form2& form) {
        // The action may destroy the form with its close box. The QPointer is then null, so
        // neither the watchdog nor the final click touches a deleted window.
        QPointer<Form2> guarded = &form;
        // A failed check returns early; the window must still go away.
        QTimer::singleShot(WatchdogMilliseconds, guarded, &QWidget::hide);
        action(form);
        // Presses もどる only while the form is still visible, so an action that already hid or
        // closed it is left alone.
        if (guarded && guarded->isVisible())
            QTest::mouseClick(guarded->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    });
    const bool opened = viewer_->Open(recordDrive);
    if (opened && !shown.Ran())
        qWarning("the viewer was opened but the action never ran");
    // True only if the viewer opened and the action ran. Opening without ever showing the window
    // is also reported as a warning.
    return opened && shown.Ran();
}

// Only the files directly in the folder, read as bytes. A file that cannot be read is stored as a
// marker, so comparisons still notice the change.
std::map<QString, QByteArray> TestViewer::Snapshot() const
{
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(Folder()).entryList(QDir::Files)) {
        files[name] = testing::ReadFileBytes(dir_->filePath(name), QByteArrayLiteral("<unreadable>"));
    }
    return files;
}

void TestViewer::Pick(Form2& form, const QString& name)
{
    testing::PickName(form, name);
    // Text1 shows ListingText while a read is pending; Pick returns once that text has been
    // replaced.
    QTRY_VERIFY_WITH_TIMEOUT(Shown(form) != ListingText, WatchdogMilliseconds);
}

FileResult<QString> TestViewer::ReadText(const QString& name) const
{
    // Maps the folder as a working-folder path, the way the viewer does, and reads the entry whose
    // raw name is the UTF-8 bytes of name.
    const portena::Folder folder = Must(files_->MapFolder(Folder(), PathBase::WorkingFolder));
    return RecordReader::Read(*files_, folder, FolderEntry{name.toUtf8(), name});
}

QString TestViewer::Shown(Form2& form)
{
    // Returns the text with "\n" between lines, unlike the CR LF that ReadText gives.
    return form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText();
}

QString TestViewer::WriteBigRecord()
{
    const qsizetype lines = BigRecordLines();
    WriteFile(QStringLiteral("big.REC"), Repeated(RecordBytes({BigRecordLine}), lines));
    // The expected text uses the same line count as the file, with "\n" as Text1 shows it. With 28
    // characters per line that is 947100 characters.
    return Repeated(BigRecordLine + Newline, lines);
}

void TestViewer::WaitUntilRead()
{
    // Polls until the viewer reports that no read is running.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer_->Reading(), WatchdogMilliseconds);
}

void TestViewer::readsEveryLineWithLineEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("record lines") << RecordBytes({QStringLiteral("ポルテナ 'たろう'"),
                                                  QStringLiteral("レベル03,'スタート','10:25:33'"),
                                                  QStringLiteral("'86 ÷ 3 = ','28･･･2',○,61,20'")})
                                  << QStringLiteral("ポルテナ 'たろう'\r\nレベル03,'スタート','10:25:33'\r\n"
                                                    "'86 ÷ 3 = ','28･･･2',○,61,20'\r\n");
    QTest::newRow("empty file") << QByteArray() << QString();
    // A missing line end is added after the last line, so "a\r\nb" reads as "a\r\nb\r\n". Empty
    // lines are kept as they are.
    QTest::newRow("last line without its end") << QByteArray("a\r\nb") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nx\r\n") << QStringLiteral("\r\n\r\nx\r\n");
    QTest::newRow("one long line") << QByteArray(100000, 'x') + "\r\n"
                                   << QString(100000, QLatin1Char('x')) + QStringLiteral("\r\n");
}

void TestViewer::readsEveryLineWithLineEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    WriteFile(QStringLiteral("a.REC"), bytes);
    QCOMPARE(ReadText(QStringLiteral("a.REC")), text);
    // After any read the reader must have closed its file handle.
    QVERIFY(files_->OpenHandles().isEmpty());
}

void TestViewer::readFailureReports()
{
    WriteFile(QStringLiteral("a.REC"), RecordBytes({QStringLiteral("one"), QStringLiteral("two")}));
    // The read is made to fail. Both the failed read and the missing file must give a failed
    // result, and neither may leave a handle open.
    files_->FailOn(FailingFiles::Op::ReadEntry, 0, 1);
    QVERIFY(!ReadText(QStringLiteral("a.REC")));
    QVERIFY(!ReadText(QStringLiteral("missing.REC")));
    QVERIFY(files_->OpenHandles().isEmpty());
}

void TestViewer::readerStopsAtItsBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Rows on both sides of the reader's line and character bounds.
    const qsizetype lines = RecordReader::ShownLines;
    const qsizetype characters = RecordReader::ShownCharacters;
    QTest::newRow("lines up to the bound") << Repeated(QByteArray("x\r\n"), lines)
                                           << Repeated(QStringLiteral("x\r\n"), lines);
    // One line past ShownLines keeps exactly ShownLines lines, then adds the notice.
    QTest::newRow("lines past the bound") << Repeated(QByteArray("x\r\n"), lines + 1)
                                          << Repeated(QStringLiteral("x\r\n"), lines) + NoticeLine;
    QTest::newRow("only line ends") << Repeated(QByteArray("\r\n"), lines + 1)
                                    << Repeated(LineEnd, lines) + NoticeLine;
    // A lone CR counts as a line end, so ShownLines + 1 CRs read as ShownLines CR LF pairs plus
    // the notice.
    QTest::newRow("only CRs") << Repeated(QByteArray("\r"), lines + 1) << Repeated(LineEnd, lines) + NoticeLine;
    // characters - 2 x's plus their CR LF fill ShownCharacters exactly, so no notice is added.
    QTest::newRow("characters up to the bound") << QByteArray(characters - LineEnd.size(), 'x') + "\r\n"
                                                << QString(characters - LineEnd.size(), QLatin1Char('x')) + LineEnd;
    // A line of characters + 1 x's is cut at characters. Its line end and the notice follow it.
    QTest::newRow("one line past the bound, cut") << QByteArray(characters + 1, 'x') + "\r\n"
                                                  << QString(characters, QLatin1Char('x')) + LineEnd + NoticeLine;
    // Each two-byte pair counts as one character, so characters + 1 pairs are cut to characters
    // whole characters, never half of one.
    QTest::newRow("two-byte characters past the bound")
        << Repeated(QByteArray("\x82\xbd"), characters + 1)
        << Repeated(QStringLiteral("た"), characters) + LineEnd + NoticeLine;
}

void TestViewer::readerStopsAtItsBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    WriteFile(QStringLiteral("a.REC"), bytes);
    const QString read = Must(ReadText(QStringLiteral("a.REC")));
    // Lengths are compared first so that a mismatch is reported as numbers. The plain QVERIFY then
    // avoids printing megabytes of text.
    QCOMPARE(read.size(), text.size());
    QVERIFY(read == text);
    QVERIFY(files_->OpenHandles().isEmpty());
}

void TestViewer::readerHandsOutBoundedChunks()
{
    // Record lines, a line longer than a chunk, and a run of empty lines.
    const QByteArray bytes = Repeated(RecordBytes({BigRecordLine}), BigRecordLines() / 4)
        + QByteArray(3 * RecordReader::ChunkCharacters, 'y') + "\r\n"
        + Repeated(QByteArray("\r\n"), 3 * RecordReader::ChunkLines) + "end";
    WriteFile(QStringLiteral("a.REC"), bytes);
    const QString whole = Must(ReadText(QStringLiteral("a.REC")));

    QString joined;
    int chunks = 0;
    // Walks ChunkEnd from the start. Each call must move forward, which ends the loop, and the
    // chunks joined together must reproduce the whole text.
    for (qsizetype at = 0; at < whole.size();) {
        const qsizetype end = RecordReader::ChunkEnd(whole, at);
        QVERIFY(end > at);
        const QString chunk = whole.sliced(at, end - at);
        // A line end is never cut in two.
        QVERIFY(!chunk.endsWith(QLatin1Char('\r')));
        at = end;
        // ChunkSlack allows the one character past the bound plus its CR LF.
        QVERIFY2(chunk.size() <= RecordReader::ChunkCharacters + ChunkSlack, qPrintable(QString::number(chunk.size())));
        QVERIFY(chunk.count(LineEnd) <= RecordReader::ChunkLines);
        joined += chunk;
        ++chunks;
    }
    // More than two chunks, so the text crossed several chunk boundaries.
    QVERIFY(chunks > 2);
    QVERIFY(joined == whole);
    // The reader added the CR LF after the final "end".
    QVERIFY(whole.endsWith(QStringLiteral("end\r\n")));
    QVERIFY(files_->OpenHandles().isEmpty());
}

void TestViewer::showsPickedFileAndReplacesIt()
{
    WriteFile(QStringLiteral("たろう_0314_1025.REC"),
              RecordBytes({QStringLiteral("ポルテナ 'たろう'"), QStringLiteral("レベル01,'スタート','10:25:40'"),
                           QStringLiteral("'738 ÷ 6 = ','123',○,35,12'")}));
    WriteFile(QStringLiteral("はなこ_0314_1026.REC"), RecordBytes({QStringLiteral("ポルテナ 'はなこ'")}));
    // Compared before and after: viewing must not write, rename or delete anything in the folder.
    const std::map<QString, QByteArray> before = Snapshot();
    QString first;
    QString second;
    const bool opened = OpenAndDo(Folder(), [&](Form2& form) {
        Pick(form, QStringLiteral("たろう_0314_1025.REC"));
        first = Shown(form);
        Pick(form, QStringLiteral("はなこ_0314_1026.REC"));
        second = Shown(form);
    });
    QVERIFY(opened);
    // Text1 shows "\n" where the file had CR LF.
    QCOMPARE(first, QStringLiteral("ポルテナ 'たろう'\nレベル01,'スタート','10:25:40'\n'738 ÷ 6 = ','123',○,35,12'\n"));
    QCOMPARE(second, QStringLiteral("ポルテナ 'はなこ'\n"));
    QVERIFY(dialogs_->Messages.isEmpty());
    QVERIFY(files_->OpenHandles().isEmpty());
    QVERIFY(Snapshot() == before);
}

void TestViewer::reopeningShowsEmptyText()
{
    WriteFile(QStringLiteral("a.REC"), RecordBytes({QStringLiteral("line")}));
    // The first visit picks a file. The second open must show no text and no selected row.
    QVERIFY(OpenAndDo(Folder(), [](Form2& form) { Pick(form, QStringLiteral("a.REC")); }));
    QString atOpening = QStringLiteral("not looked at");
    int chosen = -1;
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        atOpening = Shown(form);
        chosen = int(form.findChild<QAbstractItemView*>(QStringLiteral("File1"))->selectionModel()->selectedRows().size());
    }));
    QCOMPARE(atOpening, QString());
    QCOMPARE(chosen, 0);
}

void TestViewer::listsRecordFilesOnly_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("listed");
    // Names end in .rec in any case and are listed sorted by name.
    QTest::newRow("any case of rec") << QStringList{QStringLiteral("b.rec"), QStringLiteral("たろう_0314_1025.REC"),
                                                    QStringLiteral("a.Rec")}
                                     << QStringList{QStringLiteral("a.Rec"), QStringLiteral("b.rec"),
                                                    QStringLiteral("たろう_0314_1025.REC")};
    // A .bak after .REC, a bare "REC" and other extensions are not listed.
    QTest::newRow("backups and others left out")
        << QStringList{QStringLiteral("たろう.dat"), QStringLiteral("notes.txt"), QStringLiteral("a.REC.bak"),
                       QStringLiteral("REC"), QStringLiteral("x.REC")}
        << QStringList{QStringLiteral("x.REC")};
    QTest::newRow("nothing to list") << QStringList{QStringLiteral("たろう.dat")} << QStringList{};
}

void TestViewer::listsRecordFilesOnly()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, listed);
    for (const QString& name : present)
        WriteFile(name, RecordBytes({name}));
    // A folder whose name ends in .REC must not be listed as a file.
    QVERIFY(QDir(Folder()).mkdir(QStringLiteral("folder.REC")));
    QStringList shown;
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) { shown = testing::ListedNames(form); }));
    QCOMPARE(shown, listed);
}

void TestViewer::recordDriveIsTheFolderListedAndRead_data()
{
    QTest::addColumn<QString>("recordDrive");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("above");
    // Drive letters map under drives/ in the temporary folder, with backslashes taken as folder
    // separators. "above" is the folder one level up.
    QTest::newRow("floppy drive") << QStringLiteral("A:\\") << QStringLiteral("drives/A") << QStringLiteral("drives");
    QTest::newRow("folder on a drive") << QStringLiteral("E:\\KIROKU\\") << QStringLiteral("drives/E/KIROKU")
                                       << QStringLiteral("drives/E");
    // A plain path, as RECDRV.DAT may hold, is used as it stands. An empty "above" means the
    // temporary folder itself.
    QTest::newRow("folder from RECDRV.DAT") << QStringLiteral("<temp>/kiroku/") << QStringLiteral("kiroku")
                                            << QString();
}

void TestViewer::recordDriveIsTheFolderListedAndRead()
{
    QFETCH(QString, recordDrive);
    QFETCH(QString, folder);
    QFETCH(QString, above);
    // dir_ is created in init(), which runs after the data function, so the temporary path can
    // only be filled in here.
    recordDrive.replace(QStringLiteral("<temp>/"), Folder());
    // The folder above holds a record of the same name that must not be read.
    WriteFile(above.isEmpty() ? QStringLiteral("a.REC") : above + QStringLiteral("/a.REC"),
              RecordBytes({QStringLiteral("above")}));
    WriteFile(folder + QStringLiteral("/a.REC"), RecordBytes({QStringLiteral("inside")}));
    WriteFile(folder + QStringLiteral("/b.REC"), RecordBytes({QStringLiteral("b")}));
    QStringList listed;
    QString shown;
    QVERIFY(OpenAndDo(recordDrive, [&](Form2& form) {
        listed = testing::ListedNames(form);
        Pick(form, QStringLiteral("a.REC"));
        shown = Shown(form);
    }));
    QCOMPARE(listed, (QStringList{QStringLiteral("a.REC"), QStringLiteral("b.REC")}));
    QCOMPARE(shown, QStringLiteral("inside\n"));
    QVERIFY(dialogs_->Messages.isEmpty());
}

void TestViewer::showsBadBytesAsReplacementCharacters()
{
    const QByteArray good = RecordBytes({QStringLiteral("ポルテナ 'たろう'")});
    // The literal is split after \xff because a hex escape would otherwise swallow the following
    // "cd" as further hex digits.
    WriteFile(QStringLiteral("a.REC"), good + QByteArray("ab\xff" "cd\r\n\xff\x82\xbd\r\n", 11) + good);
    QString shown;
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        Pick(form, QStringLiteral("a.REC"));
        shown = Shown(form);
    }));
    // Each byte that cannot be decoded shows as U+FFFD, and a valid two-byte pair right after one
    // still decodes.
    const QChar bad(0xFFFD);
    QCOMPARE(shown, QStringLiteral("ポルテナ 'たろう'\nab") + bad + QStringLiteral("cd\n") + bad
                 + QStringLiteral("た\nポルテナ 'たろう'\n"));
    QVERIFY(dialogs_->Messages.isEmpty());
}

void TestViewer::twoNamesThatReadTheSameOpenEachItsOwnFile()
{
    // One copied from an older machine with its name in CP932, one written
    // here in UTF-8: the list shows the same name twice.
    const QString name = QStringLiteral("たろう_0314_1025.REC");
    QByteArray cp932Name;
    QVERIFY(EncodeCp932(name, cp932Name));
    // The folder in the local 8-bit encoding joined to the raw CP932 name bytes, written with
    // POSIX calls so that no conversion touches the name.
    const QByteArray onDisk = QFile::encodeName(Folder()) + cp932Name;
    // Qt cannot remove a name that is not UTF-8 with the temporary folder.
    const auto removeOld = qScopeGuard([&onDisk] { ::unlink(onDisk.constData()); });
    {
        const QByteArray bytes = RecordBytes({QStringLiteral("older machine")});
        // O_EXCL fails if the name already exists, so nothing is ever written over.
        const int fd = ::open(onDisk.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), std::size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    WriteFile(name, RecordBytes({QStringLiteral("this machine")}));

    QStringList listed;
    QStringList shown;
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        listed = testing::ListedNames(form);
        // Rows are picked by index because the two names look the same.
        for (int row = 0; row < listed.size(); ++row) {
            testing::PickRow(form, row);
            WaitUntilRead();
            shown << Shown(form);
        }
    }));
    QCOMPARE(listed, (QStringList{name, name}));
    // Sorted, because the test does not fix the order of the two same-looking rows.
    shown.sort();
    QCOMPARE(shown, (QStringList{QStringLiteral("older machine\n"), QStringLiteral("this machine\n")}));
    QVERIFY(dialogs_->Messages.isEmpty());
}

void TestViewer::unlistableFolderShowsNothing()
{
    // A file left open on handle 1 by an earlier failure is closed too.
    WriteFile(QStringLiteral("a.REC"), RecordBytes({QStringLiteral("x")}));
    // Stands for a file left open on the primary handle. The failed Open must close it as well.
    files_->Open(Files::PrimaryHandle, Folder() + QStringLiteral("a.REC"), OpenMode::Input);
    bool shownMeanwhile = false;
    // If the viewer shows a window despite the failure, this hides it so the test can go on, and
    // records that it happened.
    QTimer::singleShot(0, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shownMeanwhile = true;
            modal->hide();
        }
    });

    // For a missing folder, Open returns false without showing anything or raising a message.
    QVERIFY(!viewer_->Open(Folder() + QStringLiteral("no-such-folder/")));
    QCoreApplication::processEvents();
    QVERIFY(!shownMeanwhile);
    QVERIFY(!viewer_->form() || !viewer_->form()->isVisible());
    QVERIFY(dialogs_->Messages.isEmpty());
    QVERIFY(files_->OpenHandles().isEmpty());

    // The folder comes back: the same viewer opens on it.
    QVERIFY(OpenAndDo(Folder(), [](Form2&) {}));
}

void TestViewer::windowAnswersWhileTheFolderIsListed_data()
{
    QTest::addColumn<bool>("listed");
    QTest::newRow("listed at last") << true;
    QTest::newRow("the listing fails at last") << false;
}

void TestViewer::windowAnswersWhileTheFolderIsListed()
{
    QFETCH(bool, listed);
    WriteFile(QStringLiteral("a.REC"), RecordBytes({QStringLiteral("x")}));
    // A share that takes its time to list the folder.
    files_->Stall(FailingFiles::Op::ListEntries);
    if (!listed)
        files_->FailOn(FailingFiles::Op::ListEntries, 0, 1);
    constexpr int StallMilliseconds = 300;
    int turns = 0;
    int turnsWhileStalled = 0;
    bool shownWhileStalled = false;
    QTimer events;
    // A zero-interval timer ticks once per event-loop turn. If Open blocked the thread while
    // listing, turns would stay at zero.
    QObject::connect(&events, &QTimer::timeout, this, [&] { ++turns; });
    events.start(0);
    // After 300 ms this records the turns so far and whether a modal window is already up, which
    // must not happen before the listing ends. It then lets the listing go on.
    QTimer::singleShot(StallMilliseconds, this, [&] {
        turnsWhileStalled = turns;
        shownWhileStalled = QApplication::activeModalWidget() != nullptr;
        files_->Release();
    });
    QStringList names;
    const bool opened = OpenAndDo(Folder(), [&](Form2& form) { names = testing::ListedNames(form); });
    events.stop();

    QVERIFY2(turnsWhileStalled > 0, "the window waited for the listing");
    QVERIFY(!shownWhileStalled);
    // Open reports success only when the listing succeeds.
    QCOMPARE(opened, listed);
    QCOMPARE(names, listed ? QStringList{QStringLiteral("a.REC")} : QStringList{});
    QVERIFY(!viewer_->form() || !viewer_->form()->isVisible());
    QVERIFY(dialogs_->Messages.isEmpty());
}

void TestViewer::unreadableFileEmptiesTextWithMessage_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::newRow("removed after listing") << Trouble::Removed;
    QTest::newRow("read fails") << Trouble::ReadFails;
}

void TestViewer::unreadableFileEmptiesTextWithMessage()
{
    QFETCH(Trouble, trouble);
    WriteFile(QStringLiteral("a.REC"), RecordBytes({QStringLiteral("first")}));
    WriteFile(QStringLiteral("b.REC"), RecordBytes({QStringLiteral("second"), QStringLiteral("more")}));
    QString afterFailure = QStringLiteral("not looked at");
    QStringList messagesThen;
    QString afterRecovery;
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        Pick(form, QStringLiteral("a.REC"));
        switch (trouble) {
        case Trouble::Removed:
            // Deleted after the listing was made, so b.REC is still in the list.
            QVERIFY(QFile::remove(dir_->filePath(QStringLiteral("b.REC"))));
            break;
        case Trouble::ReadFails:
            files_->FailOn(FailingFiles::Op::ReadEntry, 0, 1);
            break;
        }
        Pick(form, QStringLiteral("b.REC"));
        afterFailure = Shown(form);
        messagesThen = dialogs_->Messages;
        Pick(form, QStringLiteral("a.REC"));
        afterRecovery = Shown(form);
    }));
    QCOMPARE(afterFailure, QString());
    // Exactly one message, and Text1 is emptied rather than left showing a.REC.
    QCOMPARE(messagesThen, QStringList{UnreadableRecordMessage});
    // The teacher can read why, as under the message of a failed Start.
    const QString detail = dialogs_->Contexts.first().detail;
    // The detail begins with the folder label and carries the reason.
    QVERIFY2(detail.startsWith(QStringLiteral("フォルダ: ")) && detail.contains(QStringLiteral("理由: ")), qPrintable(detail));
    if (trouble == Trouble::Removed)
        QVERIFY2(detail.contains(QDir::cleanPath(dir_->path())), qPrintable(detail));
    // After the failure, picking a good file reads normally again.
    QCOMPARE(afterRecovery, QStringLiteral("first\n"));
    QVERIFY(files_->OpenHandles().isEmpty());
}

void TestViewer::loadPlacesWindowAndControls()
{
    struct Place {
        const char* name;
        QRect geometry;
        int fontPixels;
    };
    // Geometry and font pixel size that Load gives each control.
    const Place places[] = {{"File1", {752, 76, 245, 374}, 16},
                            {"Text1", {4, 4, 709, 725}, 19},
                            {"Command1", {752, 4, 245, 65}, 32}};
    QRect window;
    QString caption;
    QString focused;
    QString back;
    QList<QRect> afterResize;
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        window = form.frameGeometry();
        caption = form.windowTitle();
        focused = form.focusWidget() ? form.focusWidget()->objectName() : QString();
        back = form.findChild<QPushButton*>(QStringLiteral("Command1"))->text();
        for (const Place& place : places) {
            const auto* control = form.findChild<QWidget*>(QLatin1String(place.name));
            QVERIFY2(control, place.name);
            QCOMPARE(control->geometry(), place.geometry);
            QCOMPARE(control->font().pixelSize(), place.fontPixels);
        }
        // Controls keep their places when the form is resized.
        form.resize(600, 400);
        for (const Place& place : places)
            afterResize << form.findChild<QWidget*>(QLatin1String(place.name))->geometry();
    }));
    // Load places the outer frame at the origin with Form2's fixed outer size.
    QCOMPARE(window, QRect(0, 0, Form2::OuterWidth, Form2::OuterHeight));
    QCOMPARE(caption, QStringLiteral("記録を見る"));
    QCOMPARE(back, QStringLiteral("もどる"));
    QCOMPARE(focused, QStringLiteral("File1"));
    for (int i = 0; i < afterResize.size(); ++i)
        QCOMPARE(afterResize[i], places[i].geometry);
}

void TestViewer::backHidesWhileCloseBoxDestroys()
{
    const QRect moved(100, 50, 800, 600);
    // もどる hides the form but keeps it, so the geometry set here should survive.
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) { form.setGeometry(moved); }));
    QPointer<Form2> first = viewer_->form();
    QVERIFY(first);
    QVERIFY(!first->isVisible());

    // Shown again without Load: the place the teacher gave it stays.
    QRect reopened;
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        reopened = form.geometry();
        // The close box destroys the form, which nulls both the QPointer and viewer_->form().
        form.close();
    }));
    QCOMPARE(reopened, moved);
    QVERIFY(!first);
    QVERIFY(!viewer_->form());

    // Created anew: Load places it again.
    QRect recreated;
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) { recreated = form.frameGeometry(); }));
    // A newly created form is placed by Load at the origin again.
    QCOMPARE(recreated, QRect(0, 0, Form2::OuterWidth, Form2::OuterHeight));
}

void TestViewer::answersTheKeyboard_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("summaryClicks");
    QTest::addColumn<QString>("shown");
    const QString first = QStringLiteral("ポルテナ 'あ'\n");
    QTest::newRow("Esc in the list") << "File1" << int(Qt::Key_Escape) << true << 0 << QString();
    QTest::newRow("Esc in the text") << "Text1" << int(Qt::Key_Escape) << true << 0 << QString();
    QTest::newRow("Enter on もどる") << "Command1" << int(Qt::Key_Return) << true << 0 << QString();
    QTest::newRow("keypad Enter on もどる") << "Command1" << int(Qt::Key_Enter) << true << 0 << QString();
    // Enter on まとめ emits summaryClicked once and leaves the viewer visible.
    QTest::newRow("Enter on まとめ") << "Command2" << int(Qt::Key_Return) << false << 1 << QString();
    // In a list with nothing selected, the first Down selects the first file and shows its text.
    QTest::newRow("first Down opens the first file") << "File1" << int(Qt::Key_Down) << false << 0 << first;
}

void TestViewer::answersTheKeyboard()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, hidden);
    QFETCH(int, summaryClicks);
    QFETCH(QString, shown);
    WriteFile(QStringLiteral("あ_0314_1025.REC"), RecordBytes({QStringLiteral("ポルテナ 'あ'")}));
    WriteFile(QStringLiteral("い_0314_1026.REC"), RecordBytes({QStringLiteral("ポルテナ 'い'")}));
    WriteFile(QStringLiteral("う_0314_1027.REC"), RecordBytes({QStringLiteral("ポルテナ 'う'")}));
    bool visibleAfter = true;
    int clicks = -1;
    QString text;
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        // The spy is made inside the action because the form exists only then.
        QSignalSpy summary(&form, &Form2::summaryClicked);
        QWidget* target = form.findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        visibleAfter = form.isVisible();
        clicks = int(summary.count());
        // Also called for rows that start no read, where Reading() is already false and the wait
        // returns at once.
        WaitUntilRead();
        text = Shown(form);
    }));
    QCOMPARE(!visibleAfter, hidden);
    QCOMPARE(clicks, summaryClicks);
    QCOMPARE(text, shown);
}

void TestViewer::mainWindowTakesNoClicksWhileOpen()
{
    QWidget main;
    auto* button = new QPushButton(QStringLiteral("学習記録を見る"), &main);
    main.setGeometry(0, 0, 300, 200);
    button->setGeometry(10, 10, 200, 50);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Remade with main as parent, so the viewer's modal window blocks main.
    viewer_ = std::make_unique<RecordViewer>(*files_, *dialogs_, &main);
    QSignalSpy clicks(button, &QPushButton::clicked);
    const QPoint onButton = button->geometry().center();

    QWidget* modal = nullptr;
    QVERIFY(OpenAndDo(Folder(), [&](Form2&) {
        modal = QApplication::activeModalWidget();
        // Sent to main's window while the viewer is modal; the button must not receive it.
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, onButton);
    }));
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(modal, viewer_->form());

    // The same click once the viewer is hidden does reach the button, so it was the modality that
    // blocked it before.
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, onButton);
    QCOMPARE(clicks.count(), 1);
    // Reset here while main still exists, since main is the viewer's parent and is destroyed when
    // this function ends.
    viewer_.reset();
}

void TestViewer::showsBeginningAtOnceAndTheRestBetweenEvents()
{
    const QString expected = WriteBigRecord();
    QString atOnce;
    bool readingAfterPick = false;
    QString whole;
    bool undoable = true;
    int changes = 0;
    int ticks = 0;
    qsizetype largestChange = 0;
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        QTextDocument* document = form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->document();
        // Counts each change to Text1's document and keeps the largest insertion.
        QObject::connect(document, &QTextDocument::contentsChange, &form, [&](int, int, int added) {
            ++changes;
            largestChange = std::max<qsizetype>(largestChange, added);
        });
        // Stands for the clicks that the window must answer meanwhile.
        QTimer events;
        QObject::connect(&events, &QTimer::timeout, &form, [&] { ++ticks; });
        events.start(0);
        Pick(form, QStringLiteral("big.REC"));
        atOnce = Shown(form);
        readingAfterPick = viewer_->Reading();
        const int changesAtOnce = changes;
        // Ticks are reset after the first text is shown. For n chunks added later, at least n - 1
        // event turns must come between them, so 40 chunks need 39 ticks.
        ticks = 0;
        WaitUntilRead();
        whole = Shown(form);
        undoable = document->isUndoAvailable();
        QVERIFY2(ticks >= changes - changesAtOnce - 1,
                 qPrintable(QStringLiteral("%1 events, %2 chunks").arg(ticks).arg(changes - changesAtOnce)));
    }));
    QVERIFY(!atOnce.isEmpty());
    // The beginning is shown as soon as Pick returns, while the rest is still being read.
    QVERIFY(atOnce.size() < expected.size());
    QVERIFY(expected.startsWith(atOnce));
    QVERIFY(readingAfterPick);
    QCOMPARE(whole.size(), expected.size());
    QVERIFY(whole == expected);
    QVERIFY(largestChange <= RecordReader::ChunkCharacters + ChunkSlack);
    // Appended text must not build an undo history.
    QVERIFY(!undoable);
    QVERIFY(dialogs_->Messages.isEmpty());
    QVERIFY(files_->OpenHandles().isEmpty());
}

void TestViewer::interruptedReadLeavesNothingBehind_data()
{
    QTest::addColumn<Interruption>("interruption");
    QTest::newRow("another file picked") << Interruption::PickAnother;
    QTest::newRow("back button") << Interruption::Back;
    QTest::newRow("close box") << Interruption::CloseBox;
}

void TestViewer::interruptedReadLeavesNothingBehind()
{
    QFETCH(Interruption, interruption);
    WriteBigRecord();
    WriteFile(QStringLiteral("b.REC"), RecordBytes({QStringLiteral("second")}));
    bool readingWhenInterrupted = false;
    QString afterwards = QStringLiteral("not looked at");
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        Pick(form, QStringLiteral("big.REC"));
        // The big file must still be reading when the interruption comes.
        readingWhenInterrupted = viewer_->Reading();
        switch (interruption) {
        case Interruption::PickAnother:
            Pick(form, QStringLiteral("b.REC"));
            WaitUntilRead();
            // Extra turns after the read ends, so that any leftover chunk of big.REC would arrive
            // and show.
            for (int i = 0; i < SettlingTurns; ++i)
                QCoreApplication::processEvents();
            afterwards = Shown(form);
            break;
        case Interruption::Back:
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
            break;
        case Interruption::CloseBox:
            form.close();
            break;
        }
    }));
    QVERIFY(readingWhenInterrupted);
    if (interruption == Interruption::PickAnother)
        QCOMPARE(afterwards, QStringLiteral("second\n"));
    QVERIFY(!viewer_->Reading());
    QVERIFY(files_->OpenHandles().isEmpty());

    // The drill writes through handle 1 once the viewer is gone; nothing of
    // the read may come between.
    const QString written = Folder() + QStringLiteral("w.REC");
    // Opened after the viewer is gone, with turns spun before writing. The file must then hold
    // just the one line.
    files_->Open(Files::PrimaryHandle, written, OpenMode::Append);
    for (int i = 0; i < SettlingTurns; ++i)
        QCoreApplication::processEvents();
    files_->WriteLine(Files::PrimaryHandle, QStringLiteral("line"));
    files_->Close(Files::PrimaryHandle);
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("line\r\n"));

    QString atOpening = QStringLiteral("not looked at");
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        for (int i = 0; i < SettlingTurns; ++i)
            QCoreApplication::processEvents();
        atOpening = Shown(form);
    }));
    // Reopened after the interrupted read, the viewer shows no text.
    QCOMPARE(atOpening, QString());
    QVERIFY(dialogs_->Messages.isEmpty());
}

void TestViewer::readFailingAfterAWaitEmptiesTextWithMessage()
{
    WriteBigRecord();
    QString meanwhile;
    QString afterFailure = QStringLiteral("not looked at");
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        // The read waits and then fails once released. PickName is used because Pick would wait
        // for ListingText to go away.
        files_->Stall(FailingFiles::Op::ReadEntry);
        files_->FailOn(FailingFiles::Op::ReadEntry, 0, 1);
        testing::PickName(form, QStringLiteral("big.REC"));
        QCoreApplication::processEvents();
        meanwhile = Shown(form);
        files_->Release();
        WaitUntilRead();
        for (int i = 0; i < SettlingTurns; ++i)
            QCoreApplication::processEvents();
        afterFailure = Shown(form);
    }));
    // While the read is stalled, Text1 shows ListingText.
    QCOMPARE(meanwhile, ListingText);
    QCOMPARE(afterFailure, QString());
    QCOMPARE(dialogs_->Messages, QStringList{UnreadableRecordMessage});
    QVERIFY(files_->OpenHandles().isEmpty());
}

void TestViewer::longLineShownWholeInShortParagraphs()
{
    // 1 MiB + 7 x's, far longer than one chunk.
    constexpr qsizetype Length = 1024 * 1024 + 7;
    WriteFile(QStringLiteral("a.REC"), QByteArray(Length, 'x') + "\r\nnext\r\n");
    QString shown;
    qsizetype longest = 0;
    QVERIFY(OpenAndDo(Folder(), [&](Form2& form) {
        Pick(form, QStringLiteral("a.REC"));
        WaitUntilRead();
        shown = Shown(form);
        const QTextDocument* document = form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            longest = std::max<qsizetype>(longest, block.length());
    }));
    // Text1 breaks the long line into blocks of at most LongLineBreak characters; a block's length
    // includes one more for its separator.
    QVERIFY(longest <= Form2::LongLineBreak + 1);
    QVERIFY(shown.endsWith(QStringLiteral("x\nnext\n")));
    // Removing the newlines gives back every x and "next", so the breaks add newlines only and
    // drop nothing.
    QVERIFY(shown.remove(Newline) == QString(Length, QLatin1Char('x')) + QStringLiteral("next"));
}

void TestViewer::tellsHowFarTheBackupIsBehind()
{
    WriteFile(QStringLiteral("a.REC"), RecordBytes({QStringLiteral("line")}));
    // Opens the viewer once and returns the label's text, or an empty string when the label is
    // hidden or absent.
    const auto shownLabel = [this] {
        QString shown = QStringLiteral("not looked at");
        OpenAndDo(Folder(), [&](Form2& form) {
            const QLabel* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
            shown = label && label->isVisible() ? label->text() : QString();
        });
        return shown;
    };
    QCOMPARE(shownLabel(), QString());
    // Three missed lines appear on the next open.
    viewer_->SetBackupLinesMissed(3);
    QCOMPARE(shownLabel(), QStringLiteral("バックアップに書けなかった行：3"));
    // Told while the viewer is shown, too.
    QString whileShown;
    OpenAndDo(Folder(), [&](Form2& form) {
        // Setting the count while the viewer is shown updates the label at once.
        viewer_->SetBackupLinesMissed(4);
        whileShown = form.findChild<QLabel*>(QStringLiteral("Label1"))->text();
    });
    QCOMPARE(whileShown, QStringLiteral("バックアップに書けなかった行：4"));
}

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
