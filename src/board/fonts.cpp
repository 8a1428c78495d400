#include "board/fonts.h"

#include <QStringList>
#include <cmath>

namespace portena {

namespace {
constexpr double DesignDotsPerInch = 96.0;
constexpr double PointsPerInch = 72.0;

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

QFont MakeFont(Face face, int pixelHeight, bool bold)
{
    QFont font;
    font.setFamilies(FamiliesFor(face));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

int PointsToPixels(double points)
{
    return int(std::lround(points * DesignDotsPerInch / PointsPerInch));
}

} // namespace portena
