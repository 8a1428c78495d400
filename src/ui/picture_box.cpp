// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/picture_box.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace portena {

namespace {

// Renders the SVG at `size` logical pixels into an image `ratio` times larger, so 100x50 at ratio
// 2 gives a 200x100 image. An empty resource, a missing file or SVG the renderer cannot read gives
// a null image, which paintEvent takes as nothing to show.
QImage Draw(const QString& resource, const QSize& size, qreal ratio)
{
    if (resource.isEmpty() || !QFile::exists(resource))
        return {};
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return {};
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    // With the image's device pixel ratio set, the painter works in logical units, which is why
    // the target rectangle below uses `size` and not `size * ratio`.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The pictures drawn or being drawn, used from the GUI thread only; the
// workers only fill in their results.
class PictureStore {
public:
    static PictureStore& Instance()
    {
        // Releasing the last copy of a future made by std::async waits for its worker to finish.
        // Replacing the store when the application ends therefore waits for any drawing still
        // under way.
        static PictureStore store;
        static const bool emptiedWithTheApplication = [] {
            // A worker still drawing must not outlive the fonts it draws with.
            qAddPostRoutine([] { store = PictureStore(); });
            return true;
        }();
        Q_UNUSED(emptiedWithTheApplication);
        return store;
    }

    std::shared_future<QImage> Get(const QString& resource, const QSize& size, qreal ratio, bool ahead)
    {
        // The same resource at the same size and ratio gives one key, for example "a.svg
        // 120x80@2", so every box asking for that picture shares one future.
        const QString key =
            QStringLiteral("%1 %2x%3@%4").arg(resource).arg(size.width()).arg(size.height()).arg(ratio);
        const auto found = pictures_.constFind(key);
        if (found != pictures_.constEnd())
            return found.value();
        std::shared_future<QImage> picture;
        if (ahead) {
            // One picture after the other, so that drawing ahead takes at
            // most one processor from the thread that builds the window.
            picture = std::async(std::launch::async, [previous = lastAhead_, resource, size, ratio] {
                          if (previous.valid())
                              previous.wait();
                          return Draw(resource, size, ratio);
                      }).share();
            lastAhead_ = picture;
        } else {
            picture = std::async(std::launch::deferred, Draw, resource, size, ratio).share();
        }
        // Failed drawings are kept as well, as null images, so a bad resource is not tried again.
        pictures_.insert(key, picture);
        return picture;
    }

private:
    QHash<QString, std::shared_future<QImage>> pictures_;
    std::shared_future<QImage> lastAhead_;
};

} // namespace

PictureBox::PictureBox(QWidget* parent) : PanelFrame(parent) {}

void PictureBox::SetPicture(const QString& resource, const QSize& size)
{
    resource_ = resource;
    pictureSize_ = size;
    // Dropping the held future makes the next paint or DrawAhead look the picture up again. The
    // store keeps the old picture's entry.
    picture_ = {};
    update();
}

void PictureBox::DrawAhead()
{
    if (resource_.isEmpty())
        return;
    // The ratio is recorded so that paintEvent reuses this future unless the screen's ratio
    // differs.
    pictureRatio_ = devicePixelRatioF();
    picture_ = PictureStore::Instance().Get(resource_, pictureSize_, pictureRatio_, true);
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    PanelFrame::paintEvent(event);
    if (resource_.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // The picture is looked up again when none is held, or when the box now sits on a screen of
    // another ratio, for example 1.0 to 1.5. The starting ratio of 0 never matches a screen's.
    if (!picture_.valid() || !qFuzzyCompare(ratio, pictureRatio_)) {
        pictureRatio_ = ratio;
        picture_ = PictureStore::Instance().Get(resource_, pictureSize_, ratio, false);
    }
    // get() blocks until a worker drawing ahead is done, or runs a deferred drawing right here.
    // Later calls return the stored image at once.
    const QImage& image = picture_.get();
    if (image.isNull())
        return;
    QPainter painter(this);
    // The clip keeps a picture larger than the client area from painting over the panel's frame.
    painter.setClipRect(contentsRect());
    painter.drawImage(contentsRect().topLeft(), image);
}

} // namespace portena
