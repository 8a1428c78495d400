// Figures of the class summary: a school year of one class (35 pupils, 200
// record files each, about 40 lines a file) read and written as CSV, the
// time of a cold first reading and the median of warm ones, and the
// program's peak memory.
//
//   bench_summary [FOLDER]
//
// With FOLDER the class is written there and kept, to time the real
// "portena --summary FOLDER" against it.

#include "support/class_fixture.h"
#include "platform/cp932.h"
#include "records/summary_reading.h"
#include "problems/levels.h"
#include "records/record_format.h"
#include "records/summary_csv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <vector>

using namespace portena;
using portena::testing::ReadFolderOnDisk;

namespace {

constexpr int Pupils = 35;
constexpr int FilesPerPupil = 200;
constexpr int SetsPerFile = 3;
constexpr int QuestionsPerSet = 10;
constexpr int Runs = 5;
constexpr int KilobytesPerMegabyte = 1024;

QString TimeText(int seconds)
{
    return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
}

// One Start of a pupil: a header, then sets of ten questions, some missed
// once or thrice, each set closed by a menu return.
QByteArray RecordFile(const QString& name, std::mt19937& random)
{
    std::uniform_int_distribution<int> level(FirstLevel, LastLevel);
    std::uniform_int_distribution<int> divisor(2, 9);
    std::uniform_int_distribution<int> quotient(2, 99);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> seconds(3, 40);
    constexpr int WrongOnceBelow = 20;
    constexpr int MissedBelow = 25;
    constexpr int StartOfDay = 9 * 3600;

    QStringList lines{HeaderLine(name)};
    int clock = StartOfDay;
    for (int set = 0; set < SetsPerFile; ++set) {
        lines << LevelStartLine(level(random), TimeText(clock));
        int total = 0;
        for (int question = 0; question < QuestionsPerSet; ++question) {
            const int d = divisor(random);
            const int q = quotient(random);
            const QString problem = QStringLiteral("%1 ÷ %2 = ").arg(d * q).arg(d);
            // Most right at once, some right at the second try, a few missed.
            const int roll = percent(random);
            const bool missed = roll >= WrongOnceBelow && roll < MissedBelow;
            const int tries = roll < WrongOnceBelow ? 2 : missed ? 3 : 1;
            for (int attempt = 1; attempt <= tries; ++attempt) {
                const int took = seconds(random);
                total += took;
                const bool right = attempt == tries && !missed;
                lines << (right ? CorrectAnswerLine(problem, QString::number(q), total, took)
                                : WrongAnswerLine(problem, QString::number(q + 1), total, took));
            }
        }
        clock += total;
        lines << MenuReturnLine(TimeText(clock));
    }
    QByteArray bytes;
    for (const QString& line : lines) {
        QByteArray encoded;
        EncodeCp932(line, encoded);
        bytes += encoded + "\r\n";
    }
    return bytes;
}

qint64 WriteClass(const QString& folder)
{
    QDir().mkpath(folder);
    std::mt19937 random(1);
    qint64 lines = 0;
    const QDate first(2005, 4, 8);
    for (int pupil = 0; pupil < Pupils; ++pupil) {
        const QString name = QStringLiteral("児童%1").arg(pupil + 1, 2, 10, QLatin1Char('0'));
        for (int file = 0; file < FilesPerPupil; ++file) {
            const QDate day = first.addDays(file * 365 / FilesPerPupil);
            const QString fileName = QStringLiteral("%1_%2_%3.REC")
                                         .arg(name, day.toString(QStringLiteral("MMdd")))
                                         .arg(1000 + file % 50, 4, 10, QLatin1Char('0'));
            const QByteArray bytes = RecordFile(name, random);
            lines += bytes.count('\n');
            QFile out(QDir(folder).filePath(fileName));
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
                return -1;
            }
            out.close();
            out.open(QIODevice::ReadWrite);
            out.setFileTime(day.startOfDay(), QFileDevice::FileModificationTime);
        }
    }
    return lines;
}

double Milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

long PeakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.filePath(QStringLiteral("class"));
    const long before = PeakKilobytes();
    const qint64 lines = WriteClass(folder);
    if (lines < 0)
        return 1;
    std::printf("class: %d pupils x %d files, %lld lines\n", Pupils, FilesPerPupil, static_cast<long long>(lines));

    // The files were just written, so they are in the page cache: "cold"
    // is the first reading of this process, not of the disk.
    std::vector<double> times;
    qsizetype csvBytes = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const FileResult<ClassSummary> records = ReadFolderOnDisk(folder);
        const QByteArray csv = records ? SummaryCsv(*records) : QByteArray();
        times.push_back(Milliseconds(timer));
        csvBytes = csv.size();
    }
    const double cold = times.front();
    std::sort(times.begin(), times.end());
    std::printf("read and CSV, first run:            %8.1f ms\n", cold);
    std::printf("read and CSV, median of %d runs:     %8.1f ms\n", Runs, times[times.size() / 2]);
    std::printf("CSV size:                           %8lld bytes\n", static_cast<long long>(csvBytes));
    std::printf("peak resident memory:               %8.1f MB (%.1f MB before writing the class)\n",
                double(PeakKilobytes()) / KilobytesPerMegabyte, double(before) / KilobytesPerMegabyte);
    return 0;
}
