// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The command line: "--summary [FOLDER]" writes the class summary as CSV to
// standard output, "--worksheet" a practice sheet as PDF and "--report" the
// summary's printed pages as PDF, all without a window; "--help" says how.

#include "ui/report_command.h"
#include "ui/worksheet_command.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace portena {

struct StartDrill {};
struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
    QString reason;
};
struct SummaryRequest {
    std::optional<QString> folder;
    DateRange range;
};

// What the arguments ask for; the parsing alone, which touches no file.
using CommandLine = std::variant<StartDrill, ShowHelp, ShowVersion, UsageError, SummaryRequest, WorksheetRequest,
                                 ReportRequest>;

// The arguments as main gets them, the program's own name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// The exit status when the arguments asked for one of these; nothing when
// the program is to start its window as always. Runs before any
// QApplication exists and needs no display.
std::optional<int> RunCommandLine(int argc, char* argv[]);

} // namespace portena
