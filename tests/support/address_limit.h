// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Runs a piece of a test in a forked child whose address space is limited,
// so that a runaway allocation ends the child, not the test run.

#include <QtGlobal>
#include <functional>

namespace portena::testing {

// The sanitizer reserves terabytes of shadow memory up front, so no limit
// on the address space can be set under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSanitized = true;
#else
inline constexpr bool AddressSanitized = false;
#endif
#else
inline constexpr bool AddressSanitized = false;
#endif

enum class ChildEnd { Passed, Failed, Threw, Died, Hung, NotStarted };

// The child may use headroom bytes beyond what this process maps now; it
// passes when body returns true. A child still running after watchdogSeconds
// is killed and reported as hung.
ChildEnd RunWithAddressLimit(qint64 headroom, int watchdogSeconds, const std::function<bool()>& body);

const char* Describe(ChildEnd end);

} // namespace portena::testing
