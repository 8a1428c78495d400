// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QGroupBox>

namespace portena {

// A frame of option buttons: an etched line with the title set into its top
// edge, over the frame's own background. Its children are placed from the
// frame's own top-left corner, title included, so the group box's usual
// contents margins are kept at zero.
class OptionFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit OptionFrame(const QString& title, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace portena
