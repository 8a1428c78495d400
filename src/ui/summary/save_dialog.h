// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The dialog that asks where to save a file, Qt's own, so that its texts
// and the files' dates are Japanese whatever the system's locale or
// desktop says.

#include <QFileDialog>

namespace portena {

// A dialog to save a file, suggested as the folder and name to start from.
void SetUpSaveDialog(QFileDialog& dialog, const QString& suggested, const QString& filter);

// The path chosen, or empty when the teacher cancels.
QString AskSavePath(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);

} // namespace portena
