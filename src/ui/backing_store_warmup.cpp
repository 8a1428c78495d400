// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/backing_store_warmup.h"

#include "platform/system_services.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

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
    const void* bits = image->constBits();
    const auto length = std::size_t(image->sizeInBytes());
    worker_ = std::thread([bits, length] { PrefaultForWriting(bits, length); });
}

BackingStoreWarmUp::~BackingStoreWarmUp()
{
    if (worker_.joinable())
        worker_.join();
}

} // namespace portena
