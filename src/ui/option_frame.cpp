// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/option_frame.h"

#include "board/fonts.h"

#include <QPainter>
#include <qdrawutil.h>

namespace portena {

namespace {
const QColor EtchLight(255, 255, 255);
const QColor EtchDark(128, 128, 128);
constexpr int TitleIndent = 6;
constexpr int TitlePadding = 2;
}

OptionFrame::OptionFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    setContentsMargins(0, 0, 0, 0);
}

void OptionFrame::changeEvent(QEvent* event)
{
    // The group box works its margins out again on font and style changes.
    QGroupBox::changeEvent(event);
    setContentsMargins(0, 0, 0, 0);
}

} // namespace portena

namespace portena {

void OptionFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    QPalette etch(palette());
    etch.setColor(QPalette::Light, EtchLight);
    etch.setColor(QPalette::Dark, EtchDark);
    // The line runs through the middle of the title.
    const QRect line = rect().adjusted(0, metrics.height() / 2, 0, 0);
    qDrawShadeRect(&painter, line, etch, true, 1);

    const QRect titleRect(TitleIndent, 0, metrics.horizontalAdvance(title()) + 2 * TitlePadding, metrics.height());
    painter.fillRect(titleRect, palette().color(backgroundRole()));
    painter.setPen(palette().color(QPalette::WindowText));
    DrawCaption(painter, titleRect, Qt::AlignCenter | Qt::TextSingleLine, title());
}

} // namespace portena
