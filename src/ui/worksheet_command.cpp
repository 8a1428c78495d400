// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/worksheet_command.h"

#include "board/fonts.h"
#include "platform/system_platform.h"
#include "platform/teacher_files.h"
#include "records/summary_reading.h"
#include "sheets/record_sheets.h"
#include "sheets/worksheet_pages.h"
#include "state/levels.h"
#include "ui/command_common.h"

#include <QDate>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStringList>
#include <future>
#include <iterator>
#include <limits>

namespace portena {

namespace {

// These lines are returned as the reason a request is refused; their %n markers are filled in
// order by arg.
const QString NoLevelOrPupil = QStringLiteral("--level か --pupil を指定してください。");
const QString DatesNeedRecords = QStringLiteral("--from と --to は --pupil か記録フォルダといっしょに使います。");
const QString BadLevel = QStringLiteral("--level は %1 から %2 の数です: %3");
const QString BadCount = QStringLiteral("--count は %1 から %2 の数です: %3");
const QString BadSeed = QStringLiteral("--seed は 0 から %1 の数です: %2");
const QString BadLayout = QStringLiteral("--layout は %1 のどれかです: %2");
const QString UnwritableSheet = QStringLiteral("練習プリントを「%1」に書き出せません。理由: %2\n");
// Finding the sheet's face loads the system's fonts, once: it is done while
// the folder is read.
const QString FaceSample = QStringLiteral("レベル 0123456789");
// The sample's pixel size when the font is first measured.
constexpr int FaceSamplePixels = 50;

// Accepts only text that toInt parses as an int within lowest to highest inclusive: with 1 to 20,
// "12" gives 12, while "0", "21" and "1x" give nothing.
std::optional<int> WholeNumber(const QString& text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// The sheet the request asks for, or the line that says why there is none.
std::expected<PracticeSheet, QString> MakeSheet(const WorksheetRequest& request, RandomSource& random)
{
    // With neither pupil nor folder there are no records to read, and the level is set, since
    // CheckWorksheetArguments refuses a request that has neither a level nor a pupil.
    if (!request.pupil && !request.folder)
        return LevelWorksheet(*request.level, request.count, random);
    // A folder that cannot be mapped gives back its error line unchanged.
    const std::expected<CommandFolder, QString> folder = MapCommandFolder(request.folder);
    if (!folder)
        return std::unexpected(folder.error());
    // The folder is read once into the summary's cells, the pupil's sheet
    // and the class's alike: for a pupil's, only their own cells are kept;
    // for the class's, only those of its level and the range's days. The
    // sheet's face is found meanwhile.
    const auto findFace = [] {
        (void)QFontMetricsF(MakeFont(Face::Gothic, FaceSamplePixels, false)).horizontalAdvance(FaceSample);
    };
    if (request.pupil) {
        // The lambda captures request and folder by reference; they stay in scope because get is
        // called below, before MakeSheet returns.
        std::future<std::expected<PupilRecords, QString>> reading =
            std::async(std::launch::async, [&request, &folder] { return ReadPupilRecords(*folder, *request.pupil); });
        // The font lookup runs on this thread while the records are read on the other.
        findFace();
        const std::expected<PupilRecords, QString> records = reading.get();
        if (!records)
            return std::unexpected(records.error());
        std::optional<PracticeSheet> sheet =
            PupilWorksheet(records->summary, records->name, request.range, request.level, request.count, random);
        // No sheet here is reported with the pupil's name, as a line saying there are no records.
        if (!sheet)
            return std::unexpected(NoRecordsLine(records->name));
        return std::move(*sheet);
    }
    // Without a pupil the level is set, so the read keeps only that level's cells on the range's
    // days.
    std::future<FileResult<ClassSummary>> reading = std::async(std::launch::async, [&request, &folder] {
        return ReadClassSummary(*folder->files, folder->folder,
                                ReadOptions{.keep = Keep::Days, .days = request.range, .onlyLevel = request.level});
    });
    findFace();
    const FileResult<ClassSummary> summary = reading.get();
    // The error line names the folder as it was written on the command line.
    if (!summary)
        return std::unexpected(UnreadableFolderLine(folder->written, summary.error()));
    // ClassWorksheet's result already has the expected's form and is returned as it is.
    return ClassWorksheet(*summary, *request.level, request.range, request.count, random);
}

} // namespace

// The options are checked in a fixed order, and the first that fails gives the line returned, so
// an unreadable level is reported before a missing pupil or a bad count.
std::expected<WorksheetRequest, QString> CheckWorksheetArguments(const WorksheetArguments& arguments)
{
    WorksheetRequest request;
    if (arguments.level) {
        request.level = WholeNumber(*arguments.level, FirstLevel, LastLevel);
        if (!request.level)
            return std::unexpected(BadLevel.arg(FirstLevel).arg(LastLevel).arg(*arguments.level));
    }
    const std::expected<std::optional<QString>, QString> pupil = PupilOption(arguments.pupil);
    if (!pupil)
        return std::unexpected(pupil.error());
    request.pupil = *pupil;
    // At least one of the two must be given.
    if (!request.level && !request.pupil)
        return std::unexpected(NoLevelOrPupil);
    if (arguments.count) {
        const std::optional<int> count = WholeNumber(*arguments.count, FewestSheetProblems, MostSheetProblems);
        if (!count)
            return std::unexpected(BadCount.arg(FewestSheetProblems).arg(MostSheetProblems).arg(*arguments.count));
        request.count = *count;
    }
    if (arguments.seed) {
        bool ok = false;
        // toUInt accepts 0 to 4294967295; "-1" and text that is not a number fail.
        request.seed = arguments.seed->toUInt(&ok);
        if (!ok)
            return std::unexpected(BadSeed.arg(std::numeric_limits<quint32>::max()).arg(*arguments.seed));
    }
    const std::expected<DateRange, QString> range = RangeOf(arguments.from, arguments.to);
    if (!range)
        return std::unexpected(range.error());
    // The dates are parsed first, so a malformed date is reported before dates given without a
    // pupil or a folder.
    if ((arguments.from || arguments.to) && !request.pupil && !arguments.folder)
        return std::unexpected(DatesNeedRecords);
    request.range = *range;
    const std::expected<QString, QString> output = OutputOption(arguments.output);
    if (!output)
        return std::unexpected(output.error());
    request.output = *output;
    request.folder = arguments.folder;
    if (arguments.layout) {
        QStringList options;
        // The loop goes through every name even after a match, so the error can list all of them;
        // if two names shared an option, the later one would win.
        for (const SheetLayoutName& name : SheetLayoutNames) {
            options << name.option;
            if (name.option == *arguments.layout)
                request.layout = name.layout;
        }
        if (!request.layout)
            return std::unexpected(BadLayout.arg(options.join(QStringLiteral(", ")), *arguments.layout));
    }
    return request;
}

int WriteWorksheet(const WorksheetRequest& request)
{
    // The platform is chosen before the application exists.
    OffscreenArguments offscreen;
    QGuiApplication application(offscreen.argc, offscreen.argv);

    // A target that would be refused is told before the folder is read.
    FileResult<TeacherFile> file = TeacherFile::Begin(request.output, CommandKeptFiles(request.folder));
    // Shared by the refusal of the target and by a failed write or commit; both return
    // CommandOutputFailed, not the CommandRefused of a sheet that cannot be made.
    const auto unwritable = [&request](const FileError& error) {
        Print(stderr, UnwritableSheet.arg(request.output, error.reason));
        return CommandOutputFailed;
    };
    if (!file)
        return unwritable(file.error());

    MersenneRandom random;
    // The seed, whether given or taken from the clock, is also written on the sheet as its number,
    // below.
    const quint32 seed = request.seed.value_or(SheetSeedFromClock(SystemClock()));
    random.Seed(seed);
    std::expected<PracticeSheet, QString> sheet = MakeSheet(request, random);
    if (!sheet) {
        Print(stderr, sheet.error());
        return CommandRefused;
    }
    // A sheet of the level's own problems where weak divisors were asked
    // for is still the sheet asked for; the teacher is told why.
    if (!sheet->notice.isEmpty())
        Print(stderr, sheet->notice + QLatin1Char('\n'));
    sheet->heading.date = QDate::currentDate();
    sheet->heading.number = seed;
    // Without --layout, the layout is chosen from the levels of the problems actually drawn.
    const SheetLayout layout = request.layout.value_or(DefaultLayout(LevelsOf(sheet->problems)));
    FileResult<> written = file->Write(WorksheetPdf(sheet->problems, sheet->heading, layout));
    // Commit runs only after a successful write, so a failed write returns without committing the
    // file.
    if (written)
        written = file->Commit();
    if (!written)
        return unwritable(written.error());
    // Reached only when the sheet has been both written and committed.
    return CommandSucceeded;
}

} // namespace portena
