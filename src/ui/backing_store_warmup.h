// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <thread>

class QWidget;

namespace portena {

// The first paint of a window writes its whole backing store, shared memory
// that the system hands over one page fault at a time. For a window being
// shown, this sizes the backing store and faults its pages in on a worker
// thread, which the paint then finds done or shares. The pixels are left as
// they are, so the paint may run meanwhile.
class BackingStoreWarmUp {
public:
    explicit BackingStoreWarmUp(QWidget* window);
    ~BackingStoreWarmUp();

    BackingStoreWarmUp(const BackingStoreWarmUp&) = delete;
    BackingStoreWarmUp& operator=(const BackingStoreWarmUp&) = delete;

private:
    std::thread worker_;
};

} // namespace portena
