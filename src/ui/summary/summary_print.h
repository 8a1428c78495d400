// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The summary on paper as the screen shows it: the class table, the class
// by level and the divisors most often wrong, and a page per pupil with
// the pupil's levels, chart and problems; in the screen's period and order.
// Every figure is printed whole: a table's columns are as wide as their
// figures, in smaller type where the page is too narrow, and only a name
// is cut short, with "…".

#include "records/class_figures.h"
#include "records/class_summary.h"

#include <QList>
#include <QString>

class QPagedPaintDevice;

namespace portena {

enum class PrintPart {
    Pupil,         // the one pupil's page
    ClassLevels,   // the class by level
    Divisors,      // the divisors and the problems most often missed
    Class,         // the class's pages, then each pupil with records in the period
    EveryPupil,    // the class's pages, then every pupil's
};

struct PrintView {
    DateRange range = {};
    QString periodText = {};
    // Rows of each table in the screen's order; empty for the table's own.
    QList<int> pupilOrder = {};     // the class table's, and so the pupils' pages
    QList<int> levelOrder = {};     // the class by level's
    QList<int> divisorOrder = {};
    int divisorLevel = AllLevels;
    int chartLevel = AllLevels;     // of each pupil's chart and trend
    PrintPart part = PrintPart::EveryPupil;
    int pupil = 0;                  // of PrintPart::Pupil, in the summary's order
    // The pages printed, counted from 1; 0 for no bound.
    int firstPage = 0;
    int lastPage = 0;
};

// The line under the class table naming the pupils without records.
inline const QString WithoutRecordsText = QStringLiteral("この期間の記録がない人：%1");

// False when the device cannot be painted on.
bool PrintSummary(QPagedPaintDevice& device, const ClassSummary& summary, const QString& folderLabel,
                  const PrintView& view = {});

} // namespace portena
