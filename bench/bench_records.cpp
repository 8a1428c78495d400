// Record lines through AppendRecordLine onto the real disk, fsync included:
// lines per second and the latency of one line (median, 99th percentile),
// once with the record file alone and once with its backup copy.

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
#include <vector>

using namespace portena;

namespace {

constexpr int DefaultLines = 500;
constexpr int Seat = 1;
constexpr double NanosPerMilli = 1e6;
constexpr double NanosPerSecond = 1e9;
constexpr double Median = 0.5;
constexpr double Percentile99 = 0.99;

double Quantile(std::vector<qint64> sorted, double q)
{
    std::sort(sorted.begin(), sorted.end());
    const auto at = std::size_t(std::ceil(q * double(sorted.size()))) - 1;
    return double(sorted[std::min(at, sorted.size() - 1)]);
}

void Run(QTextStream& out, const QString& label, bool withBackup, int lines)
{
    QTemporaryDir dir;
    // As the program writes: through the writer thread.
    DiskFiles disk(dir.filePath(QStringLiteral("program")), dir.filePath(QStringLiteral("drives")));
    WriterThreadFiles files(disk);
    testing::FakeClock clock;
    DrillState state;
    if (withBackup)
        state.BackupFolder = QStringLiteral("B:\\");
    CreateSeatRecords(state, Seat, QStringLiteral("たろう"), clock, files);

    const QString line = CorrectAnswerWithRemainderLine(QStringLiteral("86 ÷ 3 = "), QStringLiteral("28"),
                                                        QStringLiteral("2"), 61, 20);
    std::vector<qint64> nanos;
    nanos.reserve(std::size_t(lines));
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < lines; ++i) {
        QElapsedTimer one;
        one.start();
        AppendRecordLine(state, Seat, line, files);
        nanos.push_back(one.nsecsElapsed());
    }
    const double seconds = double(total.nsecsElapsed()) / NanosPerSecond;

    out << label << ": " << lines << " lines, " << qRound(lines / seconds) << " lines/s, median "
        << QString::number(Quantile(nanos, Median) / NanosPerMilli, 'f', 3) << " ms, p99 "
        << QString::number(Quantile(nanos, Percentile99) / NanosPerMilli, 'f', 3) << " ms\n";
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int lines = args.size() > 1 ? std::max(1, args.at(1).toInt()) : DefaultLines;

    QTextStream out(stdout);
    Run(out, QStringLiteral("record file only"), false, lines);
    Run(out, QStringLiteral("record file and backup"), true, lines);
    return 0;
}
