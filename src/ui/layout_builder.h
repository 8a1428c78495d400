// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/layout_table.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <vector>

class QWidget;

namespace portena {

// Creates one widget per row, in the rows' order, under `window`, and
// returns them by object name ("Command6(19)", "Picture1").
QHash<QString, QWidget*> BuildControls(QWidget* window, const std::vector<ControlRow>& rows);

// Moves a control to (x, y) in its parent's client area, inside the
// parent's border.
void PlaceInClientArea(QWidget* control, const QPoint& position);
QPoint ClientPosition(const QWidget* control);

} // namespace portena
