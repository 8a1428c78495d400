#include "ui/widgets/name_box.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace portena {

NameBox::NameBox(QWidget* parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    // No hint that would narrow the input to Latin letters or digits.
    setInputMethodHints(Qt::ImhNoAutoUppercase);
}

void NameBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    QGuiApplication::inputMethod()->show();
}

} // namespace portena
