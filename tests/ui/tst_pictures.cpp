// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

// The pictures stand on the board's light yellow or fill a seat page, and the
// icon sits in the title bar; each is drawn from its SVG at its fixed size.
class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsAtItsFixedSize_data();
    void loadsAtItsFixedSize();
    void drawsNothingOutsideItsArea_data();
    void drawsNothingOutsideItsArea();
    void figureLeavesTheBoardShowingAroundIt_data();
    void figureLeavesTheBoardShowingAroundIt();
    void pagePictureCoversItsWholeArea_data();
    void pagePictureCoversItsWholeArea();
};

namespace {

// QSvgRenderer does not clip to the view box, so a stray shape would paint
// over whatever lies next to the picture; this border catches it.
constexpr int SpillMargin = 16;

// Paints the SVG at its default size, top-left at the given point, on a fully transparent canvas,
// so any pixel with nonzero alpha afterwards is paint from the picture; antialiasing gives edge
// pixels as they will be drawn.
QImage renderOnClear(QSvgRenderer& renderer, QSize canvas, QPoint at)
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(at, renderer.defaultSize()));
    return image;
}

// Gives each test the same two columns: the resource path and the size its SVG must report. Each
// data function calls it, since Qt keeps a separate table per test.
void addAllResources()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::newRow("girl") << QStringLiteral(":/pictures/girl.svg") << QSize(173, 190);
    QTest::newRow("boy") << QStringLiteral(":/pictures/boy.svg") << QSize(226, 239);
    QTest::newRow("children") << QStringLiteral(":/pictures/children.svg") << QSize(213, 227);
    QTest::newRow("end of set") << QStringLiteral(":/pictures/owari.svg") << QSize(758, 213);
    QTest::newRow("all correct") << QStringLiteral(":/pictures/zenmon.svg") << QSize(756, 211);
    QTest::newRow("icon 32") << QStringLiteral(":/icons/computer-32.svg") << QSize(32, 32);
    QTest::newRow("icon 16") << QStringLiteral(":/icons/computer-16.svg") << QSize(16, 16);
}

} // namespace

void TestPictures::initTestCase()
{
    // The resources live in a static library; nothing else references them.
    Q_INIT_RESOURCE(resources);
}

void TestPictures::loadsAtItsFixedSize_data()
{
    addAllResources();
}

void TestPictures::loadsAtItsFixedSize()
{
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QSvgRenderer renderer(resource);
    QVERIFY2(renderer.isValid(), qPrintable(resource));
    QCOMPARE(renderer.defaultSize(), size);
    // The view box must start at the origin and match the default size, so one SVG unit is one
    // pixel and the drawing lands unscaled and unshifted.
    QCOMPARE(renderer.viewBoxF(), QRectF(QPointF(0, 0), size));
}

void TestPictures::drawsNothingOutsideItsArea_data()
{
    addAllResources();
}

void TestPictures::drawsNothingOutsideItsArea()
{
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QSvgRenderer renderer(resource);
    QVERIFY(renderer.isValid());
    // The margin is added on all four sides; for the girl at 173 by 190 the canvas is 205 by 222
    // and the picture covers x 16 to 188, y 16 to 205.
    const QSize canvas = size + QSize(2 * SpillMargin, 2 * SpillMargin);
    const QImage image = renderOnClear(renderer, canvas, QPoint(SpillMargin, SpillMargin));
    const QRect own(QPoint(SpillMargin, SpillMargin), size);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // The reported point is shifted back by the margin, so a negative or past-size
            // coordinate shows which side the paint spilled on.
            if (!own.contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                QFAIL(qPrintable(QStringLiteral("paint spills out at (%1, %2)")
                                     .arg(x - SpillMargin).arg(y - SpillMargin)));
        }
    }
}

void TestPictures::figureLeavesTheBoardShowingAroundIt_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("girl") << QStringLiteral(":/pictures/girl.svg");
    QTest::newRow("boy") << QStringLiteral(":/pictures/boy.svg");
    QTest::newRow("children") << QStringLiteral(":/pictures/children.svg");
}

void TestPictures::figureLeavesTheBoardShowingAroundIt()
{
    QFETCH(QString, resource);
    QSvgRenderer renderer(resource);
    QVERIFY(renderer.isValid());
    const QSize size = renderer.defaultSize();
    const QImage image = renderOnClear(renderer, size, QPoint(0, 0));
    const QRect area(QPoint(0, 0), size);
    // With the rectangle built from a point and a size, the right and bottom corners fall at width
    // minus one and height minus one, inside the image; all four must stay fully transparent.
    for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
    // An empty drawing would pass the corners too.
    QCOMPARE(qAlpha(image.pixel(area.center())), 255);
}

void TestPictures::pagePictureCoversItsWholeArea_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("end of set") << QStringLiteral(":/pictures/owari.svg");
    QTest::newRow("all correct") << QStringLiteral(":/pictures/zenmon.svg");
}

void TestPictures::pagePictureCoversItsWholeArea()
{
    QFETCH(QString, resource);
    QSvgRenderer renderer(resource);
    QVERIFY(renderer.isValid());
    const QSize size = renderer.defaultSize();
    const QImage image = renderOnClear(renderer, size, QPoint(0, 0));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // A partly transparent antialiased edge fails just as a hole does, and only the first
            // such pixel is reported because QFAIL ends the test.
            if (qAlpha(image.pixel(x, y)) != 255)
                QFAIL(qPrintable(QStringLiteral("the page shows through at (%1, %2)").arg(x).arg(y)));
        }
    }
}

// Builds a main that creates the application object and runs the slots above, each data-driven one
// once per row.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
