// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Record lines through AppendRecordLine onto the real disk, fsync included:
// lines per second and the latency of one line (median, 99th percentile),
// once with the record file alone and once with its backup copy; each
// through the writer thread, as the program writes, and straight onto the
// disk, the floor, in alternating rounds of the same run.

#include "records/record_files.h"
#include "records/record_format.h"
#include "state/seat_state.h"
#include "support/fake_platform.h"
#include "platform/disk_files.h"
#include "platform/writer_thread_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace portena;

namespace {

// With no argument Run asks for this many lines in each mode and spreads them over the rounds.
constexpr int DefaultLines = 1000;
// Each round writes once straight and once through the writer thread; with 1000 lines that is 100
// lines per mode per round.
constexpr int Rounds = 10;
constexpr int Seat = 1;
constexpr double NanosPerMilli = 1e6;
constexpr double NanosPerSecond = 1e9;
constexpr double Median = 0.5;
constexpr double Percentile99 = 0.99;

// Nearest-rank quantile on a sorted copy at index ceil(q·n)−1. With 1000 times the median, q 0.5,
// is element 499, the 500th smallest. The min keeps the index inside the vector when the product
// rounds above n.
double Quantile(std::vector<qint64> sorted, double q)
{
    std::sort(sorted.begin(), sorted.end());
    const auto at = std::size_t(std::ceil(q * double(sorted.size()))) - 1;
    return double(sorted[std::min(at, sorted.size() - 1)]);
}

// Per-line times in nanoseconds, and the summed time of the write loops, gathered over every round
// of one mode.
struct Latencies {
    std::vector<qint64> nanos;
    qint64 totalNanos = 0;
};

// Writes lines more record lines and adds their times to into.
void Round(bool withBackup, bool writerThread, int lines, Latencies& into)
{
    // A fresh temporary folder per round means each round starts on newly created record files
    // rather than growing an earlier round's file.
    QTemporaryDir dir;
    DiskFiles disk(dir.filePath(QStringLiteral("program")), dir.filePath(QStringLiteral("drives")));
    // Declared after disk, so the writer-thread wrapper is destroyed before the disk files it
    // wraps.
    std::optional<WriterThreadFiles> threaded;
    Files* files = &disk;
    if (writerThread)
        files = &threaded.emplace(disk);
    testing::FakeClock clock;
    DrillState state;
    // Setting a backup folder is the only difference between the two runs main makes.
    if (withBackup)
        state.BackupFolder = QStringLiteral("B:\\");
    CreateSeatRecords(state, Seat, QStringLiteral("たろう"), clock, *files);

    const QString line = CorrectAnswerWithRemainderLine(QStringLiteral("86 ÷ 3 = "), QStringLiteral("28"),
                                                        QStringLiteral("2"), 61, 20);
    // Only the write loop is timed; creating the seat records and tearing down the files are left
    // out.
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < lines; ++i) {
        QElapsedTimer one;
        one.start();
        AppendRecordLine(state, Seat, line, *files);
        into.nanos.push_back(one.nsecsElapsed());
    }
    into.totalNanos += total.nsecsElapsed();
}

QString Figures(const QString& label, const Latencies& l)
{
    const double seconds = double(l.totalNanos) / NanosPerSecond;
    return QStringLiteral("%1: %2 lines, %3 lines/s, median %4 ms, p99 %5 ms")
        .arg(label)
        .arg(l.nanos.size())
        .arg(qRound(double(l.nanos.size()) / seconds))
        .arg(Quantile(l.nanos, Median) / NanosPerMilli, 0, 'f', 3)
        .arg(Quantile(l.nanos, Percentile99) / NanosPerMilli, 0, 'f', 3);
}

// Both modes share every round, straight first, so a slow stretch of the machine falls on both
// alike. Below 10 lines each mode still writes one line per round, ten in all.
void Run(QTextStream& out, const QString& label, bool withBackup, int lines)
{
    Latencies floor;
    Latencies threaded;
    const int perRound = std::max(1, lines / Rounds);
    for (int round = 0; round < Rounds; ++round) {
        Round(withBackup, false, perRound, floor);
        Round(withBackup, true, perRound, threaded);
    }
    // Ratios above 1 mean the writer thread is slower. The lines-per-second figure is the threaded
    // rate over the straight rate: total straight time over total threaded time, scaled by the
    // line counts, which are equal here.
    out << Figures(label + QStringLiteral(", straight onto the disk"), floor) << '\n'
        << Figures(label + QStringLiteral(", through the writer thread"), threaded) << '\n'
        << label << QStringLiteral(": writer thread / straight, median ")
        << QString::number(Quantile(threaded.nanos, Median) / Quantile(floor.nanos, Median), 'f', 2)
        << QStringLiteral(", lines per second ")
        << QString::number(double(floor.totalNanos) / double(threaded.totalNanos) * double(threaded.nanos.size())
                               / double(floor.nanos.size()),
                           'f', 2)
        << '\n';
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A non-numeric argument reads as 0 and is raised to 1.
    const int lines = args.size() > 1 ? std::max(1, args.at(1).toInt()) : DefaultLines;

    QTextStream out(stdout);
    Run(out, QStringLiteral("record file only"), false, lines);
    Run(out, QStringLiteral("record file and backup"), true, lines);
    return 0;
}
