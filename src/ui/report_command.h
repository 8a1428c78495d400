// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// "portena --report": the pages the summary window prints of the class, or
// of one pupil, as a PDF file, without a display.

#include "records/class_figures.h"

#include <QString>
#include <expected>
#include <optional>

namespace portena {

// The values as given on the command line.
struct ReportArguments {
    std::optional<QString> pupil;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> output;
    std::optional<QString> folder;
};

// The values checked: the class's pages, or the pupil's, over the days
// from the first to the last (either left open).
struct ReportRequest {
    std::optional<QString> pupil;
    DateRange range;
    QString output;
    std::optional<QString> folder;
};

// The request, or one line telling what is wrong with the arguments.
std::expected<ReportRequest, QString> CheckReportArguments(const ReportArguments& arguments);

// Writes the pages; the exit status. Runs before any application object
// exists and makes its own, without a display.
int WriteReport(const ReportRequest& request);

} // namespace portena
