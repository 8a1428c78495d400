// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The real clock and random source.

#include "platform/platform.h"

#include <random>

namespace portena {

class SystemClock final : public Clock {
public:
    QString TimeText() const override;
    int Month() const override;
    int Day() const override;
    double SecondsSinceMidnight() const override;
    void Sleep(int milliseconds) override;
};

// Mersenne Twister; the top 53 bits of a draw scaled into [0, 1).
class MersenneRandom final : public RandomSource {
public:
    void Seed(quint32 seed) override;
    double Next() override;

private:
    std::mt19937_64 engine_;
};

// "HH:MM:SS" of a number of seconds since midnight.
QString TimeTextOf(int secondsSinceMidnight);

} // namespace portena
