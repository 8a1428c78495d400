// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/graphical_button.h"

#include "board/fonts.h"
#include "ui/bevel.h"

#include <QPainter>

namespace portena {

GraphicalButton::GraphicalButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setAutoFillBackground(true);
}

void GraphicalButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(rect(), face);

    const bool sunken = isDown();
    DrawButtonBevel(painter, rect(), face, sunken);

    // The caption moves with the face when the button is pressed.
    QRect textRect = rect().adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth);
    if (sunken)
        textRect.translate(1, 1);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    // No focus frame: the pupils work with the mouse, and a frame would
    // stay on whichever button the focus passes to, as it does to
    // "学習記録を見る" when Start hides its own button.
    DrawCaption(painter, textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace portena
