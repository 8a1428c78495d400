// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Question seconds counted as they come, in an array while they lie close
// together, as nearly all do: a count is one addition, and the counts come
// out sorted without sorting.

#include "records/class_summary.h"

#include <vector>

namespace portena {

class SecondsTally {
public:
    void Add(qint32 seconds)
    {
        const qint64 at = qint64(seconds) - base_;
        if (at >= 0 && at < qint64(near_.size()))
            ++near_[std::size_t(at)];
        else
            AddFar(seconds);
    }

    // Appends the counts to out, sorted by seconds and free of repeats, and
    // starts again from none; the room is kept.
    void MoveTo(std::vector<SecondsCount>& out);
    qint64 Bytes() const;

private:
    void AddFar(qint32 seconds);
    void Spread(qint32 seconds);

    qint32 base_ = 0;
    std::vector<qint32> near_;         // counts of base_, base_ + 1, ...
    std::vector<SecondsCount> far_;    // beyond the array's reach, in no order
    std::size_t farSettled_ = 0;       // far_ after it was last sorted
};

} // namespace portena
