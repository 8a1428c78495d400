// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The operating system's calls, wrapped once: a descriptor that closes
// itself, and the one retry of a call that a signal interrupted.

#include <QString>
#include <cerrno>
#include <utility>

namespace portena {

// Repeats a system call for as long as a signal interrupts it.
template <class Call>
auto RetryOnInterrupt(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and returns 0 or the errno of a failed close; EINTR is no
    // failure of the data on Linux, and the descriptor is freed either way.
    int Close();
    void Reset() { (void)Close(); }
    // Gives the descriptor up to whoever closes it now.
    [[nodiscard]] int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// The system's words for an error number.
QString SystemReason(int error);

// The processors this process may run on (its affinity, which a container
// or taskset may narrow), not those the machine has.
int UsableProcessors();

// Whether the folder lies on a network file system (NFS, SMB, CIFS...) or a
// FUSE one, where each open costs a round trip that many reads at once
// overlap; false when unknown.
bool OnNetworkFileSystem(const QString& path);

// Gives the pages the allocator holds free back to the system: after a
// burst of work on threads whose freed memory would otherwise stay counted.
void ReleaseFreeMemory();

} // namespace portena
