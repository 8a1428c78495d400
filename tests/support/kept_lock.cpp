// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/kept_lock.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace portena::testing {

namespace {

constexpr char TakenByte = '1';
constexpr char FailedByte = '0';

// Runs only in the forked child: it reports one byte on readyFd, then keeps the lock until
// releaseFd signals; _exit skips the exit handlers and destructors the child shares with the test
// process.
[[noreturn]] void KeepLock(const QByteArray& path, int keepMilliseconds, int readyFd, int releaseFd)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    // Zeroed l_start and l_len lock from the start to the end of the file, however far it grows.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // F_SETLK does not wait, so a lock another process already holds reports FailedByte at once;
    // the lock has to be taken in a separate process because fcntl locks belong to processes and
    // never block their own holder.
    const bool taken = fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0;
    const char report = taken ? TakenByte : FailedByte;
    if (::write(readyFd, &report, 1) != 1 || !taken)
        ::_exit(EXIT_FAILURE);
    // Until the test closes its end of the pipe, or the time is up.
    pollfd release{releaseFd, POLLIN, 0};
    // poll returns when the test closes the write end (EOF makes the pipe readable) or when
    // keepMilliseconds runs out; an interrupted poll starts over with the full time.
    while (::poll(&release, 1, keepMilliseconds) < 0 && errno == EINTR) {
    }
    ::_exit(EXIT_SUCCESS);
}

} // namespace

KeptLock::KeptLock(const QString& path, int keepMilliseconds)
{
    const QByteArray native = QFile::encodeName(path);
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    if (::pipe2(release, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    // If fork fails, child_ is -1, the read below gets EOF once ready[1] is closed, and taken_
    // stays false.
    child_ = ::fork();
    if (child_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        KeepLock(native, keepMilliseconds, ready[1], release[0]);
    }
    ::close(ready[1]);
    ::close(release[0]);
    releaseFd_ = release[1];
    char report = FailedByte;
    ssize_t got;
    do {
        got = ::read(ready[0], &report, 1);
    } while (got < 0 && errno == EINTR);
    ::close(ready[0]);
    // All three must hold: a child exists, exactly one byte arrived, and that byte is TakenByte.
    taken_ = child_ > 0 && got == 1 && report == TakenByte;
}

KeptLock::~KeptLock()
{
    Release();
}

void KeptLock::Release()
{
    if (releaseFd_ >= 0) {
        ::close(releaseFd_);
        releaseFd_ = -1;
    }
    if (child_ > 0) {
        // Reaping the child guarantees the lock is gone, since its exit drops it; the -1 resets
        // make a second Release, such as the destructor's, do nothing.
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
    taken_ = false;
}

} // namespace portena::testing
