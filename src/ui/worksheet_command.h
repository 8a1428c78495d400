// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// "portena --worksheet": a practice sheet as a PDF file, for a level, a
// pupil or the class, without a display.

#include "sheets/record_sheets.h"
#include "sheets/worksheet_pages.h"

#include <QString>
#include <expected>
#include <optional>

namespace portena {

// The values as given on the command line.
struct WorksheetArguments {
    std::optional<QString> level;
    std::optional<QString> pupil;
    std::optional<QString> count;
    std::optional<QString> seed;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> output;
    std::optional<QString> folder;
    std::optional<QString> layout;
};

// The values checked. With a pupil, their sheet (the level, when given,
// instead of the one they played last); else with a folder, the class's
// sheet at the level; else a sheet of the level.
struct WorksheetRequest {
    std::optional<int> level;
    std::optional<QString> pupil;
    int count = DefaultSheetProblems;
    std::optional<quint32> seed;   // none: from the clock
    DateRange range;
    QString output;
    std::optional<QString> folder;
    std::optional<SheetLayout> layout;   // none: DefaultLayout of the sheet's levels
};

// The request, or one line telling what is wrong with the arguments.
std::expected<WorksheetRequest, QString> CheckWorksheetArguments(const WorksheetArguments& arguments);

// Writes the sheet; the exit status. Runs before any application object
// exists and makes its own, without a display.
int WriteWorksheet(const WorksheetRequest& request);

} // namespace portena
