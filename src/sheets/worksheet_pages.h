// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A practice sheet on paper: A4 pages of problems with room to write beside
// each or to work each as long division, a header with the name, the date
// and a box for the score, then the answer pages. Drawn the same onto a
// printer and into a PDF file.

#include "sheets/worksheet_making.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>

class QPagedPaintDevice;

namespace portena {

inline const QString WorksheetTitle = QStringLiteral("わり算 練習プリント");

// ふつう: twenty problems a page with room beside each for the answer;
// 筆算: six a page, each with a box to work it as long division.
enum class SheetLayout { Normal, LongDivision };

struct SheetLayoutName {
    SheetLayout layout;
    QString option;    // as --layout takes it
    QString caption;   // as the dialog offers it
};
inline const std::array<SheetLayoutName, 2> SheetLayoutNames{{
    {SheetLayout::Normal, QStringLiteral("normal"), QStringLiteral("ふつう")},
    {SheetLayout::LongDivision, QStringLiteral("hissan"), QStringLiteral("筆算")},
}};

// 筆算 when any of the levels wants long division (WantsLongDivision).
SheetLayout DefaultLayout(const QList<int>& levels);

int ProblemsPerPage(SheetLayout layout);
inline constexpr int AnswersPerPage = 50;

// The page is laid out in tenths of a millimetre: A4 is 2100 by 2970.
inline constexpr int UnitsPerMillimetre = 10;
inline constexpr QSizeF PageSize(210 * UnitsPerMillimetre, 297 * UnitsPerMillimetre);

// Where a problem of the sheet is drawn: its page (from 0), its cell, and
// in the 筆算 layout the box to work it in (empty otherwise).
struct ProblemPlace {
    qsizetype page = 0;
    QRectF cell;
    QRectF box;
};
QList<ProblemPlace> ProblemPlaces(SheetLayout layout, qsizetype count);

// The squares of a 筆算 box: the columns for the divisor, the bracket's
// and the dividend's, and the rows for the quotient, the dividend and the
// work below.
struct LongDivisionGrid {
    int columns = 0;
    int rows = 0;
};
LongDivisionGrid GridOf(const QRectF& box);

// Sets the device to A4 without margins of its own and draws the sheet;
// false when the device cannot be painted on. Needs a QGuiApplication for
// its fonts.
bool DrawWorksheet(QPagedPaintDevice& device, const QList<SheetProblem>& problems, const WorksheetHeading& heading,
                   SheetLayout layout);

// The sheet as a PDF document.
QByteArray WorksheetPdf(const QList<SheetProblem>& problems, const WorksheetHeading& heading, SheetLayout layout);

} // namespace portena
