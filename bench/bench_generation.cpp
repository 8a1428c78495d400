// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Problems generated per second at each level: a million problems a level,
// in sets of ten on a fresh seat, so that the recent-quotient windows work
// as in a lesson.

#include "problems/generation.h"
#include "state/seat_state.h"
#include "platform/system_platform.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace portena;

int main()
{
    constexpr int Problems = 1000000;
    constexpr int SetSize = 10;
    MersenneRandom random;
    random.Seed(37533);

    std::printf("%-6s %10s %12s %14s %10s\n", "level", "problems", "seconds", "problems/s", "draws/pb");
    long long checksum = 0;
    for (int level = FirstLevel; level <= LastLevel; ++level) {
        // Count the draws through a wrapper around the real source.
        struct Counting final : RandomSource {
            RandomSource& inner;
            long long draws = 0;
            explicit Counting(RandomSource& r) : inner(r) {}
            void Seed(quint32 seed) override { inner.Seed(seed); }
            double Next() override { ++draws; return inner.Next(); }
        } counting(random);

        QElapsedTimer timer;
        timer.start();
        for (int made = 0; made < Problems; made += SetSize) {
            Seat seat;
            for (int n = 0; n < SetSize; ++n)
                checksum += GenerateProblem(seat, level, AdvanceQuestion(seat), counting).Dividend;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("%-6d %10d %12.3f %14.0f %10.2f\n", level, Problems, seconds, Problems / seconds,
                    double(counting.draws) / Problems);
    }
    std::printf("(checksum %lld)\n", checksum);
    return 0;
}
