/*
 * Paints a push button in the classic two-pixel Windows bevel, with fixed white, light grey, grey
 * and black shades whatever the palette's face colour. The caption is centred on one line inside
 * the bevel and shifts one pixel right and down while the button is down. When the button has the
 * focus, a dotted rectangle is drawn inside the bevel.
 */
#include "ui/widgets/graphical_button.h"

#include <QPainter>
#include <qdrawutil.h>

namespace portena {

namespace {
// Classic bevel shades, whatever the face colour.
const QColor BevelLight(255, 255, 255);
const QColor BevelMidlight(223, 223, 223);
const QColor BevelDark(128, 128, 128);
const QColor BevelShadow(0, 0, 0);
constexpr int BevelWidth = 2;
constexpr int FocusInset = 4;
}

GraphicalButton::GraphicalButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    // The palette's background is filled in before each paint.
    setAutoFillBackground(true);
}

void GraphicalButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(rect(), face);

    // A copy, so the widget's own palette keeps its colours for anything else that reads them.
    QPalette bevel(palette());
    bevel.setColor(QPalette::Light, BevelLight);
    bevel.setColor(QPalette::Midlight, BevelMidlight);
    bevel.setColor(QPalette::Dark, BevelDark);
    bevel.setColor(QPalette::Shadow, BevelShadow);
    // isDown is true while the mouse holds the button.
    const bool sunken = isDown();
    qDrawWinButton(&painter, rect(), bevel, sunken, nullptr);

    // The caption moves with the face when the button is pressed.
    QRect textRect = rect().adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth);
    if (sunken)
        textRect.translate(1, 1);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());

    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The extra -1 on the right and bottom allows for the one-pixel pen drawing one pixel past
        // the rectangle's width and height; on a 75×23 button the dots run from x 4 to 70 and y 4
        // to 18, four pixels in from every edge.
        painter.drawRect(rect().adjusted(FocusInset, FocusInset, -FocusInset - 1, -FocusInset - 1));
    }
}

} // namespace portena
