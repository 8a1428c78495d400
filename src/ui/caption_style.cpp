// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/caption_style.h"

#include "board/fonts.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

namespace portena {

CaptionStyle* CaptionStyle::Instance()
{
    // A QPointer turns null if the style is deleted with the application, so a later call makes a
    // new one instead of returning a dangling pointer.
    static QPointer<CaptionStyle> style;
    if (!style) {
        style = new CaptionStyle;
        // The application object deletes it as its child.
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

void CaptionStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                                bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    // A disabled caption keeps the base style's etched look.
    if (!enabled || text.isEmpty()) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // The caller's pen is saved and restored; the role's brush replaces it only while drawing, and
    // the pen width is kept.
    const QPen pen = painter->pen();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), pen.widthF()));
    DrawCaption(*painter, rect, flags, text);
    painter->setPen(pen);
}

} // namespace portena
