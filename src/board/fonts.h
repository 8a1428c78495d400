// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The faces the layout names, each followed by the Debian IPA face that
// stands in for it where the named face is not installed.

#include <QFont>

class QPainter;
class QRectF;
class QString;

namespace portena {

enum class Face { Gothic, PGothic, Mincho, PMincho };

QFont MakeFont(Face face, int pixelHeight, bool bold);

// Draws a caption in the painter's font and pen, as QPainter::drawText
// with a rectangle and flags does. A bold the face has no style for is made
// by the font engine; through a painter that scales (a device pixel ratio
// other than 1) the glyph cache would embolden it by the unscaled size and
// the caption would come out nearly regular, so there the glyphs' outlines,
// emboldened at the font's own size, are filled instead: the same weight at
// every ratio.
void DrawCaption(QPainter& painter, const QRectF& rect, int flags, const QString& text);

// Pixel height of a point size on the 96-dpi design screen.
int PointsToPixels(double points);

} // namespace portena
