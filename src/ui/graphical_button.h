// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>

namespace portena {

// A command button in the graphical style: a flat face in the button's own
// background colour (the palette's Button role), the caption centred in its
// font, and a thin bevel, raised or, while pressed, sunken. No focus frame.
class GraphicalButton : public QPushButton {
    Q_OBJECT
public:
    explicit GraphicalButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace portena
