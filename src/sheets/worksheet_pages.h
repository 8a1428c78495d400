// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A practice sheet on paper: A4 pages of problems with room to write beside
// each, a header with the name, the date and a box for the score, then the
// answer pages. Drawn the same onto a printer and into a PDF file.

#include "sheets/worksheet_making.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QPagedPaintDevice;

namespace portena {

inline const QString WorksheetTitle = QStringLiteral("わり算 練習プリント");

inline constexpr int ProblemsPerPage = 20;
inline constexpr int AnswersPerPage = 50;

// Sets the device to A4 without margins of its own and draws the sheet;
// false when the device cannot be painted on. Needs a QGuiApplication for
// its fonts.
bool DrawWorksheet(QPagedPaintDevice& device, const QList<SheetProblem>& problems, const WorksheetHeading& heading);

// The sheet as a PDF document.
QByteArray WorksheetPdf(const QList<SheetProblem>& problems, const WorksheetHeading& heading);

} // namespace portena
