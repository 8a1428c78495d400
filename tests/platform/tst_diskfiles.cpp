#include "platform/disk_files.h"
#include "platform/drive_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace portena;

Q_DECLARE_METATYPE(portena::OpenMode)

namespace {

constexpr int H1 = Files::PrimaryHandle;
constexpr int H2 = Files::BackupHandle;

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

} // namespace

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
    void takesBackALineCutShortByTheDisk();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DiskFiles> files_;
    QString root_;
};

void TestDiskFiles::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    root_ = dir_->filePath(QStringLiteral("drives"));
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
    QTest::addColumn<QString>("mapped");   // "@" stands for the drives root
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
    QTest::newRow("relative path as it stands") << QStringLiteral("rec/x.REC") << QStringLiteral("rec/x.REC");
    QTest::newRow("absolute path as it stands") << QStringLiteral("/srv/rec/") << QStringLiteral("/srv/rec/");
    QTest::newRow("digit is no drive") << QStringLiteral("1:\\x") << QStringLiteral("1:\\x");
    QTest::newRow("kana is no drive") << QStringLiteral("あ:\\x") << QStringLiteral("あ:\\x");
    QTest::newRow("empty") << QString() << QString();
}

void TestDiskFiles::mapsDrivePaths()
{
    QFETCH(QString, drivePath);
    QFETCH(QString, mapped);
    const QString root = QStringLiteral("/r/drives");
    mapped.replace(QStringLiteral("@"), root);
    QCOMPARE(MapDrivePath(drivePath, root), mapped);
}

void TestDiskFiles::readsLinesWithAnyEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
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
    while (!files_->AtEnd(H2))
        read << files_->ReadLine(H2);
    QCOMPARE(read, lines);
    QVERIFY_THROWS_EXCEPTION(FileError, files_->ReadLine(H2));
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
    QVERIFY_THROWS_EXCEPTION(FileError, files_->Open(H1, QStringLiteral("E:\\KIROKU\\x.REC"), OpenMode::Append));
    QVERIFY(QFileInfo(root_ + QStringLiteral("/E")).isDir());
    QVERIFY(!QFileInfo::exists(root_ + QStringLiteral("/E/KIROKU")));

    QVERIFY_THROWS_EXCEPTION(FileError, files_->Open(H1, QStringLiteral("F:\\x.REC"), OpenMode::Input));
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
    files_->Open(H1, QStringLiteral("A:\\before.REC"), OpenMode::Output);

    QVERIFY_THROWS_EXCEPTION(FileError, files_->Open(H1, path, mode));
    QVERIFY_THROWS_EXCEPTION(FileError, files_->WriteLine(H1, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(FileError, files_->AtEnd(H1));
    files_->Close(H1);
}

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

    QVERIFY_THROWS_EXCEPTION(FileError, files_->Open(0, QStringLiteral("A:\\x"), OpenMode::Append));
    QVERIFY_THROWS_EXCEPTION(FileError, files_->Open(3, QStringLiteral("A:\\x"), OpenMode::Append));
}

void TestDiskFiles::listsMatchingRegularFilesSorted()
{
    QCOMPARE(files_->ListFiles(QStringLiteral("B:\\"), QStringLiteral("*.rec")), QStringList{});
    QVERIFY(QFileInfo(root_ + QStringLiteral("/B")).isDir());

    const QString drive = root_ + QStringLiteral("/A/");
    for (const char* name : {"b.REC", "a.rec", "C.Rec", "たろう_0314_1025.REC", "x.txt", "rec", "x.rec.bak"})
        WriteBytes(drive + QString::fromUtf8(name), "x");
    QVERIFY(QDir().mkpath(drive + QStringLiteral("folder.rec")));
    QVERIFY(QFile::link(drive + QStringLiteral("missing"), drive + QStringLiteral("dangling.rec")));

    QCOMPARE(files_->ListFiles(QStringLiteral("a:\\"), QStringLiteral("*.rec")),
             (QStringList{"a.rec", "b.REC", "C.Rec", QStringLiteral("たろう_0314_1025.REC")}));
    QVERIFY_THROWS_EXCEPTION(FileError, files_->ListFiles(QStringLiteral("A:\\NONE\\"), QStringLiteral("*.rec")));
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
    tight.rlim_cur = rlim_t(before.size()) + RoomForAFewBytes;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    bool threw = false;
    try {
        files_->WriteLine(H1, QStringLiteral("a line longer than the room left"));
    } catch (const FileError&) {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(threw);
    QCOMPARE(ReadBytes(path), before);
    files_->WriteLine(H1, QStringLiteral("next"));
    files_->Close(H1);
    QCOMPARE(ReadBytes(path), before + QByteArray("next\r\n"));
}

QTEST_APPLESS_MAIN(TestDiskFiles)
#include "tst_diskfiles.moc"
