// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/bevel.h"

#include <QPaintEvent>
#include <QPainter>

namespace portena {

namespace {

// These fixed shades ignore the control's palette; only PanelFrame uses palette colours.
const QColor Light(255, 255, 255);
const QColor Midlight(223, 223, 223);
const QColor Dark(128, 128, 128);
const QColor Shadow(0, 0, 0);

// A bevel is two rings, each one pixel wide.
constexpr int RingWidth = 1;

// One ring's colours: top and left edges, then bottom and right edges.
struct Ring {
    QColor topLeft;
    QColor bottomRight;
};

// The top and left edges stop one pixel short of the far corners, which
// belong to the bottom and right edges.
void DrawRing(QPainter& painter, const QRect& rect, const Ring& ring)
{
    // For a 10×10 rect at 0,0, the top edge covers x 0..8 and the left covers y 0..8, while the
    // bottom covers x 0..9 at y 9 and the right covers y 0..9 at x 9.
    painter.fillRect(rect.left(), rect.top(), rect.width() - RingWidth, RingWidth, ring.topLeft);
    painter.fillRect(rect.left(), rect.top(), RingWidth, rect.height() - RingWidth, ring.topLeft);
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), RingWidth, ring.bottomRight);
    painter.fillRect(rect.right(), rect.top(), RingWidth, rect.height(), ring.bottomRight);
}

void DrawBevel(QPainter& painter, const QRect& rect, const Ring& outer, const Ring& inner)
{
    // A rect narrower or shorter than two pixels gets no bevel, since the inner ring would have no
    // room.
    if (rect.width() < BevelWidth || rect.height() < BevelWidth)
        return;
    DrawRing(painter, rect, outer);
    // The inner ring sits one pixel in from the outer one.
    DrawRing(painter, rect.adjusted(RingWidth, RingWidth, -RingWidth, -RingWidth), inner);
}

} // namespace

void DrawButtonBevel(QPainter& painter, const QRect& rect, const QColor& face, bool sunken)
{
    // Sunken swaps the outer shades, dark top-left and light bottom-right; the inner ring's
    // bottom-right takes the face colour.
    if (sunken)
        DrawBevel(painter, rect, {Shadow, Light}, {Dark, face});
    else
        DrawBevel(painter, rect, {Light, Shadow}, {face, Dark});
}

void DrawSunkenPanel(QPainter& painter, const QRect& rect)
{
    DrawBevel(painter, rect, {Dark, Light}, {Shadow, Midlight});
}

void PanelFrame::paintEvent(QPaintEvent* event)
{
    // Only the Panel, Sunken style is drawn here; every other style goes to QFrame.
    if (frameShape() != QFrame::Panel || frameShadow() != QFrame::Sunken) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The palette's Dark shade is used for the top-left and its Light shade for the bottom-right.
    const Ring ring{palette().color(QPalette::Dark), palette().color(QPalette::Light)};
    QRect edge = frameRect();
    // Each unit of lineWidth draws one more ring, one pixel further in.
    for (int i = 0; i < lineWidth(); ++i) {
        DrawRing(painter, edge, ring);
        edge.adjust(RingWidth, RingWidth, -RingWidth, -RingWidth);
    }
}

} // namespace portena
