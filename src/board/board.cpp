// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/board.h"

#include "board/fonts.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace portena {

namespace {
// Both the surface made on first use and the one remade for a new ratio use this format, so
// copying one into the other keeps a single pixel layout.
constexpr QImage::Format SurfaceFormat = QImage::Format_ARGB32_Premultiplied;
// The outline of a rounded rectangle is one board pixel wide, as a GDI pen of width 1.
constexpr qreal OutlineWidth = 1.0;

// An empty rectangle gives an empty path, so an inner rectangle that collapsed in RoundRect fills
// nothing. Negative radii become 0, which gives square corners: a corner width of 1 makes an inner
// radius of -0.5.
QPainterPath RoundedPath(const QRectF& rect, qreal xRadius, qreal yRadius)
{
    QPainterPath path;
    if (!rect.isEmpty())
        path.addRoundedRect(rect, std::max<qreal>(xRadius, 0), std::max<qreal>(yRadius, 0));
    return path;
}
} // namespace

// Only the colour is kept here; the backing image waits until something is drawn.
Board::Board(const QColor& background) : background_(background) {}

// Even this const read makes the surface, so calling it on a blank board turns IsBlank false.
const QImage& Board::Image() const
{
    return Surface();
}

// The image has ClientWidth by ClientHeight times the ratio in pixels: 1005 by 705 at ratio 1,
// 2010 by 1410 at ratio 2. Setting the device pixel ratio lets every painter keep working in board
// pixels, and the first fill lays down the background once.
QImage& Board::Surface() const
{
    if (image_.isNull()) {
        image_ = QImage(QSize(ClientWidth, ClientHeight) * ratio_, SurfaceFormat);
        image_.setDevicePixelRatio(ratio_);
        image_.fill(background_);
    }
    return image_;
}

void Board::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    // Paths on whole-pixel edges cover exactly the pixels from left to right - 1,
    // so the exclusive right and bottom come for free; only the corners are smoothed.
    const QRectF outer = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    // A zero width or height returns before Surface, so such a call leaves a blank board blank.
    if (outer.isEmpty())
        return;
    // Corner sizes are diameters, so PanelCorner 30 gives an outer radius of 15 and an inner
    // radius of 14.
    const qreal xRadius = cornerWidth / 2.0;
    const qreal yRadius = cornerHeight / 2.0;
    const QPainterPath outerPath = RoundedPath(outer, xRadius, yRadius);
    // The inner shape is inset by the outline width and its radii shrink by the same amount, so
    // the ring stays one pixel wide around the corners as well.
    const QPainterPath innerPath =
        RoundedPath(outer.adjusted(OutlineWidth, OutlineWidth, -OutlineWidth, -OutlineWidth),
                    xRadius - OutlineWidth, yRadius - OutlineWidth);

    QPainter painter(&Surface());
    painter.setRenderHint(QPainter::Antialiasing);
    // Solid fills the whole shape in ForeColor and then covers the inside with FillColor, leaving
    // a one-pixel ForeColor ring. Otherwise the odd-even rule turns the two paths into the ring
    // alone, and the pixels inside stay as they were.
    if (FillStyle == Solid) {
        painter.fillPath(outerPath, ForeColor);
        painter.fillPath(innerPath, FillColor);
    } else {
        QPainterPath ring = outerPath;
        ring.addPath(innerPath);
        ring.setFillRule(Qt::OddEvenFill);
        painter.fillPath(ring, ForeColor);
    }
}

void Board::Print(const QString& text)
{
    // Empty text returns before Surface, so printing nothing never creates the image.
    if (text.isEmpty())
        return;
    const CachedFont& cached = FontFor(FontSize);
    QPainter painter(&Surface());
    painter.setFont(cached.font);
    painter.setPen(ForeColor);
    // drawText places the baseline, so adding the ascent puts the top of the text at CurrentY; 24
    // points is drawn 32 pixels high.
    painter.drawText(QPointF(CurrentX, CurrentY + cached.metrics.ascent()), text);
}

int Board::TextWidth(const QString& text) const
{
    // The same cached font as Print is used, so the width matches what Print draws, and the
    // surface is not touched.
    return FontFor(FontSize).metrics.horizontalAdvance(text);
}

void Board::FillRect(int x1, int y1, int x2, int y2, const QColor& color)
{
    // A QRect built from two points includes both of them, so (65,160) to (91,186) covers 27 by 27
    // pixels, unlike RoundRect's exclusive edges.
    const QRect rect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    QPainter painter(&Surface());
    painter.fillRect(rect, color);
}

void Board::Refresh()
{
    // With no handler set, the drawing stays in the image only.
    if (refreshHandler_)
        refreshHandler_();
}

QFont Board::CurrentFont() const
{
    return FontFor(FontSize).font;
}

void Board::SetDevicePixelRatio(qreal ratio)
{
    // A ratio of zero or below, or one equal to the current ratio, changes nothing.
    if (ratio <= 0 || qFuzzyCompare(ratio, ratio_))
        return;
    ratio_ = ratio;
    // With no image yet, the stored ratio is enough, because Surface reads it when it makes the
    // image.
    if (image_.isNull())
        return;
    QImage sharper(QSize(ClientWidth, ClientHeight) * ratio, SurfaceFormat);
    sharper.setDevicePixelRatio(ratio);
    sharper.fill(Qt::transparent);
    QPainter painter(&sharper);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target rectangle is in board pixels, so the old drawing is smoothly scaled to cover the
    // whole new surface.
    painter.drawImage(QRectF(0, 0, ClientWidth, ClientHeight), image_);
    // The painter must let go of the new image before it is moved into image_.
    painter.end();
    image_ = std::move(sharper);
}

const Board::CachedFont& Board::FontFor(int points) const
{
    // The cache is keyed by point size. Entries in a std::map do not move when others are added,
    // so the returned reference stays valid for the board's lifetime.
    auto it = fonts_.find(points);
    if (it == fonts_.end()) {
        const QFont font = MakeFont(Face::Gothic, PointsToPixels(points), false);
        it = fonts_.emplace(points, CachedFont{font, QFontMetrics(font)}).first;
    }
    return it->second;
}

} // namespace portena
