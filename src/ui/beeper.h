// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The beep of the verdict flash: a short generated tone played through the
// sound server on a worker thread, so a check never waits for sound. Without
// a server it falls back to the window system's bell.

#include <memory>

namespace portena {

// Create and destroy it while the QApplication exists; the destructor joins
// the worker, cutting a tone short.
class Beeper final {
public:
    explicit Beeper(bool silent = false);
    ~Beeper();
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;

    // Returns at once. A beep asked for while another is waiting to start is
    // not queued again.
    void Beep();
    void SetSilent(bool silent);

    // Beeps finished so far, through the server or through the bell.
    int PlayedThroughServer() const;
    int RangBell() const;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace portena
