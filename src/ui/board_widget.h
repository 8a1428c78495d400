// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/bevel.h"

#include <QFrame>

namespace portena {

class Board;

// Picture1: shows the board's backing image inside a sunken border. A
// Refresh of the board repaints at once, so a drawing is on screen before
// the handler that made it goes on.
class BoardWidget : public PanelFrame {
    Q_OBJECT
public:
    explicit BoardWidget(QWidget* parent = nullptr);
    ~BoardWidget() override;

    // Shows this board from now on; null shows the background only.
    void SetBoard(Board* board);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Board* board_ = nullptr;
};

} // namespace portena
