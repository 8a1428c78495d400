#pragma once

// The faces the layout names, each followed by the Debian IPA face that
// stands in for it where the named face is not installed.

#include <QFont>

namespace portena {

enum class Face { Gothic, PGothic, Mincho, PMincho };

QFont MakeFont(Face face, int pixelHeight, bool bold);

// Pixel height of a point size on the 96-dpi design screen.
int PointsToPixels(double points);

} // namespace portena
