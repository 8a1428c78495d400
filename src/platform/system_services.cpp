// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/system_services.h"

#include <cstdint>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace portena {

void PrefaultForWriting(const void* begin, std::size_t length)
{
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Rounds begin down to its page start, as madvise needs; the mask works because the page size
    // is a power of two, so with 4096-byte pages 0x12345 becomes 0x12000.
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(begin) + length;
    if (end <= first)
        return;
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

void* LoadLibraryForever(const char* name)
{
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at a first
    // call; RTLD_LOCAL keeps the library's symbols out of later global lookups.
    return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const char* name)
{
    return library ? ::dlsym(library, name) : nullptr;
}

} // namespace portena
