// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFrame>
#include <QRect>

class QPainter;

namespace portena {

// The classic two-pixel bevel of buttons and text boxes, in the same shades
// whatever the control's own colours. Its pixels are the layout's pixels, so
// at any scale the bevel is as thick against the control as at 1x; Qt's own
// Windows-style bevels stay one device pixel thin.
inline constexpr int BevelWidth = 2;

// A command button's bevel, raised or, while pressed, sunken; its inner
// ring partly takes the button's face colour.
void DrawButtonBevel(QPainter& painter, const QRect& rect, const QColor& face, bool sunken);

// A text box's sunken border.
void DrawSunkenPanel(QPainter& painter, const QRect& rect);

// A frame that draws its sunken panel border (QFrame::Panel, Sunken) in the
// layout's pixels as well, in the shades of its palette; Qt's own is a
// device pixel thinner at twice the scale. Other frame styles Qt draws.
class PanelFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace portena
