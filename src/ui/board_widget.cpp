// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/board_widget.h"

#include "board/board.h"

#include <QPaintEvent>
#include <QPainter>

namespace portena {

BoardWidget::BoardWidget(QWidget* parent) : PanelFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(Board::BorderWidth);
}

BoardWidget::~BoardWidget()
{
    // The board's refresh handler captures this widget, so it is cleared before destruction.
    SetBoard(nullptr);
}

void BoardWidget::SetBoard(Board* board)
{
    // The old board's handler is cleared first, so it stops repainting this widget after the
    // switch.
    if (board_)
        board_->SetRefreshHandler(nullptr);
    board_ = board;
    if (board_)
        board_->SetRefreshHandler([this] { repaint(contentsRect()); });
    update();
}

void BoardWidget::paintEvent(QPaintEvent* event)
{
    PanelFrame::paintEvent(event);
    if (!board_)
        return;
    const QPoint origin = contentsRect().topLeft();
    // Only the exposed part inside the border is drawn; an expose confined to the border leaves
    // nothing to do.
    const QRect dirty = event->rect() & contentsRect();
    if (dirty.isEmpty())
        return;
    QPainter painter(this);
    if (board_->IsBlank()) {
        painter.fillRect(dirty, board_->Background());
        return;
    }
    // The image may hold more pixels than the board has, for a sharp
    // picture on a high-density screen.
    const QImage& image = board_->Image();
    const qreal ratio = image.devicePixelRatio();
    // Widget coordinates become image pixels: contents at (2,2), a dirty rect at (12,7) sized 10x5
    // and ratio 2 give a source at (20,10) sized 20x10.
    const QRectF source(QPointF(dirty.topLeft() - origin) * ratio, QSizeF(dirty.size()) * ratio);
    painter.drawImage(QRectF(dirty), image, source);
}

} // namespace portena
