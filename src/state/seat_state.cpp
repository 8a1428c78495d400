// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state/seat_state.h"

#include "platform/platform.h"

#include <cmath>

namespace portena {

// A slot below 0 or past the stored ones reads as 0, which is what lets Set skip storing zeros
// past the end.
float WorkTable::Get(int slot) const
{
    if (slot < 0 || slot >= int(slots_.size()))
        return 0.0f;
    return slots_[std::size_t(slot)];
}

void WorkTable::Set(int slot, float value)
{
    if (slot < 0)
        return;
    // The size doubles until the slot fits: from 1001 slots, setting slot 1500 grows the table to
    // 2002, and every new slot reads 0.
    if (slot >= int(slots_.size())) {
        if (value == 0.0f)
            return;   // unstored slots already read as 0
        std::size_t size = slots_.size();
        while (size <= std::size_t(slot))
            size *= 2;
        slots_.resize(size, 0.0f);
    }
    slots_[std::size_t(slot)] = value;
}

void WorkTable::Clear()
{
    // This also shrinks a grown table back to InitialSlots, dropping the slots a long set added.
    slots_.assign(InitialSlots, 0.0f);
}

qint32 RoundHalfEven(double value)
{
    // 2.5 gives 2 and 3.5 gives 4; the result is cut to 32 bits.
    return qint32(std::nearbyint(value));   // the default rounding mode is to nearest, ties to even
}

void UpdateElapsedTime(DrillState& state, const Clock& clock)
{
    Seat& seat = state.seat(state.CurrentSeat);
    qint32 elapsed = RoundHalfEven(clock.SecondsSinceMidnight() - seat.StartTime);
    // A negative difference means the clock passed midnight after StartTime, so one SecondsPerDay
    // is added.
    if (elapsed < 0)
        elapsed += SecondsPerDay;
    seat.ElapsedTime = elapsed;
}

QString MarkText(float code)
{
    if (code == float(MarkFirstTry))
        return RightMark;
    if (code == float(MarkLaterTry))
        return LaterMark;
    if (code == float(MarkWrongThrice))
        return WrongMark;
    // MarkOpen and any code not listed above give the empty string.
    return {};
}

} // namespace portena
