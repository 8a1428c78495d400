// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The record viewer on files far past any pupil's record, in a child whose
// address space is limited: it shows their beginning and a note, and lives.
//
// The children paint; this process must not before it forks, as the
// painter's helper threads would be missing in the child and it would wait
// for them forever.

#include "platform/disk_files.h"
#include "records/viewer_logic.h"
#include "support/address_limit.h"
#include "support/fake_platform.h"
#include "support/viewer_shown.h"
#include "ui/form2.h"

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace portena;
using namespace portena::testing;

namespace {

enum class Huge { SparseNuls, LineEnds };

constexpr qint64 Gigabyte = qint64(1) << 30;
constexpr qint64 SparseSize = 6 * Gigabyte;
constexpr qsizetype LineEndsSize = 50 * 1024 * 1024;
constexpr qsizetype WriteBlock = 1024 * 1024;
constexpr qint64 ChildHeadroom = Gigabyte;
constexpr int ChildWatchdogSeconds = 120;
const QString HugeName = QStringLiteral("huge.REC");

// Opens the viewer on the folder, picks its one file, waits until it is
// read and returns what Text1 shows.
QString ShownAfterPick(RecordViewer& viewer, const QString& folder)
{
    QString shown;
    const WhenViewerShown opened([&](Form2& form) {
        PickRow(form, 0);
        while (viewer.Reading())
            QCoreApplication::processEvents();
        shown = form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText();
        form.hide();
    });
    viewer.Open(folder);
    return shown;
}

} // namespace

class TestViewerLimits : public QObject {
    Q_OBJECT
private slots:
    void hugeFileShownInPartUnderMemoryLimit_data();
    void hugeFileShownInPartUnderMemoryLimit();
};

void TestViewerLimits::hugeFileShownInPartUnderMemoryLimit_data()
{
    QTest::addColumn<Huge>("huge");
    QTest::newRow("sparse file of gigabytes, one line of NULs") << Huge::SparseNuls;
    QTest::newRow("50 MB of line ends") << Huge::LineEnds;
}

void TestViewerLimits::hugeFileShownInPartUnderMemoryLimit()
{
    QFETCH(Huge, huge);
    if (AddressSanitized)
        QSKIP("the address space cannot be limited under the address sanitizer");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QFile file(dir.filePath(HugeName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (huge == Huge::SparseNuls) {
            QVERIFY(file.resize(SparseSize));
        } else {
            QByteArray block;
            while (block.size() < WriteBlock)
                block += "\r\n";
            for (qsizetype done = 0; done < LineEndsSize; done += block.size())
                QCOMPARE(file.write(block), block.size());
        }
    }

    const ChildEnd end = RunWithAddressLimit(ChildHeadroom, ChildWatchdogSeconds, [&] {
        DiskFiles disk(dir.path(), dir.filePath(QStringLiteral("drives")));
        FailingFiles files(disk);
        FakeDialogs dialogs;
        RecordViewer viewer(files, dialogs);
        const QString shown = ShownAfterPick(viewer, dir.path() + QLatin1Char('/'));
        const QString newline = QStringLiteral("\n");
        const bool expected = huge == Huge::SparseNuls
            ? shown.count(QChar(0)) == RecordReader::ShownCharacters
                && shown.endsWith(newline + NotShownNotice + newline)
            : shown == QString(RecordReader::ShownLines, QLatin1Char('\n')) + NotShownNotice + newline;
        return expected && dialogs.Messages.isEmpty() && files.OpenHandles().isEmpty();
    });
    QVERIFY2(end == ChildEnd::Passed, Describe(end));
}

QTEST_MAIN(TestViewerLimits)
#include "tst_viewerlimits.moc"
