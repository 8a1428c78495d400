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

} // namespace portena
