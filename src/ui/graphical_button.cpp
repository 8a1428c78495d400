#include "ui/graphical_button.h"

#include "ui/bevel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace portena {

namespace {
constexpr int FocusInset = 4;
}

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
    qDrawWinButton(&painter, rect(), BevelPalette(palette()), sunken, nullptr);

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
        painter.drawRect(rect().adjusted(FocusInset, FocusInset, -FocusInset - 1, -FocusInset - 1));
    }
}

} // namespace portena
