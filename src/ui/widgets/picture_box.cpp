#include "ui/widgets/picture_box.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace portena {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {}

void PictureBox::SetPicture(const QString& resource, const QSize& size)
{
    resource_ = resource;
    pictureSize_ = size;
    pixmap_ = QPixmap();
    rendered_ = false;
    update();
}

void PictureBox::Render()
{
    rendered_ = true;
    if (resource_.isEmpty() || !QFile::exists(resource_))
        return;
    QSvgRenderer renderer(resource_);
    if (!renderer.isValid())
        return;
    const qreal ratio = devicePixelRatioF();
    pixmap_ = QPixmap(pictureSize_ * ratio);
    pixmap_.setDevicePixelRatio(ratio);
    pixmap_.fill(Qt::transparent);
    QPainter painter(&pixmap_);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pictureSize_)));
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (resource_.isEmpty())
        return;
    if (!rendered_)
        Render();
    if (pixmap_.isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.drawPixmap(contentsRect().topLeft(), pixmap_);
}

} // namespace portena
