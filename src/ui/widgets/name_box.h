#pragma once

#include <QLineEdit>

namespace portena {

// The name box of a name page. Names are mostly typed in Japanese, so the
// box asks for the input method whenever it gets the focus.
class NameBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NameBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace portena
