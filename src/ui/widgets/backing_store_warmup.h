#pragma once

#include <thread>

class QWidget;

namespace portena {

// The first paint of a window writes its whole backing store, shared memory
// that the system hands over one page fault at a time. For a window already
// shown, this sizes the backing store and faults its pages in on a worker
// thread while the caller goes on building the window's contents.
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
