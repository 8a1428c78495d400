#include "ui/widgets/text_box.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <qdrawutil.h>

namespace portena {

namespace {
const QColor BevelLight(255, 255, 255);
const QColor BevelMidlight(223, 223, 223);
const QColor BevelDark(128, 128, 128);
const QColor BevelShadow(0, 0, 0);
constexpr int BorderWidth = 2;
}

TextBox::TextBox(QWidget* parent) : QLineEdit(parent)
{
    // The border is drawn here, over the edge of the style's plain panel.
    setFrame(false);
    setTextMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
}

void TextBox::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    QPalette bevel(palette());
    bevel.setColor(QPalette::Light, BevelLight);
    bevel.setColor(QPalette::Midlight, BevelMidlight);
    bevel.setColor(QPalette::Dark, BevelDark);
    bevel.setColor(QPalette::Shadow, BevelShadow);
    qDrawWinPanel(&painter, rect(), bevel, true, nullptr);
}

NameBox::NameBox(QWidget* parent) : TextBox(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    // No hint that would narrow the input to Latin letters or digits.
    setInputMethodHints(Qt::ImhNoAutoUppercase);
}

void NameBox::focusInEvent(QFocusEvent* event)
{
    TextBox::focusInEvent(event);
    QGuiApplication::inputMethod()->show();
}

} // namespace portena
