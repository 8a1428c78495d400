// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Work cut into parts that need nothing of one another, done side by side
// on the processors the process may use.

#include "platform/system_calls.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <type_traits>
#include <vector>

namespace portena {

// The results of work(0) to work(parts - 1), in that order. The threads,
// the calling one among them, take the next part as each is done, so parts
// of uneven cost even out; work runs on several threads at once.
template <class Work>
auto MapParts(std::size_t parts, const Work& work)
{
    using Result = std::invoke_result_t<const Work&, std::size_t>;
    // Its bits share bytes that two threads would write at once.
    static_assert(!std::is_same_v<Result, bool>, "std::vector<bool> cannot take results side by side");
    std::vector<Result> results(parts);
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t part = next++; part < parts; part = next++)
            results[part] = work(part);
    };
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < std::min(parts, std::size_t(UsableProcessors())); ++i)
        helpers.emplace_back(take);
    take();
    helpers.clear();   // joined before the results leave
    return results;
}

} // namespace portena
