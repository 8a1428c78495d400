#include "ui/backing_store_warmup.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace portena {

BackingStoreWarmUp::BackingStoreWarmUp(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    QBackingStore* store = window->backingStore();
    if (!store)
        return;
    // The same size the first paint asks for, so that it keeps this buffer.
    store->resize(window->size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* image = static_cast<const QImage*>(device);
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(image->constBits()) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(image->constBits()) + std::uintptr_t(image->sizeInBytes());
    if (end <= begin)
        return;
    // Populating leaves the pixels as they are, so the worker never races
    // with anything; where the system cannot, the paint faults as before.
    worker_ = std::thread([begin, end] {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    });
}

BackingStoreWarmUp::~BackingStoreWarmUp()
{
    if (worker_.joinable())
        worker_.join();
}

} // namespace portena
