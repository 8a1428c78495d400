// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The pages the summary window's 印刷 makes of the class, or of one pupil,
// as a window just opened on the folder prints them, drawn into a PDF
// without a window: what "portena --report" writes.

#include "platform/teacher_files.h"
#include "records/class_figures.h"
#include "records/class_summary.h"

#include <QString>
#include <optional>

namespace portena {

struct ReportPages {
    DateRange range = {};           // either day may be left open
    std::optional<int> pupil = {};  // in the summary's order; else the class
};

// The record folder as the window names it on its pages.
QString FolderLabel(const Folder& folder);

// Draws the pages into the file's working file, which the caller commits;
// false when the printer could not draw them. Needs a QApplication: the
// charts are graphics widgets.
FileResult<bool> PrintReport(TeacherFile& file, const ClassSummary& summary, const Folder& folder,
                             const ReportPages& pages);

} // namespace portena
