/*
 * Renders SVG resources into transparent images at a box's device pixel ratio and keeps them
 * process-wide, keyed by resource, size and ratio, so boxes showing the same picture share one
 * rendering. DrawAhead starts the rendering on a worker thread. Otherwise paintEvent asks for a
 * deferred one that runs on the GUI thread at its first get. Either way the paint waits on the
 * shared future, then draws the image at the contents rect's top-left. SetPicture drops the held
 * future, so the next DrawAhead or paint fetches the new picture.
 */
#include "ui/widgets/picture_box.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace portena {

namespace {

QImage Draw(const QString& resource, const QSize& size, qreal ratio)
{
    // A missing or empty resource, or an invalid SVG, gives a null image, which paintEvent skips
    // drawing.
    if (resource.isEmpty() || !QFile::exists(resource))
        return {};
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return {};
    // The pixel size is the logical size times the ratio: 100×80 at ratio 1.5 gives a 150×120
    // image, which draws back as 100×80 logical pixels.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The pictures drawn or being drawn, used from the GUI thread only; the
// workers only fill in their results.
QHash<QString, std::shared_future<QImage>>& Pictures()
{
    static QHash<QString, std::shared_future<QImage>> pictures;
    // The lambda runs only on the first call, so the clearing routine is registered once.
    static const bool emptiedWithTheApplication = [] {
        // A worker still drawing must not outlive the fonts it draws with.
        qAddPostRoutine([] { Pictures().clear(); });
        return true;
    }();
    Q_UNUSED(emptiedWithTheApplication);
    return pictures;
}

std::shared_future<QImage> Picture(const QString& resource, const QSize& size, qreal ratio, std::launch launch)
{
    const QString key = QStringLiteral("%1 %2x%3@%4").arg(resource).arg(size.width()).arg(size.height()).arg(ratio);
    auto& pictures = Pictures();
    auto found = pictures.constFind(key);
    // A picture still being drawn is returned too, and a failed one stays cached as a null image.
    if (found != pictures.constEnd())
        return found.value();
    // With std::launch::deferred, Draw runs on the first get, in the calling thread.
    std::shared_future<QImage> picture = std::async(launch, Draw, resource, size, ratio).share();
    pictures.insert(key, picture);
    return picture;
}

} // namespace

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {}

void PictureBox::SetPicture(const QString& resource, const QSize& size)
{
    resource_ = resource;
    pictureSize_ = size;
    picture_ = {};
    update();
}

void PictureBox::DrawAhead()
{
    if (resource_.isEmpty())
        return;
    pictureRatio_ = devicePixelRatioF();
    // The ratio is kept so that paintEvent reuses this future only while the box's ratio is
    // unchanged.
    picture_ = Picture(resource_, pictureSize_, pictureRatio_, std::launch::async);
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (resource_.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // A change of ratio, for example after the window moves to another screen, fetches the picture
    // drawn for the new ratio.
    if (!picture_.valid() || !qFuzzyCompare(ratio, pictureRatio_)) {
        pictureRatio_ = ratio;
        picture_ = Picture(resource_, pictureSize_, ratio, std::launch::deferred);
    }
    // Blocks until a worker has finished drawing, or runs a deferred draw now.
    const QImage& image = picture_.get();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.drawImage(contentsRect().topLeft(), image);
}

} // namespace portena
