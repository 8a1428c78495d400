// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/teacher_files.h"
#include "support/files_on_disk.h"
#include "support/write_targets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace portena;
using namespace portena::testing;

namespace {

// What stands at the target before the write.
enum class Target {
    // No file at the target; the write makes a new one.
    Nothing,
    // An existing file with a name outside the kept suffixes, placed in the records folder with
    // mode 0640.
    Regular,
    KeptName,          // an existing file named like a record or backup
    NewKeptName,       // a new such name in a kept folder
    NewKeptNameByLink, // the same, the kept folder reached through a link
    KeptNameElsewhere, // a new such name in a folder of no records
    // A link in the elsewhere folder pointing at the record file.
    SymbolicLink,
    // A link to a name that does not exist in the records folder.
    DanglingLink,
    Folder,
    // Fifo, Socket and Device are made through helpers, and the row is skipped when a helper
    // fails; Device only as root.
    Fifo,
    Socket,
    Device,
    // The path's parent folder is never created.
    MissingFolder,
    ReadOnlyFile,
    // The elsewhere folder itself is closed to writing.
    UnwritableFolder,
    // A path ending in a separator, so it carries no file name.
    NoName,
};

// Bytes of every file set up before a write; the record file must still hold them at the end of
// each test.
const QByteArray OldBytes = QByteArrayLiteral("old contents\n");
// Carries CR LF pairs, so comparing what is read back shows the bytes are written without
// line-ending changes.
const QByteArray NewBytes = QByteArrayLiteral("new,contents\r\n1,2\r\n");
// Mode given to the Regular target; a replaced file must keep it rather than get NewFileMode().
constexpr unsigned ReplacedMode = 0640;
constexpr unsigned ReadOnlyMode = 0444;
// Read and enter but not write, so no entry can be created in the folder.
constexpr unsigned ClosedFolderMode = 0555;

} // namespace

// Lets Target be a QTest data column.
Q_DECLARE_METATYPE(Target)

class TestTeacherFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void targets_data();
    void targets();
    void printerWritesTheWorkingFile();
    void abandonedWriteLeavesTheTarget();
    void writerCutShortIsTold_data();
    void writerCutShortIsTold();
    void targetChangedMeanwhile_data();
    void targetChangedMeanwhile();

private:
    // The target of the row, set up; empty when the row cannot be run here.
    QString Prepare(Target target, const QString& name);
    QString Records() const { return dir_->filePath(QStringLiteral("records")); }
    QString Elsewhere() const { return dir_->filePath(QStringLiteral("elsewhere")); }
    // Kept suffixes .REC and .dat and the records folder; rows such as taro.rec, RECDRV.DAT and
    // new.Dat show the suffixes match whatever the letter case.
    KeptFiles Kept() const { return {.suffixes = {QStringLiteral(".REC"), QStringLiteral(".dat")}, .folders = {Records()}}; }

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestTeacherFiles::init()
{
    // QTest runs init before each row, so every row gets a fresh folder with records, elsewhere
    // and one record file.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir().mkpath(Records()));
    QVERIFY(QDir().mkpath(Elsewhere()));
    WriteFileBytes(QDir(Records()).filePath(QStringLiteral("たろう_0314_1025.REC")), OldBytes);
}

void TestTeacherFiles::cleanup()
{
    // A folder closed by a row is opened again so that it can be removed.
    QFile::setPermissions(Elsewhere(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dir_.reset();
}

QString TestTeacherFiles::Prepare(Target target, const QString& name)
{
    const QString inRecords = QDir(Records()).filePath(name);
    const QString elsewhere = QDir(Elsewhere()).filePath(name);
    // Encoded for the chmod call of the ReadOnlyFile case.
    const QByteArray native = QFile::encodeName(elsewhere);
    // A fixture helper that failed turns into an empty path, which makes targets() skip the row.
    const auto madeOrSkipped = [&elsewhere](bool made) { return made ? elsewhere : QString(); };
    switch (target) {
    case Target::Nothing:
    case Target::KeptNameElsewhere:
        return elsewhere;
    case Target::Regular:
        WriteFileBytes(inRecords, OldBytes);
        ::chmod(QFile::encodeName(inRecords).constData(), ReplacedMode);
        return inRecords;
    case Target::KeptName:
        WriteFileBytes(elsewhere, OldBytes);
        return elsewhere;
    case Target::NewKeptName:
        return inRecords;
    case Target::NewKeptNameByLink: {
        const QString link = dir_->filePath(QStringLiteral("records-link"));
        // The path runs through records-link, which is not among the kept folders, yet the row
        // expects the kept-folder refusal, so the folder is judged where the link leads.
        QFile::link(Records(), link);
        return QDir(link).filePath(name);
    }
    case Target::SymbolicLink:
        QFile::link(QDir(Records()).filePath(QStringLiteral("たろう_0314_1025.REC")), elsewhere);
        return elsewhere;
    case Target::DanglingLink:
        QFile::link(QDir(Records()).filePath(QStringLiteral("none.pdf")), elsewhere);
        return elsewhere;
    case Target::Folder:
        QDir().mkpath(elsewhere);
        return elsewhere;
    case Target::Fifo:
        return madeOrSkipped(MakeFifo(elsewhere));
    case Target::Socket:
        return madeOrSkipped(MakeSocket(elsewhere));
    case Target::Device:
        // Only root can make a device node; && keeps MakeNullDevice from being called otherwise.
        return madeOrSkipped(IsRoot() && MakeNullDevice(elsewhere));
    case Target::MissingFolder:
        // The folder missing is never made, so the write has nowhere to go.
        return dir_->filePath(QStringLiteral("missing/") + name);
    case Target::ReadOnlyFile:
        // Root may write any file; the refusal is for everyone else.
        if (IsRoot())
            return {};
        WriteFileBytes(elsewhere, OldBytes);
        ::chmod(native.constData(), ReadOnlyMode);
        return elsewhere;
    case Target::UnwritableFolder:
        if (IsRoot())
            return {};
        ::chmod(QFile::encodeName(Elsewhere()).constData(), ClosedFolderMode);
        return elsewhere;
    case Target::NoName:
        // The trailing separator leaves the file name empty.
        return Elsewhere() + QLatin1Char('/');
    }
    // A value outside the cases yields an empty path and a skipped row.
    return {};
}

void TestTeacherFiles::targets_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("name");
    // Expected text inside the error's reason; empty means the write must succeed.
    QTest::addColumn<QString>("reason");   // empty: written
    const QString keptName = QStringLiteral("記録ファイルかバックアップファイルの名前");
    const QString keptFolder = QStringLiteral("記録フォルダとバックアップフォルダには");
    const QString link = QStringLiteral("シンボリックリンク");
    const QString notAFile = QStringLiteral("ふつうのファイルでない");
    QTest::newRow("new file") << Target::Nothing << "まとめ.csv" << QString();
    QTest::newRow("file beside the records, replaced") << Target::Regular << "sheet.pdf" << QString();
    // A kept suffix outside the kept folders, with no file there yet, may be written; in the
    // KeptName rows an existing file with such a name is refused wherever it lies.
    QTest::newRow("new record name in no record folder") << Target::KeptNameElsewhere << "copy.REC" << QString();
    QTest::newRow("record file") << Target::KeptName << "たろう_0314_1025.REC" << keptName;
    QTest::newRow("record file, small letters") << Target::KeptName << "taro.rec" << keptName;
    QTest::newRow("backup file") << Target::KeptName << "たろう.dat" << keptName;
    QTest::newRow("backup file, capitals") << Target::KeptName << "RECDRV.DAT" << keptName;
    QTest::newRow("new record in the record folder") << Target::NewKeptName << "new.REC" << keptFolder;
    QTest::newRow("new backup in the record folder") << Target::NewKeptName << "new.Dat" << keptFolder;
    QTest::newRow("new record through a link to the folder") << Target::NewKeptNameByLink << "new.rec" << keptFolder;
    QTest::newRow("link to a record") << Target::SymbolicLink << "sheet.pdf" << link;
    QTest::newRow("link to nothing") << Target::DanglingLink << "sheet.pdf" << link;
    QTest::newRow("folder") << Target::Folder << "sheet.pdf" << QStringLiteral("フォルダです");
    QTest::newRow("fifo") << Target::Fifo << "sheet.pdf" << notAFile;
    QTest::newRow("socket") << Target::Socket << "sheet.pdf" << notAFile;
    QTest::newRow("device") << Target::Device << "null" << notAFile;
    QTest::newRow("missing folder") << Target::MissingFolder << "sheet.pdf" << QStringLiteral("保存先のフォルダがありません");
    QTest::newRow("read-only file") << Target::ReadOnlyFile << "sheet.pdf" << QStringLiteral("読み取り専用");
    QTest::newRow("unwritable folder") << Target::UnwritableFolder << "sheet.pdf" << QStringLiteral("使う権限がありません");
    QTest::newRow("no name") << Target::NoName << "" << QStringLiteral("ファイルの名前がありません");
}

void TestTeacherFiles::targets()
{
    QFETCH(Target, target);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString path = Prepare(target, name);
    if (path.isEmpty())
        QSKIP(IsRoot() ? "root may write anything; the refusal is for other users"
                       : "needs root to make a device node, or the system refused the fixture");
    // Snapshot of the target so a refused write can be shown to leave it exactly as it was.
    const QString before = PathState(path);
    const QString folder = QFileInfo(path).absolutePath();
    // Names in the target's folder before the write, to prove no working file stays.
    const QStringList names = FolderNames(folder);

    const FileResult<> written = WriteTeacherFile(path, NewBytes, Kept());
    if (reason.isEmpty()) {
        // The error detail is only read when the result holds an error.
        QVERIFY2(written, qPrintable(written ? QString() : written.error().detail));
        QCOMPARE(ReadFileBytes(path), NewBytes);
        // An existing file keeps its mode when replaced; a new file gets NewFileMode().
        QCOMPARE(ModeOf(path), target == Target::Regular ? ReplacedMode : NewFileMode());
    } else {
        QVERIFY(!written);
        QVERIFY2(written.error().reason.contains(reason), qPrintable(written.error().reason));
        // The detail names the path and repeats the reason; in the missing folder row it holds
        // both the path under missing/ and that row's reason text.
        QVERIFY2(written.error().detail.contains(path), qPrintable(written.error().detail));
        QVERIFY(written.error().detail.contains(written.error().reason));
        QCOMPARE(PathState(path), before);
    }
    // No working file is left behind.
    QStringList expected = names;
    // After a success the target's name is added unless it was there before, as sheet.pdf is for
    // Regular; after a refusal the folder must hold the same names as before.
    if (reason.isEmpty() && !expected.contains(QFileInfo(path).fileName()))
        expected << QFileInfo(path).fileName();
    expected.sort();
    QCOMPARE(FolderNames(folder), expected);
    // The record beside is never touched.
    QCOMPARE(ReadFileBytes(QDir(Records()).filePath(QStringLiteral("たろう_0314_1025.REC"))), OldBytes);
}

void TestTeacherFiles::printerWritesTheWorkingFile()
{
    const QString path = QDir(Elsewhere()).filePath(QStringLiteral("sheet.pdf"));
    WriteFileBytes(path, OldBytes);
    // Begin leaves the target untouched and hands out a working path.
    FileResult<TeacherFile> file = TeacherFile::Begin(path, Kept());
    QVERIFY(file);
    const QFileInfo working(file->WorkingPath());
    QCOMPARE(working.absolutePath(), QFileInfo(path).absolutePath());
    // The working file sits beside the target, hidden by a leading dot, and keeps the target's
    // suffix, here pdf.
    QVERIFY(working.fileName().startsWith(QLatin1Char('.')));
    QCOMPARE(working.suffix(), QStringLiteral("pdf"));
    // As a printer does: by the name, emptied first.
    WriteFileBytes(file->WorkingPath(), NewBytes);
    QCOMPARE(ReadFileBytes(path), OldBytes);
    QVERIFY(file->Commit());
    QCOMPARE(ReadFileBytes(path), NewBytes);
    // Commit puts the working bytes in place and leaves no working file.
    QCOMPARE(FolderNames(Elsewhere()), QStringList{QStringLiteral("sheet.pdf")});
}

void TestTeacherFiles::abandonedWriteLeavesTheTarget()
{
    const QString path = QDir(Elsewhere()).filePath(QStringLiteral("sheet.pdf"));
    WriteFileBytes(path, OldBytes);
    {
        FileResult<TeacherFile> file = TeacherFile::Begin(path, Kept());
        QVERIFY(file);
        QVERIFY(file->Write(NewBytes));
        // The target plus the working file.
        QCOMPARE(FolderNames(Elsewhere()).size(), 2);
    }
    // Destroying the TeacherFile without Commit keeps the old bytes and removes the working file.
    QCOMPARE(ReadFileBytes(path), OldBytes);
    QCOMPARE(FolderNames(Elsewhere()), QStringList{QStringLiteral("sheet.pdf")});
}

void TestTeacherFiles::writerCutShortIsTold_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("whole");
    QTest::newRow("whole") << QByteArrayLiteral("%PDF-1.4\n...\n%%EOF\n") << true;
    QTest::newRow("cut short") << QByteArrayLiteral("%PDF-1.4\n...\n%%E") << false;
    // An empty working file fails the check just as a cut-short one does.
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestTeacherFiles::writerCutShortIsTold()
{
    QFETCH(QByteArray, written);
    QFETCH(bool, whole);
    const QString path = QDir(Elsewhere()).filePath(QStringLiteral("sheet.pdf"));
    FileResult<TeacherFile> file = TeacherFile::Begin(path, Kept());
    QVERIFY(file);
    // Fills the working file from outside, as another program would, before its end is checked.
    WriteFileBytes(file->WorkingPath(), written);
    const FileResult<> checked = file->CheckEndsWith(QByteArrayLiteral("%%EOF\n"));
    QCOMPARE(bool(checked), whole);
    if (!whole)
        QVERIFY2(checked.error().detail.contains(QStringLiteral("最後まで書けませんでした")), qPrintable(checked.error().detail));
}

void TestTeacherFiles::targetChangedMeanwhile_data()
{
    QTest::addColumn<bool>("existed");
    QTest::addColumn<QString>("meanwhile");
    // existed says whether the target was there at Begin; meanwhile says what stands at the path
    // when Commit runs.
    QTest::newRow("file replaced by a link to a record") << true << "link";
    QTest::newRow("file removed") << true << "removed";
    QTest::newRow("file made by another program") << false << "made";
    QTest::newRow("link made") << false << "link";
}

void TestTeacherFiles::targetChangedMeanwhile()
{
    QFETCH(bool, existed);
    QFETCH(QString, meanwhile);
    const QString path = QDir(Elsewhere()).filePath(QStringLiteral("sheet.pdf"));
    if (existed)
        WriteFileBytes(path, OldBytes);
    FileResult<TeacherFile> file = TeacherFile::Begin(path, Kept());
    QVERIFY(file);
    QVERIFY(file->Write(NewBytes));
    // The target is removed in every row, then replaced by a link to the record, by a new file, or
    // left absent.
    QFile::remove(path);
    if (meanwhile == QStringLiteral("link"))
        QVERIFY(QFile::link(QDir(Records()).filePath(QStringLiteral("たろう_0314_1025.REC")), path));
    else if (meanwhile == QStringLiteral("made"))
        WriteFileBytes(path, OldBytes);
    const QString before = PathState(path);

    // Commit must notice the target is no longer what Begin saw, refuse, and leave the path as it
    // found it.
    const FileResult<> committed = file->Commit();
    QVERIFY(!committed);
    QVERIFY2(committed.error().reason.contains(QStringLiteral("入れかえました")), qPrintable(committed.error().reason));
    QCOMPARE(PathState(path), before);
    // Replacing the result destroys the TeacherFile, which must take its working file with it;
    // only sheet.pdf, or nothing in the removed row, may remain.
    file = std::unexpected(FileError());
    const QStringList left = meanwhile == QStringLiteral("removed") ? QStringList() : QStringList{QStringLiteral("sheet.pdf")};
    QCOMPARE(FolderNames(Elsewhere()), left);
    // In the link rows the path leads to the record, which must still hold its old bytes.
    QCOMPARE(ReadFileBytes(QDir(Records()).filePath(QStringLiteral("たろう_0314_1025.REC"))), OldBytes);
}

QTEST_GUILESS_MAIN(TestTeacherFiles)
#include "tst_teacherfiles.moc"
