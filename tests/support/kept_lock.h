// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Another program that keeps a write lock on a file, as a backup tool or a
// second computer on a share may: a forked child locks the whole file and
// keeps the lock until it is released or its time is up.

#include <QString>
#include <sys/types.h>

namespace portena::testing {

class KeptLock {
public:
    // Far longer than any click may wait.
    static constexpr int LongKeepMilliseconds = 20000;

    explicit KeptLock(const QString& path, int keepMilliseconds = LongKeepMilliseconds);
    ~KeptLock();
    KeptLock(const KeptLock&) = delete;
    KeptLock& operator=(const KeptLock&) = delete;

    // The child took the lock and keeps it until released or its time is up.
    bool Taken() const { return taken_; }
    // Lets the lock go and waits until the child is gone.
    void Release();

private:
    pid_t child_ = -1;
    int releaseFd_ = -1;   // closing it tells the child to let go
    bool taken_ = false;
};

} // namespace portena::testing
