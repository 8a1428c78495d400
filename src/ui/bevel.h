#pragma once

#include <QPalette>

namespace portena {

// The classic two-pixel bevel of buttons and text boxes, in the same shades
// whatever the control's own colours.
inline constexpr int BevelWidth = 2;

// The control's palette with the bevel's shades, for qDrawWinButton and
// qDrawWinPanel.
QPalette BevelPalette(const QPalette& control);

} // namespace portena
