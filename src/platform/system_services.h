// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Services of the operating system that the windows use, so that no layer
// above this one calls the system itself.

#include <cstddef>

namespace portena {

// Faults the pages of a memory range in for writing, leaving their contents
// as they are; does nothing where the system cannot. Blocks the calling
// thread while the pages come.
void PrefaultForWriting(const void* begin, std::size_t length);

// A shared library loaded by name and never unloaded: its threads and
// handlers may outlive whatever loaded it. Null when it cannot be loaded.
void* LoadLibraryForever(const char* name);
// A symbol of such a library, or null.
void* LibrarySymbol(void* library, const char* name);

} // namespace portena
