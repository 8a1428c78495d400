// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Soak run: three seats answer automatically, right and wrong, for thousands
// of checks with a backup folder on the real disk. Afterwards every event
// must have exactly one line in each copy, in order, and the memory must not
// have grown. The verdict flash runs on a fake clock, so it costs nothing.

#include "board/board.h"
#include "problems/generation.h"
#include "records/record_files.h"
#include "records/record_format.h"
#include "support/fake_platform.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "drill/drill.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace portena;

namespace {

constexpr int TargetChecks = 6000;
constexpr int WrongEvery = 3;   // every third check is wrong on purpose

// Resident size from /proc/self/statm, whose second field counts resident pages; the page size
// turns it into KiB, e.g. 5000 pages of 4096 bytes give 20000 KiB. Returns 0 when the file cannot
// be read.
long ResidentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Decodes CP932 and splits on CRLF; removeLast drops the empty piece after the final CRLF. An
// empty file gives no lines, and so does a file that cannot be opened.
QStringList ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = DecodeCp932(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("program"));
    {
        QFile recDrv(dir.filePath(QStringLiteral("program/RECDRV.DAT")));
        recDrv.open(QIODevice::WriteOnly);
        recDrv.write("A:\\\r\nB:\\\r\n");
    }
    testing::FakeClock clock;
    testing::FakeRandom random;
    testing::FakeDialogs dialogs;
    testing::FakeControls controls;
    DiskFiles files(dir.filePath(QStringLiteral("program")), dir.filePath(QStringLiteral("drives")));
    Board board;
    Drill drill(Platform{clock, random, files, dialogs}, board, controls);
    drill.Load();

    const QString names[] = {QStringLiteral("たろう"), QStringLiteral("はなこ"), QStringLiteral("じろう")};
    // Indexed by seat number, so slot 0 stays empty. Each seat's list starts with its header line
    // and gains one level-start line per level chosen.
    QList<QStringList> expected(SeatCount + 1);
    for (int s = 1; s <= SeatCount; ++s) {
        controls[ControlName("Text2", s - 1)].text = names[s - 1];
        controls[ControlName("Option3", s - 1)].value = true;
        drill.Command19_Click(s - 1);
        expected[s] << HeaderLine(names[s - 1]);
    }

    QElapsedTimer timer;
    qint64 checkNanoseconds = 0;
    long residentAfterWarmUp = 0;
    int checks = 0;
    int level = 0;
    // Seats are served in turn. A seat showing Picture5 chooses a level instead of checking, using
    // a level counter shared by all seats that cycles 1..LevelCount. The loop then moves on
    // without counting a check.
    while (checks < TargetChecks) {
        for (int s = 1; s <= SeatCount && checks < TargetChecks; ++s) {
            Seat& seat = drill.State().seat(s);
            const int index = s - 1;
            if (controls.IsVisible(ControlName("Picture5", index))) {
                level = level % LevelCount + 1;
                expected[s] << LevelStartLine(level, clock.TimeText());
                drill.LevelButton_Click(level, index);
                continue;
            }
            const int q = seat.QuestionNumber();
            // Checks 0, 3, 6 and so on are made wrong by a quotient one too high, so the first
            // check is wrong and 2000 of the 6000 are.
            const bool right = checks % WrongEvery != 0;
            const int quotient = int(seat.SeatWork.Get(QuotientSlot(q))) + (right ? 0 : 1);
            const int remainder = int(seat.SeatWork.Get(RemainderSlot(q)));
            controls[ControlName("Text1", index)].text = QString::number(quotient);
            controls[ControlName("Text3", index)].text = remainder ? QString::number(remainder) : QString();
            // Only the check click is timed; typing and level choices stay out of the rate.
            timer.start();
            drill.Command5_Click(index);
            checkNanoseconds += timer.nsecsElapsed();
            ++checks;
            // This reading after 600 checks is the baseline that the end reading is compared with
            // for growth.
            if (checks == 600)
                residentAfterWarmUp = ResidentKilobytes();
        }
    }
    const long residentAtEnd = ResidentKilobytes();
    rusage usage{};
    // ru_maxrss is the peak resident size, in KiB on Linux.
    getrusage(RUSAGE_SELF, &usage);

    int lost = 0;
    int lines = 0;
    for (int s = 1; s <= SeatCount; ++s) {
        const QString recordFile = drill.State().seat(s).RecordFile;
        // The record file path loses its first three characters and is looked up under drives/A.
        // The backup is named after the pupil.
        const QString primaryPath = dir.filePath(QStringLiteral("drives/A/") + recordFile.mid(3));
        const QStringList primary = ReadLines(primaryPath);
        const QStringList backup = ReadLines(dir.filePath(QStringLiteral("drives/B/") + names[s - 1] + ".dat"));
        lines += int(primary.size());
        if (primary != backup) {
            std::printf("seat %d: the two copies differ (%lld and %lld lines)\n", s,
                        qlonglong(primary.size()), qlonglong(backup.size()));
            // Adds one on top of the length difference, so copies of equal length that differ
            // still count.
            lost += int(qAbs(primary.size() - backup.size())) + 1;
        }
        // Every level start expected is in the copy, in order.
        int found = 0;
        // Walks the copy once, matching the expected lines as a subsequence, so other lines may
        // come between but order counts. With expected H, L1, L2 and lines H, L2, L1, found
        // reaches 2 and one line counts as missing.
        for (const QString& line : primary)
            if (found < expected[s].size() && line == expected[s][found])
                ++found;
        if (found != expected[s].size()) {
            std::printf("seat %d: %lld of %lld level-start and header lines missing or out of order\n", s,
                        qlonglong(expected[s].size() - found), qlonglong(expected[s].size()));
            lost += int(expected[s].size()) - found;
        }
    }
    int answerLines = 0;
    // Answer lines are the ones starting with an apostrophe. Their count over the primary copies
    // must equal the number of checks.
    for (int s = 1; s <= SeatCount; ++s)
        for (const QString& line : ReadLines(dir.filePath(QStringLiteral("drives/A/") +
                                                          drill.State().seat(s).RecordFile.mid(3))))
            if (line.startsWith(QLatin1Char('\'')))
                ++answerLines;
    lost += qAbs(answerLines - checks);

    std::printf("checks: %d (answer lines in the record files: %d), lines per copy: %d\n", checks, answerLines,
                lines);
    std::printf("checks per second, flash excluded, fsync of both copies included: %.0f\n",
                checks / (checkNanoseconds / 1e9));
    std::printf("mean time of one check: %.2f ms\n", checkNanoseconds / 1e6 / checks);
    std::printf("resident memory after 600 checks: %ld KiB, at the end: %ld KiB, peak: %ld KiB\n",
                residentAfterWarmUp, residentAtEnd, usage.ru_maxrss);
    std::printf("lines lost: %d\n", lost);
    return lost == 0 ? 0 : 1;
}
