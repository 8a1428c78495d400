// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Time per ShowNextProblem call on the offscreen platform, with the drawing
// primitives it is made of timed alone for comparison. Wall time suffers when
// other work shares the cores, so the thread's own CPU time is printed too.

#include "board/board.h"
#include "drill/show_next_problem.h"
#include "problems/generation.h"
#include "state/seat_state.h"
#include "support/fake_platform.h"

#include <QGuiApplication>
#include <ctime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace portena;

namespace {
constexpr int Calls = 20000;
constexpr int WarmUpCalls = 300;
constexpr int PrimitiveCalls = 20000;
constexpr int SetSize = 10;
// The fake clock moves on by this many seconds before each call, so successive problems see time
// passing as in a lesson.
constexpr double SecondsBetweenProblems = 7.3;
constexpr quint32 Seed = 20240401;
constexpr double MedianQuantile = 0.5;
constexpr double HighQuantile = 0.99;

using WallClock = std::chrono::steady_clock;

double Micros(WallClock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// CPU time of the calling thread alone, in microseconds, so time that other work takes from the
// core is not counted.
double ThreadCpuMicros()
{
    constexpr double MicrosPerSecond = 1e6;
    constexpr double MicrosPerNano = 1e-3;
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * MicrosPerSecond + double(now.tv_nsec) * MicrosPerNano;
}

// Takes index floor(q·(n−1)) in a sorted copy, with no interpolation. With 20000 samples the
// median is element 9999 and p99 is element 19799, since 0.99 × 19999 = 19799.01.
double Quantile(std::vector<double> sorted, double q)
{
    std::sort(sorted.begin(), sorted.end());
    const auto at = std::size_t(q * double(sorted.size() - 1));
    return sorted[at];
}

void Report(const char* what, const char* clockName, const std::vector<double>& micros)
{
    double sum = 0;
    for (double m : micros)
        sum += m;
    std::printf("%-34s %-4s n=%6zu  median %8.2f us  p99 %8.2f us  mean %8.2f us  max %9.2f us\n", what,
                clockName, micros.size(), Quantile(micros, MedianQuantile), Quantile(micros, HighQuantile),
                sum / double(micros.size()), *std::max_element(micros.begin(), micros.end()));
}

// The wall clock is read before and after the CPU clock, so each wall interval encloses its CPU
// interval. The action is given the call index.
void TimeEach(const char* what, int count, const std::function<void(int)>& action)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    wall.reserve(std::size_t(count));
    cpu.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto start = WallClock::now();
        const double cpuStart = ThreadCpuMicros();
        action(i);
        cpu.push_back(ThreadCpuMicros() - cpuStart);
        wall.push_back(Micros(WallClock::now() - start));
    }
    Report(what, "wall", wall);
    Report(what, "cpu", cpu);
}
} // namespace

int main(int argc, char** argv)
{
    // Set unconditionally, so the run is offscreen whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    DrillState state;
    Board board;
    testing::FakeControls controls;
    testing::FakeClock clock;
    testing::FakeRandom random;
    random.Seed(Seed);

    // Three seats take turns; each runs sets of ten through the eight levels.
    int nextLevel = 0;
    // Seats take turns by i % SeatCount + 1. A seat with no level yet, or with a finished set of
    // ten, gets cleared work, a start time from the fake clock and the next level. Levels cycle
    // 1..LevelCount, so nextLevel 0 gives level 1.
    auto putUp = [&](int i) {
        const int seatNumber = i % SeatCount + 1;
        Seat& seat = state.seat(seatNumber);
        state.CurrentSeat = qint16(seatNumber);
        if (seat.SeatLevel == 0 || seat.QuestionNumber() >= SetSize) {
            seat.SeatLevel = qint16(nextLevel % LevelCount + 1);
            ++nextLevel;
            seat.SeatWork.Clear();
            seat.StartTime = RoundHalfEven(clock.SecondsSinceMidnight());
        }
        clock.Advance(SecondsBetweenProblems);
        ShowNextProblem(state, board, controls, clock, random);
    };
    // The warm-up calls are untimed. The timed calls carry on from the state they leave, with i
    // starting again at 0.
    for (int i = 0; i < WarmUpCalls; ++i)
        putUp(i);
    TimeEach("ShowNextProblem", Calls, putUp);

    const QString levelLine = QStringLiteral("レベル 8 ( 5)  せいせき：○×△○");
    const QString problemLine = QStringLiteral("1000 ÷ 20 =");
    board.FillStyle = Board::Solid;
    // Cycles through the seat bands, so the rectangle lands where each seat's panel does.
    TimeEach("  panel RoundRect", PrimitiveCalls, [&](int i) {
        const int off = SeatBandOffset(i % SeatCount + 1);
        board.RoundRect(PanelLeft, off + PanelTop, PanelRight, off + PanelBottom, PanelCorner, PanelCorner);
    });
    TimeEach("  Print level line", PrimitiveCalls, [&](int) {
        // The print position is reset on each call, so every Print starts from the same place.
        board.CurrentX = LevelLineX;
        board.CurrentY = LevelLineY;
        board.Print(levelLine);
    });
    TimeEach("  TextWidth problem line", PrimitiveCalls, [&](int) { board.TextWidth(problemLine); });
    TimeEach("  TextWidth, size switching 18/24", PrimitiveCalls, [&](int i) {
        // Odd calls use the small size and even calls the default, so every measurement follows a
        // call made at the other size.
        board.FontSize = i % 2 ? SmallInstructionPoints : Board::DefaultFontPoints;
        board.TextWidth(problemLine);
    });
    return 0;
}
