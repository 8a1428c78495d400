// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/fonts.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <cmath>

namespace portena {

namespace {
// 24 points times 96 and divided by 72 gives 32 pixels.
constexpr double DesignDotsPerInch = 96.0;
constexpr double PointsPerInch = 72.0;

// Each face gets two families, tried in order. A value outside the four cases returns an empty
// list and leaves Qt's default family.
QStringList FamiliesFor(Face face)
{
    switch (face) {
    case Face::Gothic:
        return {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")};
    case Face::PGothic:
        return {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")};
    case Face::Mincho:
        return {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")};
    case Face::PMincho:
        return {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")};
    }
    return {};
}
} // namespace

// The size is set in pixels rather than points, so the height in board pixels does not depend on
// the screen's dots per inch.
QFont MakeFont(Face face, int pixelHeight, bool bold)
{
    QFont font;
    font.setFamilies(FamiliesFor(face));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

namespace {

// Flags whose layout the outlines do not follow; drawText keeps them.
constexpr int PlainDrawnFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextJustificationForced;

// This is true whenever the device transform does more than move, such as the scaling that a
// device pixel ratio above 1 adds.
bool Scales(const QPainter& painter)
{
    return painter.deviceTransform().type() > QTransform::TxTranslate;
}

// Outlines would draw an ampersand as it stands, so text with mnemonics is left to drawText.
bool HasMnemonic(int flags, const QString& text)
{
    return (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) && text.contains(QLatin1Char('&'));
}

} // namespace

void DrawCaption(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    // Outlines are used only for bold text through a scaling painter, with no wrap or justify flag
    // and no mnemonic; every other caption goes straight to drawText.
    if (!painter.font().bold() || !Scales(painter) || (flags & PlainDrawnFlags) || HasMnemonic(flags, text)) {
        painter.drawText(rect, flags, text);
        return;
    }
    const QFont& font = painter.font();
    const QFontMetricsF metrics(font);
    // Where drawText would put the block of lines; each line is then
    // placed across as drawText places it.
    const QRectF block = painter.boundingRect(rect, flags, text);
    QPainterPath outlines;
    qreal top = block.top();
    // Lines are broken only at '\n'. They are stacked one line spacing apart from the top of the
    // block that boundingRect found, which carries the vertical alignment.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qreal width = metrics.horizontalAdvance(line);
        qreal left = rect.left();
        if (flags & Qt::AlignHCenter)
            left += (rect.width() - width) / 2;
        else if (flags & Qt::AlignRight)
            left = rect.right() - width;
        // addText takes the baseline, hence the ascent.
        outlines.addText(QPointF(left, top + metrics.ascent()), font, line);
        top += metrics.lineSpacing();
    }
    // Saving and restoring keeps the clip and the antialiasing hint away from the caller's later
    // drawing.
    painter.save();
    if (!(flags & Qt::TextDontClip))
        painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    // drawText colours text with the pen, so the outlines are filled with the pen's brush to
    // match.
    painter.fillPath(outlines, painter.pen().brush());
    painter.restore();
}

int PointsToPixels(double points)
{
    // The result is rounded to the nearest pixel: 18 points gives 24 and 10 points gives 13.
    return int(std::lround(points * DesignDotsPerInch / PointsPerInch));
}

} // namespace portena
