// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/summary_report.h"

#include "ui/summary/period_chooser.h"
#include "ui/summary/saved_files.h"
#include "ui/summary/summary_print.h"

#include <QDir>
#include <QPrinter>

namespace portena {

namespace {
// Names the record folder the way the summary window does, and prints the summary's pages into a
// PDF with no window open. FolderLabel gives the folder's path, with the path as written placed
// before it only when that differs from the cleaned path. PrintReport turns the requested days and
// pupil into a PrintView of the whole class or of one pupil. It then hands the drawing to
// PrintIntoFile, which supplies the paint device.
const QString FolderLabelLayout = QStringLiteral("%1（%2）");
} // namespace

QString FolderLabel(const Folder& folder)
{
    // An empty written form, or one that cleans to the path itself, adds nothing, so the label is
    // just the path; for example, written "a/./b" with path "a/b" gives only "a/b".
    if (folder.written.isEmpty() || QDir::cleanPath(folder.written) == folder.path)
        return folder.path;
    return FolderLabelLayout.arg(folder.written, folder.path);
}

FileResult<bool> PrintReport(TeacherFile& file, const ClassSummary& summary, const Folder& folder,
                             const ReportPages& pages)
{
    // The window's printer as it opens, set to print into a file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Either day being set makes the period a span between days; with neither set, the whole
    // record is printed.
    const bool between = pages.range.first.isValid() || pages.range.last.isValid();
    // Orders and levels keep PrintView's defaults: each table in its own row order and every level
    // charted.
    const PrintView view{.range = pages.range,
                         .periodText = PeriodText(between ? Period::Between : Period::All, pages.range),
                         .part = pages.pupil ? PrintPart::Pupil : PrintPart::Class,
                         .pupil = pages.pupil.value_or(0)};
    return PrintIntoFile(printer, file, [&](QPagedPaintDevice& device) {
        return PrintSummary(device, summary, FolderLabel(folder), view);
    });
}

} // namespace portena
