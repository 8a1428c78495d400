// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/seconds_tally.h"

#include <algorithm>

namespace portena {

namespace {

// Room for seconds around the first one: a pupil's questions take a few
// seconds to a minute or so.
constexpr qint32 RoomBelow = 8;
constexpr qint32 RoomAbove = 56;
// The widest array of counts; seconds farther apart are kept as pairs.
constexpr qint64 MostNear = 4096;
// Pairs kept unsorted at most, beyond twice those sorted last.
constexpr std::size_t FarSlack = 256;

} // namespace

void SecondsTally::AddFar(qint32 seconds)
{
    if (near_.empty()) {
        base_ = seconds - RoomBelow;
        near_.assign(std::size_t(RoomBelow + RoomAbove), 0);
        ++near_[std::size_t(RoomBelow)];
        return;
    }
    const qint64 first = std::min<qint64>(base_, seconds);
    const qint64 last = std::max<qint64>(qint64(base_) + qint64(near_.size()) - 1, seconds);
    if (last - first + 1 <= MostNear) {
        Spread(seconds);
        return;
    }
    far_.push_back({seconds, 1});
    if (far_.size() > 2 * farSettled_ + FarSlack) {
        Settle(far_);
        farSettled_ = far_.size();
    }
}

// Widens the array to take seconds in, with room to spare on that side.
void SecondsTally::Spread(qint32 seconds)
{
    const qint64 oldLast = qint64(base_) + qint64(near_.size()) - 1;
    const qint64 first = seconds < base_ ? std::max<qint64>(qint64(seconds) - RoomBelow, oldLast - MostNear + 1) : base_;
    const qint64 last = seconds > oldLast ? std::min<qint64>(qint64(seconds) + RoomAbove, first + MostNear - 1) : oldLast;
    std::vector<qint32> wider(std::size_t(last - first + 1), 0);
    std::copy(near_.begin(), near_.end(), wider.begin() + (base_ - first));
    near_ = std::move(wider);
    base_ = qint32(first);
    ++near_[std::size_t(seconds - base_)];
}

void SecondsTally::MoveTo(std::vector<SecondsCount>& out)
{
    const std::size_t from = out.size();
    for (std::size_t i = 0; i < near_.size(); ++i)
        if (near_[i] != 0) {
            out.push_back({base_ + qint32(i), near_[i]});
            near_[i] = 0;
        }
    if (!far_.empty()) {
        std::vector<SecondsCount> merged(out.begin() + qsizetype(from), out.end());
        merged.insert(merged.end(), far_.begin(), far_.end());
        Settle(merged);
        out.resize(from);
        out.insert(out.end(), merged.begin(), merged.end());
        far_.clear();
        farSettled_ = 0;
    }
}

qint64 SecondsTally::Bytes() const
{
    return qint64(near_.capacity() * sizeof(qint32) + far_.capacity() * sizeof(SecondsCount));
}

} // namespace portena
