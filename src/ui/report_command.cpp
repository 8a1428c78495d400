// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/report_command.h"

#include "platform/teacher_files.h"
#include "records/summary_reading.h"
#include "ui/command_common.h"
#include "ui/summary_module.h"

#include <QApplication>
#include <algorithm>

namespace portena {

namespace {

// Takes the output path, then the reason.
const QString UnwritableReport = QStringLiteral("まとめを「%1」に書き出せません。理由: %2\n");
const QString NoModuleReason = QStringLiteral("まとめの印刷をするファイル（portena_summary）が見つかりません");
const QString NotDrawnReason = QStringLiteral("ページを描けませんでした");

// What is printed: the class, or the pupil found; or the line that says
// why there is nothing.
struct Printed {
    ClassSummary summary;
    std::optional<int> pupil;
};

// Without a pupil, reads the whole class's summary. With one, reads that pupil's records and finds
// their index among the summary's pupils by name. The index is what the printer is told to print.
std::expected<Printed, QString> ReadPrinted(const ReportRequest& request, const CommandFolder& folder)
{
    if (!request.pupil) {
        FileResult<ClassSummary> summary =
            ReadClassSummary(*folder.files, folder.folder, ReadOptions{.keep = Keep::Days});
        if (!summary)
            return std::unexpected(UnreadableFolderLine(folder.written, summary.error()));
        return Printed{std::move(*summary), std::nullopt};
    }
    std::expected<PupilRecords, QString> records = ReadPupilRecords(folder, *request.pupil);
    if (!records)
        return std::unexpected(records.error());
    const QList<PupilSummary>& pupils = records->summary.pupils;
    const auto found = std::find_if(pupils.cbegin(), pupils.cend(),
                                    [&](const PupilSummary& pupil) { return pupil.name == records->name; });
    // A pupil's page of no records would say only that.
    if (found == pupils.cend() || OverviewOf(*found, request.range).figures.Questions() == 0)
        return std::unexpected(NoRecordsLine(records->name));
    // The position in summary.pupils, where the first pupil of that name is taken.
    const int pupil = int(found - pupils.cbegin());
    return Printed{std::move(records->summary), pupil};
}

} // namespace

// Checks the pupil, then the range, then the output, and returns the message of the first that
// fails without checking the rest. The folder is passed on unchecked here.
std::expected<ReportRequest, QString> CheckReportArguments(const ReportArguments& arguments)
{
    const std::expected<std::optional<QString>, QString> pupil = PupilOption(arguments.pupil);
    if (!pupil)
        return std::unexpected(pupil.error());
    const std::expected<DateRange, QString> range = RangeOf(arguments.from, arguments.to);
    if (!range)
        return std::unexpected(range.error());
    const std::expected<QString, QString> output = OutputOption(arguments.output);
    if (!output)
        return std::unexpected(output.error());
    return ReportRequest{.pupil = *pupil, .range = *range, .output = *output, .folder = arguments.folder};
}

// Anything wrong with the output file ends with CommandOutputFailed. A folder that cannot be
// mapped or read, or a pupil without records, ends with CommandRefused.
int WriteReport(const ReportRequest& request)
{
    // The charts are graphics widgets: an application of widgets, on a
    // platform without a display.
    OffscreenArguments offscreen;
    // The application must exist before any widget is made. The offscreen arguments give it no
    // display.
    QApplication application(offscreen.argc, offscreen.argv);

    // A target that would be refused is told before the folder is read.
    FileResult<TeacherFile> file = TeacherFile::Begin(request.output, CommandKeptFiles(request.folder));
    // Prints the line to stderr and gives the status, so each output failure below is one return.
    const auto unwritable = [&request](const QString& reason) {
        Print(stderr, UnwritableReport.arg(request.output, reason));
        return CommandOutputFailed;
    };
    if (!file)
        return unwritable(file.error().reason);

    const std::expected<CommandFolder, QString> folder = MapCommandFolder(request.folder);
    if (!folder) {
        Print(stderr, folder.error());
        return CommandRefused;
    }
    const std::expected<Printed, QString> printed = ReadPrinted(request, *folder);
    if (!printed) {
        Print(stderr, printed.error());
        return CommandRefused;
    }
    // print is empty when the summary module cannot be found; that counts as an output failure.
    SummaryModule module;
    const PrintReportFunction print = module.ReportPrinter();
    if (!print)
        return unwritable(NoModuleReason);
    // An error carries its own reason. A false result means the pages were not drawn and gets
    // NotDrawnReason.
    const FileResult<bool> drawn =
        print(*file, printed->summary, folder->folder, {.range = request.range, .pupil = printed->pupil});
    if (!drawn)
        return unwritable(drawn.error().reason);
    if (!*drawn)
        return unwritable(NotDrawnReason);
    // The file is committed only after the pages were drawn; every earlier return leaves it
    // uncommitted.
    if (const FileResult<> committed = file->Commit(); !committed)
        return unwritable(committed.error().reason);
    // As beside the CSV: what was left out, which the pages do not say.
    if (printed->summary.unreadFiles > 0 || printed->summary.unreadLines > 0)
        Print(stderr, UnreadText.arg(printed->summary.unreadFiles).arg(printed->summary.unreadLines) + QLatin1Char('\n'));
    return CommandSucceeded;
}

} // namespace portena
