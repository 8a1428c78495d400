// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Figures of the record viewer: listing a crowded record folder; opening the
// viewer on a huge one: the longest time the window waits meanwhile and how
// long until the list is full; and picking large record files: how soon
// their beginning is shown, the longest time the event loop waits
// meanwhile, and how long until all that is shown is read.

#include "records/viewer_logic.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "support/fake_platform.h"
#include "support/viewer_shown.h"
#include "ui/form2.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QAbstractItemView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace portena;

namespace {

constexpr int Runs = 5;
constexpr int PickRuns = 3;
constexpr int FolderFiles = 10000;
// A folder that years of lessons on one share could fill.
constexpr int HugeFolderFiles = 300000;
constexpr int Openings = 2;
constexpr qsizetype Megabyte = 1024 * 1024;
constexpr qsizetype WriteBlock = Megabyte;
constexpr double NanosecondsPerMillisecond = 1e6;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MedianMilliseconds(const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / NanosecondsPerMillisecond);
    }
    return Median(times);
}

void Report(const char* what, double milliseconds)
{
    std::printf("%-52s median of %d: %9.2f ms\n", what, Runs, milliseconds);
    std::fflush(stdout);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// The piece repeated to the given size, written a block at a time.
void WriteRepeated(const QString& path, const QByteArray& piece, qsizetype size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return;
    }
    QByteArray block;
    while (block.size() < WriteBlock)
        block += piece;
    for (qsizetype done = 0; done < size; done += block.size())
        file.write(block);
}

QByteArray RecordLine()
{
    QByteArray line;
    EncodeCp932(QStringLiteral("'738 ÷ 6 = ','123',○,35,12'"), line);
    return line + "\r\n";
}

struct PickFigures {
    double firstText = 0;      // from the click until its text is painted
    double longestStretch = 0; // the longest wait of the event loop
    double allRead = 0;        // until the last chunk is in the text box
};

// Picks the file in the open viewer and waits, in the event loop, until it
// is read; a zero timer notes every turn of the loop.
PickFigures Pick(RecordViewer& viewer, const QString& name)
{
    Form2& form = *viewer.form();
    auto* list = form.findChild<QAbstractItemView*>(QStringLiteral("File1"));
    const QModelIndexList rows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                      Qt::MatchExactly);
    list->clearSelection();
    QCoreApplication::processEvents();

    PickFigures figures;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows.first()).center());
    form.repaint();
    figures.firstText = clock.nsecsElapsed() / NanosecondsPerMillisecond;
    figures.longestStretch = figures.firstText;

    QEventLoop loop;
    QTimer turns;
    qint64 lastTurn = clock.nsecsElapsed();
    QObject::connect(&turns, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        figures.longestStretch = std::max(figures.longestStretch, (now - lastTurn) / NanosecondsPerMillisecond);
        lastTurn = now;
        if (!viewer.Reading()) {
            figures.allRead = now / NanosecondsPerMillisecond;
            loop.quit();
        }
    });
    turns.start(0);
    loop.exec();
    return figures;
}

void CreateEmptyFiles(const QString& folder, int count)
{
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QStringLiteral("せいと%1_0314_1025.REC").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return;
        }
    }
}

struct OpeningFigures {
    double longestWait = 0;   // the longest wait of the window's event loop
    double listFull = 0;      // from the click until every name is in the list
};

// Opens the viewer as Command20 does, from within the event loop; a zero
// timer notes every turn of the loop until the list holds every name, then
// hides the viewer.
OpeningFigures OpenOnFolder(RecordViewer& viewer, const QString& folder, int names)
{
    OpeningFigures figures;
    QElapsedTimer clock;
    QTimer turns;
    qint64 lastTurn = 0;
    QObject::connect(&turns, &QTimer::timeout, &turns, [&] {
        const qint64 now = clock.nsecsElapsed();
        figures.longestWait = std::max(figures.longestWait, (now - lastTurn) / NanosecondsPerMillisecond);
        lastTurn = now;
        Form2* form = viewer.form();
        if (!form || !form->isVisible())
            return;
        const auto* list = form->findChild<QAbstractItemView*>(QStringLiteral("File1"));
        if (list && list->model() && list->model()->rowCount() == names) {
            figures.listFull = now / NanosecondsPerMillisecond;
            form->hide();
        }
    });
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        turns.start(0);
        if (!viewer.Open(folder))
            std::fprintf(stderr, "the viewer did not open\n");
        turns.stop();
        loop.quit();
    });
    loop.exec();
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    // Measured without a display unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString folder = dir.path() + QLatin1Char('/');
    QDir(folder).mkdir(QStringLiteral("crowded"));
    const QString crowded = folder + QStringLiteral("crowded/");
    for (int i = 0; i < FolderFiles; ++i) {
        const QString name = QStringLiteral("せいと%1_0314_1025").arg(i, 5, 10, QLatin1Char('0'));
        WriteFile(crowded + name + (i % 2 ? QStringLiteral(".REC") : QStringLiteral(".dat")), "x\r\n");
    }

    struct Record {
        const char* name;
        QByteArray piece;
        qsizetype size;
    };
    const Record records[] = {
        {"lines5.REC", RecordLine(), 5 * Megabyte},
        {"lines50.REC", RecordLine(), 50 * Megabyte},
        {"oneline5.REC", QByteArray("x"), 5 * Megabyte},
        {"oneline50.REC", QByteArray("x"), 50 * Megabyte},
        {"empty50.REC", QByteArray("\r\n"), 50 * Megabyte},
    };
    for (const Record& record : records)
        WriteRepeated(folder + QLatin1String(record.name), record.piece, record.size);

    DiskFiles disk(dir.path(), dir.filePath(QStringLiteral("drives")));
    Form2 form;
    form.Load();
    form.show();
    QCoreApplication::processEvents();

    std::printf("record viewer, %d files in the folder (half .REC)\n", FolderFiles);
    RecordFolderListing listing;
    Report("list the crowded folder",
           MedianMilliseconds([&] { listing = ListRecordFiles(disk, crowded).value_or(RecordFolderListing{}); }));
    Report("fill File1 with the names", MedianMilliseconds([&] { form.SetEntries(listing.entries); }));
    form.hide();

    QDir(folder).mkdir(QStringLiteral("huge"));
    const QString huge = folder + QStringLiteral("huge/");
    CreateEmptyFiles(huge, HugeFolderFiles);
    {
        testing::FakeDialogs dialogs;
        RecordViewer viewer(disk, dialogs);
        std::printf("opening the viewer on %d record files: the window's longest wait / until the list is full\n",
                    HugeFolderFiles);
        for (int opening = 1; opening <= Openings; ++opening) {
            const OpeningFigures figures = OpenOnFolder(viewer, huge, HugeFolderFiles);
            std::printf("opening %d: %8.2f ms / %8.2f ms\n", opening, figures.longestWait, figures.listFull);
            std::fflush(stdout);
        }
    }

    std::printf("picking a record, median of %d: first text painted / longest wait of the event loop / all "
                "shown read (at most %lld characters, %lld lines)\n",
                PickRuns, static_cast<long long>(RecordReader::ShownCharacters),
                static_cast<long long>(RecordReader::ShownLines));
    testing::FakeDialogs dialogs;
    RecordViewer viewer(disk, dialogs);
    // The viewer lists its folder first; the picks begin once it is shown.
    const testing::WhenViewerShown picks([&](Form2& form) {
        for (const Record& record : records) {
            std::vector<double> first, longest, all;
            for (int run = 0; run < PickRuns; ++run) {
                const PickFigures figures = Pick(viewer, QLatin1String(record.name));
                first.push_back(figures.firstText);
                longest.push_back(figures.longestStretch);
                all.push_back(figures.allRead);
            }
            std::printf("%-16s %4lld MB: %8.2f ms / %8.2f ms / %9.2f ms\n", record.name,
                        static_cast<long long>(record.size / Megabyte), Median(first), Median(longest), Median(all));
            std::fflush(stdout);
        }
        form.hide();
    });
    viewer.Open(folder);
    return 0;
}
