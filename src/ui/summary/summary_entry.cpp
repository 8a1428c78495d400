// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/summary_report.h"
#include "ui/summary/summary_window.h"
#include "ui/summary_module.h"

// The symbols the module shows; the program looks them up by name.
extern "C" Q_DECL_EXPORT QDialog* portena_create_summary(const portena::Files& files,
                                                          const portena::Folder& folder,
                                                          const QStringList& otherRecordFolders, QWidget* parent)
{
    auto* window = new portena::SummaryWindow(files, folder, parent);
    for (const QString& other : otherRecordFolders)
        window->KeepRecordFilesOf(other);
    return window;
}

extern "C" Q_DECL_EXPORT portena::FileResult<bool> portena_print_report(portena::TeacherFile& file,
                                                                      const portena::ClassSummary& summary,
                                                                      const portena::Folder& folder,
                                                                      const portena::ReportPages& pages)
{
    return portena::PrintReport(file, summary, folder, pages);
}

// Checks that the entry points match what the program calls.
static_assert(std::is_same_v<decltype(&portena_create_summary), portena::CreateSummaryFunction>);
static_assert(std::is_same_v<decltype(&portena_print_report), portena::PrintReportFunction>);
