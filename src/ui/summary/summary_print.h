// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The summary on paper as the screen shows it: the class table, the class
// by level and the divisors most often wrong, then one page per pupil with
// the pupil's levels, chart and problems; in the screen's period and order.

#include "records/class_figures.h"
#include "records/class_summary.h"

#include <QList>
#include <QString>

class QPagedPaintDevice;

namespace portena {

struct PrintView {
    DateRange range = {};
    QString periodText = {};
    // Rows of each table in the screen's order; empty for the table's own.
    QList<int> pupilOrder = {};     // the class table's, and so the pupils' pages
    QList<int> levelOrder = {};     // the class by level's
    QList<int> divisorOrder = {};
    int divisorLevel = AllLevels;
    int chartLevel = AllLevels;     // of each pupil's chart
};

// False when the device cannot be painted on.
bool PrintSummary(QPagedPaintDevice& device, const ClassSummary& summary, const QString& folderLabel,
                  const PrintView& view = {});

} // namespace portena
