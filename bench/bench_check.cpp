// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The answer check as a pupil meets it.
//
// 1. On the real main window (offscreen): the time from the click on "ﾁｪｯｸ"
//    with the right answer typed until the next problem has been painted on
//    the board. The clock is a fake one, so the verdict flash takes no time;
//    the record files are real files in a temporary folder, so the fsync of
//    every answer line counts.
// 2. With the real clock: the processor time the process uses during a
//    check, nearly all of it the one to two seconds of the flash, against the
//    wall time.
// The window's checks run in four rounds, writing through the writer thread
// as the program does and straight onto the disk, the floor, in the order
// straight, thread, thread, straight; the ratio of their medians is shown.
// The resident memory is shown after the window's first paint, after the
// first set and after the last, so that growth over a lesson shows.
//
//   bench_check [checks [flashes]]

#include "board/board.h"
#include "support/fake_platform.h"
#include "platform/disk_files.h"
#include "platform/writer_thread_files.h"
#include "drill/drill.h"
#include "platform/system_platform.h"
#include "ui/form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace portena;

namespace {

constexpr int DefaultChecks = 300;
constexpr int DefaultFlashes = 3;
constexpr int QuestionsPerSet = 10;
constexpr int PaintLimitMilliseconds = 5000;
constexpr double Percentile99 = 0.99;
const QString Pupil = QStringLiteral("たろう");

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nearest rank.
double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto rank = std::size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

long ResidentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(int(qstrlen("VmRSS:"))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void TypeRightAnswer(Controls& controls, const Seat& seat)
{
    const int q = seat.QuestionNumber();
    const int remainder = int(seat.SeatWork.Get(RemainderSlot(q)));
    controls.SetText(ControlName("Text1", 0), QString::number(int(seat.SeatWork.Get(QuotientSlot(q)))));
    controls.SetText(ControlName("Text3", 0), remainder ? QString::number(remainder) : QString());
}

void Click(Form1& form, const QString& name)
{
    QTest::mouseClick(form.control(name), Qt::LeftButton);
}

struct CheckTimes {
    std::vector<double> untilReturn;
    std::vector<double> untilPainted;
};

// Adds checks more checks' times to times.
int CheckOnTheWindow(int checks, const QString& folder, bool writerThread, CheckTimes& times)
{
    testing::FakeClock clock;
    testing::FakeRandom random;
    testing::FakeDialogs dialogs;
    DiskFiles disk(QDir(folder).filePath(QStringLiteral("program")), QDir(folder).filePath(QStringLiteral("drives")));
    std::optional<WriterThreadFiles> threaded;
    Files* files = &disk;
    if (writerThread)
        files = &threaded.emplace(disk);
    Form1 form(Platform{clock, random, *files, dialogs});
    form.Load();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::printf("the window was never exposed\n");
        return 1;
    }
    PaintCounter counter;
    form.control(QStringLiteral("Picture1"))->installEventFilter(&counter);
    QCoreApplication::processEvents();
    const long residentAtStart = ResidentKib();
    long residentAfterFirstSet = 0;

    form.SetText(ControlName("Text2", 0), Pupil);
    Click(form, ControlName("Option3", 0));
    Click(form, ControlName("Command19", 0));
    const Seat& seat = form.drill().State().seat(1);

    std::vector<double>& untilReturn = times.untilReturn;
    std::vector<double>& untilPainted = times.untilPainted;
    const std::size_t goal = untilPainted.size() + std::size_t(checks);
    QElapsedTimer timer;
    while (untilPainted.size() < goal) {
        Click(form, ControlName("Command1", 0));
        // The last question of a set ends on a result page, not on a problem.
        for (int question = 1; question < QuestionsPerSet && untilPainted.size() < goal; ++question) {
            TypeRightAnswer(form, seat);
            QCoreApplication::processEvents();
            timer.start();
            Click(form, ControlName("Command5", 0));
            const qint64 returned = timer.nsecsElapsed();
            const int paintsAtReturn = counter.paints;
            while (counter.paints == paintsAtReturn && timer.elapsed() < PaintLimitMilliseconds)
                QCoreApplication::processEvents();
            const qint64 painted = timer.nsecsElapsed();
            if (counter.paints == paintsAtReturn || seat.QuestionNumber() != question + 1) {
                std::printf("question %d of a set: no next problem on the board\n", question);
                return 1;
            }
            untilReturn.push_back(double(returned) / 1e6);
            untilPainted.push_back(double(painted) / 1e6);
        }
        TypeRightAnswer(form, seat);
        Click(form, ControlName("Command5", 0));
        Click(form, ControlName("Command10", 0));
        QCoreApplication::processEvents();
        if (residentAfterFirstSet == 0)
            residentAfterFirstSet = ResidentKib();
    }
    if (residentAfterFirstSet == 0)
        residentAfterFirstSet = ResidentKib();
    std::printf("  resident memory (%s): %ld KiB after the first paint, %ld KiB after the first set, %ld KiB "
                "after the last\n",
                writerThread ? "writer thread" : "straight", residentAtStart, residentAfterFirstSet, ResidentKib());
    return 0;
}

void PrintTimes(const char* label, const CheckTimes& times)
{
    std::printf("  %s, click until the handler returns:      median %6.2f ms, 99th percentile %6.2f ms\n", label,
                Median(times.untilReturn), Percentile(times.untilReturn, Percentile99));
    std::printf("  %s, click until the next problem painted: median %6.2f ms, 99th percentile %6.2f ms\n", label,
                Median(times.untilPainted), Percentile(times.untilPainted, Percentile99));
}

int CompareOnTheWindow(int checks, const QString& folder)
{
    std::printf("check on the main window (offscreen), right answers, flash on a fake clock, fsync included, "
                "%d checks each way:\n",
                checks);
    CheckTimes straight;
    CheckTimes threaded;
    constexpr std::array RoundIsThreaded{false, true, true, false};
    const int perRound = std::max(1, checks / int(RoundIsThreaded.size() / 2));
    for (std::size_t round = 0; round < RoundIsThreaded.size(); ++round) {
        const bool writerThread = RoundIsThreaded[round];
        const QString roundFolder = QDir(folder).filePath(QString::number(round));
        QDir().mkpath(roundFolder);
        if (const int failed = CheckOnTheWindow(perRound, roundFolder, writerThread, writerThread ? threaded : straight))
            return failed;
    }
    PrintTimes("straight onto the disk", straight);
    PrintTimes("through the writer thread", threaded);
    std::printf("  writer thread / straight, median until painted: %.2f\n",
                Median(threaded.untilPainted) / Median(straight.untilPainted));
    return 0;
}

int FlashOnTheRealClock(int flashes, const QString& folder)
{
    SystemClock clock;
    MersenneRandom random;
    testing::FakeDialogs dialogs;
    testing::FakeControls controls;
    // As the program writes: through the writer thread.
    DiskFiles disk(QDir(folder).filePath(QStringLiteral("program")), QDir(folder).filePath(QStringLiteral("drives")));
    WriterThreadFiles files(disk);
    Board board;
    Drill drill(Platform{clock, random, files, dialogs}, board, controls);
    drill.Load();
    controls[ControlName("Text2", 0)].text = Pupil;
    controls[ControlName("Option3", 0)].value = true;
    drill.Command19_Click(0);
    drill.LevelButton_Click(1, 0);
    const Seat& seat = drill.State().seat(1);

    std::printf("processor use during a check with the real clock (the flash waits one to two seconds):\n");
    std::vector<double> shares;
    for (int flash = 0; flash < flashes; ++flash) {
        TypeRightAnswer(controls, seat);
        QElapsedTimer wall;
        const double cpuBefore = ProcessCpuMs();
        wall.start();
        drill.Command5_Click(0);
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        const double cpuMs = ProcessCpuMs() - cpuBefore;
        shares.push_back(100.0 * cpuMs / wallMs);
        std::printf("  check %d: wall %7.1f ms, processor %6.2f ms, %5.2f %%\n", flash + 1, wallMs, cpuMs,
                    shares.back());
    }
    std::printf("  median processor share: %.2f %% of one core\n", Median(shares));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int checks = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : DefaultChecks;
    const int flashes = argc >= 3 ? std::max(1, QByteArray(argv[2]).toInt()) : DefaultFlashes;
    QTemporaryDir window;
    QTemporaryDir flash;
    if (!window.isValid() || !flash.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    if (const int failed = CompareOnTheWindow(checks, window.path()))
        return failed;
    return FlashOnTheRealClock(flashes, flash.path());
}
