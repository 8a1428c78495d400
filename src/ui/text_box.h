// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLineEdit>

namespace portena {

// A single-line text box with the classic sunken border, filled in its
// Base colour, which is its background colour.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The name box of a name page. Names are mostly typed in Japanese, so the
// box asks for the input method whenever it gets the focus.
class NameBox : public TextBox {
    Q_OBJECT
public:
    explicit NameBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// An answer box, Text1 or Text3: digits only, so the input method stays
// off and keyboard digits arrive as ASCII; no control character ever
// enters it, however the text comes (typed, pasted, dropped or set).
class AnswerBox : public TextBox {
    Q_OBJECT
public:
    explicit AnswerBox(QWidget* parent = nullptr);

    using TextBox::inputMethodQuery;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
};

} // namespace portena
