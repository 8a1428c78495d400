// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/text_box.h"

#include "ui/bevel.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QValidator>
#include <limits>

namespace portena {

namespace {

// Takes control characters (CR, LF, NUL, TAB, …) out of whatever reaches
// the box; the rest of the text stays as it came.
class NoControlCharacters final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override
    {
        QString kept;
        kept.reserve(input.size());
        int keptBeforeCursor = position;
        for (int i = 0; i < input.size(); ++i) {
            if (input.at(i).category() == QChar::Other_Control) {
                if (i < position)
                    --keptBeforeCursor;
                continue;
            }
            kept.append(input.at(i));
        }
        input = kept;
        position = keptBeforeCursor;
        return Acceptable;
    }
};

} // namespace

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
    DrawSunkenPanel(painter, rect());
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

AnswerBox::AnswerBox(QWidget* parent) : TextBox(parent)
{
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new NoControlCharacters(this));
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
}

QVariant AnswerBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // A line edit says it takes input methods whatever its attribute says.
    if (query == Qt::ImEnabled)
        return false;
    return TextBox::inputMethodQuery(query);
}

} // namespace portena
