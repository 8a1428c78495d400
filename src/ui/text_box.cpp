#include "ui/text_box.h"

#include "ui/bevel.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <qdrawutil.h>

namespace portena {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent)
{
    // The border is drawn here, over the edge of the style's plain panel.
    setFrame(false);
    setTextMargins(BevelWidth, BevelWidth, BevelWidth, BevelWidth);
}

void TextBox::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), BevelPalette(palette()), true, nullptr);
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
