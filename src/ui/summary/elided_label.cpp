// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/elided_label.h"

#include <QPainter>
#include <algorithm>

namespace portena {

namespace {

constexpr QChar Ellipsis(u'\u2026');

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode)
{
    setWordWrap(false);
    // Ignored lets the layout make the label narrower than its text; paintEvent then shortens the
    // lines.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetText(const QString& text)
{
    setText(text);
    setToolTip(text);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // As high as its lines, as narrow as "…".
    const QSize full = QLabel::minimumSizeHint();
    // The width of a single "…", and the height QLabel asks for its lines.
    return {fontMetrics().horizontalAdvance(Ellipsis), full.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect room = contentsRect();
    const QStringList lines = text().split(QLatin1Char('\n'));
    const int lineHeight = fontMetrics().lineSpacing();
    // The lines are centred as a block. For a room of 50 px and 2 lines of 20 px, they start 5 px
    // down. A block taller than the room starts at its top.
    int top = room.top() + std::max(0, (room.height() - lineHeight * int(lines.size())) / 2);
    for (const QString& line : lines) {
        // Each line is shortened on its own, to the width of the room.
        const QString shown = fontMetrics().elidedText(line, mode_, room.width());
        painter.drawText(QRect(room.left(), top, room.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
        top += lineHeight;
    }
}

} // namespace portena
