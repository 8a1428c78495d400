// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading files from the disk: a line taken in bounded parts, and input that
// costs memory only for what is read of it, however large the file.

#include "platform/disk_files.h"
#include "records/record_folders.h"
#include "state/seat_state.h"
#include "support/address_limit.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace portena;
using namespace portena::testing;

namespace {

// The handle that every open, read and close in these tests uses.
constexpr int H1 = Files::PrimaryHandle;
// The size of one read from the disk; lines across it must come out whole.
constexpr qsizetype ReadBlock = 64 * 1024;
// Marks a part that ends its line, in the tables below.
const QString Ended = QStringLiteral("⏎");

// SparseSize is six times ChildHeadroom, so a read that held a whole sparse file could not fit in
// the address limit the child runs under.
constexpr qint64 Gigabyte = qint64(1) << 30;
constexpr qint64 SparseSize = 6 * Gigabyte;
constexpr qint64 ChildHeadroom = Gigabyte;
constexpr int ChildWatchdogSeconds = 120;

// Creates the parent folders first and truncates any earlier file. A failed QVERIFY returns only
// from this helper, but the running test is still marked failed.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestDiskInput : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsLinePartsWithinBound_data();
    void readsLinePartsWithinBound();
    void hugeFileCostsOnlyWhatIsRead();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DiskFiles> files_;
    QString program_;
};

// Each test gets a fresh temporary tree with a program folder and a drives folder. A path such as
// A:\in.REC is found under drives/A/in.REC, as the read test relies on.
void TestDiskInput::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    program_ = dir_->filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program_));
    files_ = std::make_unique<DiskFiles>(program_, dir_->filePath(QStringLiteral("drives")));
}

// Destroys the DiskFiles before the temporary tree, so its folders still exist while it is torn
// down.
void TestDiskInput::cleanup()
{
    files_.reset();
    dir_.reset();
}

// Each row gives the file bytes, the bound passed to ReadLinePart and the parts expected, with
// Ended marking a part whose lineEnded is set. For example, "abcdefg\r\nh" with bound 3 gives abc,
// def, g⏎, then h⏎, because the end of the file ends the last line.
void TestDiskInput::readsLinePartsWithinBound_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QStringList>("parts");
    const QString x = QString(ReadBlock - 1, QLatin1Char('x'));
    QTest::newRow("short lines whole") << QByteArray("ab\r\ncd\rxy\n") << 8
                                       << QStringList{"ab" + Ended, "cd" + Ended, "xy" + Ended};
    QTest::newRow("long line in parts") << QByteArray("abcdefg\r\nh") << 3
                                        << QStringList{"abc", "def", "g" + Ended, "h" + Ended};
    QTest::newRow("exact fit takes the line end") << QByteArray("abc\r\nd") << 3
                                                  << QStringList{"abc" + Ended, "d" + Ended};
    QTest::newRow("exact fit at the end of the file") << QByteArray("abc") << 3 << QStringList{"abc" + Ended};
    // CR LF, a lone LF and a lone CR each end one line, so these four bytes make three empty
    // lines, not four.
    QTest::newRow("empty lines") << QByteArray("\r\n\n\r") << 3 << QStringList{Ended, Ended, Ended};
    // The two bytes after "a" form one character, so with bound 2 the first part stops at "a"
    // rather than splitting it.
    QTest::newRow("two-byte character never cut") << QByteArray("a\x82\xbd" "b\r\n") << 2
                                                  << QStringList{QStringLiteral("a"), QStringLiteral("た"),
                                                                 QStringLiteral("b") + Ended};
    // A bound smaller than one character still yields that whole character, so a part can exceed
    // maxBytes.
    QTest::newRow("bound below a character takes it whole") << QByteArray("\x82\xbd\x82\xbd") << 1
                                                            << QStringList{QStringLiteral("た"),
                                                                           QStringLiteral("た") + Ended};
    // The CR is the last byte of the first read and the LF is the first byte of the next read, yet
    // together they still make a single line end.
    QTest::newRow("CR LF across two reads") << (QByteArray(ReadBlock - 1, 'x') + "\r\ny") << int(ReadBlock)
                                            << QStringList{x + Ended, "y" + Ended};
    // The first byte of the character is the last byte of the read block, so the whole character
    // moves into the next part.
    QTest::newRow("character cut at the edge of a read")
        << (QByteArray(ReadBlock - 1, 'x') + "\x82\xbd\r\n") << int(ReadBlock)
        << QStringList{x, QStringLiteral("た") + Ended};
    // Like the exact-fit row, a line end that follows a full part is taken into it, even when it
    // arrives in the next read.
    QTest::newRow("bound at the edge of a read, line end after it")
        << (QByteArray(ReadBlock, 'x') + "\r\nz") << int(ReadBlock)
        << QStringList{x + QLatin1Char('x') + Ended, "z" + Ended};
}

void TestDiskInput::readsLinePartsWithinBound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxBytes);
    QFETCH(QStringList, parts);
    WriteBytes(dir_->filePath(QStringLiteral("drives/A/in.REC")), bytes);
    files_->Open(H1, QStringLiteral("A:\\in.REC"), OpenMode::Input);
    QStringList read;
    // value_or(true) stops the loop when AtEnd gives no value.
    while (!files_->AtEnd(H1).value_or(true)) {
        const LinePart part = testing::Must(files_->ReadLinePart(H1, maxBytes));
        read << part.text + (part.lineEnded ? Ended : QString());
    }
    QCOMPARE(read, parts);
    // Once the end is reached, one more read must yield nothing.
    QVERIFY(!files_->ReadLinePart(H1, maxBytes));
    files_->Close(H1);
}

void TestDiskInput::hugeFileCostsOnlyWhatIsRead()
{
    if (AddressSanitized)
        QSKIP("the address space cannot be limited under the address sanitizer");
    // RECDRV.DAT with its two lines and then gigabytes of nothing, as a
    // damaged disk can leave it: the folders are read all the same.
    const QString configuration = program_ + QStringLiteral("/RECDRV.DAT");
    WriteBytes(configuration, QByteArray("E:\\KIROKU\\\r\nF:\\\r\n"));
    // Resizing pads the file with zero bytes, which is why the file is gigabytes long but has no
    // further lines.
    QVERIFY(QFile::resize(configuration, SparseSize));
    // One line of gigabytes, read in a part of bounded size.
    const QString sparse = dir_->filePath(QStringLiteral("drives/A/sparse.REC"));
    WriteBytes(sparse, QByteArray());
    QVERIFY(QFile::resize(sparse, SparseSize));

    const ChildEnd end = RunWithAddressLimit(ChildHeadroom, ChildWatchdogSeconds, [&] {
        DrillState state;
        LoadRecordFolders(state, *files_);
        if (state.RecordDrive != QStringLiteral("E:\\KIROKU\\") || state.BackupFolder != QStringLiteral("F:\\"))
            return false;
        // No line end occurs within 4 MiB of zeros, so the part is exactly Part NUL characters
        // with lineEnded unset.
        constexpr qsizetype Part = 4 * 1024 * 1024;
        files_->Open(H1, QStringLiteral("A:\\sparse.REC"), OpenMode::Input);
        // A failed read becomes an empty LinePart, which then fails the comparison below.
        const LinePart part = files_->ReadLinePart(H1, Part).value_or(LinePart{});
        files_->Close(H1);
        return part.text == QString(Part, QChar(0)) && !part.lineEnded;
    });
    QVERIFY2(end == ChildEnd::Passed, Describe(end));
}

QTEST_GUILESS_MAIN(TestDiskInput)
#include "tst_diskinput.moc"
