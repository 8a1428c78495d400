// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary_command.h"

#include "records/summary_reading.h"
#include "records/summary_csv.h"
#include "problems/worksheet.h"
#include "state/levels.h"
#include "ui/about/legal_notice.h"
#include "ui/command_common.h"
#include "ui/worksheet_command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <limits>

namespace portena {

namespace {

// Option names are written without dashes, as QCommandLineOption takes them; "h" and "help" name
// one option, so -h, --h and --help all ask for help.
const QString SummaryName = QStringLiteral("summary");
const QString HelpName = QStringLiteral("help");
const QString ShortHelpName = QStringLiteral("h");
const QString VersionName = QStringLiteral("version");
// Used only to split "--summary=FOLDER" into "--summary" and "FOLDER" before parsing, since
// summary is declared as a flag without a value and the parser would otherwise refuse the "="
// form.
const QString SummaryWithValue = QStringLiteral("--summary=");
const QString SummaryFlag = QStringLiteral("--summary");

// Each chained arg() fills the lowest remaining placeholder everywhere it occurs, so %1 to %6 are
// set in both the Japanese and the English halves: first and last level, fewest and most sheet
// problems, the default count, and the largest quint32 as the highest seed.
const QString HelpText = QStringLiteral(
    "使い方: portena [--summary [--from 日付] [--to 日付] [フォルダ]] [--help] [--version]\n"
    "        portena --worksheet [--level N] [--pupil 名前] [--count N] [--seed S]\n"
    "                [--from 日付] [--to 日付] [--layout L] --output ファイル.pdf [フォルダ]\n"
    "        portena --report [--from 日付] [--to 日付] [--pupil 名前]\n"
    "                --output ファイル.pdf [フォルダ]\n"
    "  引数なし              ドリルを起動します。\n"
    "  --summary [フォルダ]  記録フォルダのまとめを CSV (UTF-8) で標準出力に書き出し、\n"
    "                        ウィンドウは開きません。フォルダは作業フォルダからの相対パス、\n"
    "                        絶対パス、A:\\ のようなドライブ名のどれでも指定できます。\n"
    "                        --summary=フォルダ とも書けます。省略すると RECDRV.DAT の\n"
    "                        記録フォルダです。読めなかったファイルと行の数は標準エラー\n"
    "                        出力に書きます。--from と --to (どちらも省略可) で、その\n"
    "                        期間の記録だけをまとめます (両端の日をふくみます)。\n"
    "  --worksheet           わり算の練習プリントを A4 の PDF に書き出します。問題のページの\n"
    "                        あとに、こたえのページがつきます。ウィンドウは開きません。\n"
    "    --level N           レベル N (%1〜%2) の問題です。フォルダを指定すると、そのレベルで\n"
    "                        クラスがにがてなわる数の問題になります。\n"
    "    --pupil 名前        その児童がまちがえた問題とあとで正解した問題 (多い順)、にがてな\n"
    "                        わる数の問題、最後にしたレベルの問題です。--level があれば最後の\n"
    "                        レベルのかわりにそのレベルです。フォルダを省略すると RECDRV.DAT\n"
    "                        の記録フォルダを読みます。\n"
    "    --count N           問題の数 (%3〜%4)。省略すると %5 問です。\n"
    "    --seed S            同じ数からは同じプリントができます (0〜%6)。省略すると\n"
    "                        時計から決めます。この数はプリント番号として印刷されます。\n"
    "    --from 日付         この日からの記録を使います (2005-03-14 か 2005/3/14)。\n"
    "    --to 日付           この日までの記録を使います。\n"
    "    --output ファイル   書き出す PDF ファイルです。書き出せないときは終了コード 1 です。\n"
    "    --layout L          normal (ふつう、1ページ20問) か hissan (筆算、1ページ6問で\n"
    "                        筆算を書くわくつき)。省略すると、わる数が2けたか、わられる数が\n"
    "                        3けた以上のレベルは hissan です。\n"
    "  --report              まとめの画面の「印刷」と同じページを PDF に書き出します。ウィンドウは\n"
    "                        開きません。クラスの表、クラスのレベル、よくまちがえる問題、期間に記録\n"
    "                        のある人のページで、記録のない人は名前だけを 1 行に書きます。\n"
    "    --pupil 名前        その児童のページだけです。空白や全角・半角のちがいは区別しません。\n"
    "    --from, --to 日付   その期間の記録です。省略すると、ぜんぶの記録です。\n"
    "    --output ファイル   書き出す PDF ファイルです。書き出せないときは終了コード 1 です。\n"
    "  --help, -h            この説明を表示します。\n"
    "  --version             版とライセンスを表示します。\n"
    "  使い方のまちがい (--from が --to よりあとの日付のときも)、フォルダを読めないとき、\n"
    "  児童の記録がないときは終了コード 2 です。名前が見つからないときは近い名前を示します。\n"
    "\n"
    "Usage: portena [--summary [--from DATE] [--to DATE] [FOLDER]] [--help] [--version]\n"
    "       portena --worksheet [--level N] [--pupil NAME] [--count N] [--seed S]\n"
    "               [--from DATE] [--to DATE] [--layout L] --output FILE.pdf [FOLDER]\n"
    "       portena --report [--from DATE] [--to DATE] [--pupil NAME]\n"
    "               --output FILE.pdf [FOLDER]\n"
    "  (no arguments)        Start the drill.\n"
    "  --summary [FOLDER]    Write the summary of the record folder as CSV (UTF-8) to\n"
    "                        standard output, without opening a window. FOLDER is relative\n"
    "                        to the working folder, absolute, or a drive path such as A:\\;\n"
    "                        --summary=FOLDER works as well. Without it, the record folder\n"
    "                        set in RECDRV.DAT is read. The files and lines that could not\n"
    "                        be read are counted on standard error. --from and --to (either\n"
    "                        may be left out) limit it to the records of those days, both\n"
    "                        included.\n"
    "  --worksheet           Write a division practice sheet as an A4 PDF: the problem pages,\n"
    "                        then the answer pages. No window is opened.\n"
    "    --level N           Problems of level N (%1 to %2). With a FOLDER, problems of the\n"
    "                        divisors the class finds hardest at that level.\n"
    "    --pupil NAME        The problems the pupil missed or got right only later (most\n"
    "                        frequent first), problems of their weak divisors, then problems\n"
    "                        of the level they played last, or of --level when given. Without\n"
    "                        a FOLDER, the record folder set in RECDRV.DAT is read.\n"
    "    --count N           The number of problems (%3 to %4); %5 when left out.\n"
    "    --seed S            The same number makes the same sheet (0 to %6); taken\n"
    "                        from the clock when left out, and printed as the sheet's number.\n"
    "    --from DATE         Use the records from this day on (2005-03-14 or 2005/3/14).\n"
    "    --to DATE           Use the records up to this day.\n"
    "    --output FILE       The PDF file to write; exit status 1 when it cannot be written.\n"
    "    --layout L          normal (20 problems a page) or hissan (6 a page, each with a\n"
    "                        box to work it as long division); hissan by default for levels\n"
    "                        with two-digit divisors or dividends of three digits or more.\n"
    "  --report              Write the pages the summary window's 印刷 prints as a PDF, without\n"
    "                        opening a window: the class table, the class by level, the\n"
    "                        problems most often missed and a page for each pupil with records\n"
    "                        in the period; those without are named on one line.\n"
    "    --pupil NAME        That pupil's page only. Blanks and full- or half-width forms do\n"
    "                        not matter.\n"
    "    --from, --to DATE   The records of those days; every record when left out.\n"
    "    --output FILE       The PDF file to write; exit status 1 when it cannot be written.\n"
    "  --help, -h            Show this help.\n"
    "  --version             Show the version and the licence.\n"
    "  Exit status 2 for a wrong command line (a --from after the --to too), a folder that\n"
    "  cannot be read and a pupil without records; a name not found is answered with the\n"
    "  closest names.\n")
    .arg(FirstLevel)
    .arg(LastLevel)
    .arg(FewestSheetProblems)
    .arg(MostSheetProblems)
    .arg(DefaultSheetProblems)
    .arg(std::numeric_limits<quint32>::max());
// The error and where the help is, so that the error stays in view.
const QString UsageErrorLayout =
    QStringLiteral("portena: %1\n使い方は portena --help で見られます。(See portena --help for usage.)\n");
// Printed when the CSV could not be written whole to standard output or flushed; the run then ends
// with CommandOutputFailed, not CommandRefused.
const QString UnwritableOutputMessage = QStringLiteral("まとめを書き出せませんでした。\n");
// Serves two cases: positional arguments given with no command at all, and any folders after the
// first one.
const QString ExtraArgument = QStringLiteral("余分な引数があります: %1");
const QString UnknownOption = QStringLiteral("知らないオプションです: %1");
const QString MissingValue = QStringLiteral("%1 のあとに値がありません。");
const QString MalformedOption = QStringLiteral("オプションの書き方がまちがっています: %1");
const QString TwoCommands = QStringLiteral("--summary、--worksheet、--report はどれか一つだけ使えます。");
// %1 receives "--" and the option's first name, so the message reads the same whether it was typed
// as -level or --level.
const QString WorksheetOnly = QStringLiteral("%1 は --worksheet といっしょに使います。");
const QString PagesOnly = QStringLiteral("%1 は --worksheet か --report といっしょに使います。");
// Raised only when no command is given; with any of the three commands, --from and --to are
// accepted and checked later by that command.
const QString DatesWithCommand =
    QStringLiteral("--from と --to は --summary か --worksheet か --report といっしょに使います。");
const QString WorksheetName = QStringLiteral("worksheet");
const QString ReportName = QStringLiteral("report");
// Prefixed to the option's own name in messages, since single-dash words are parsed as long
// options and the typed form may have had one dash.
const QString LongOptionLead = QStringLiteral("--");
// Stripped from the front of the last argument, repeatedly, to compare it with option names.
constexpr QChar OptionDash(u'-');

// Every refusal of the command line ends here: the reason goes to standard error with the pointer
// to --help, and the run exits with CommandRefused.
int Usage(const QString& error)
{
    Print(stderr, UsageErrorLayout.arg(error));
    return CommandRefused;
}

// Reads the whole folder synchronously, limited to range, and writes its CSV to standard output;
// each failure stops at its own step with its own message, and unread files or lines are reported
// only after the CSV is out.
int WriteSummary(const std::optional<QString>& folderArgument, const DateRange& range)
{
    // For the program's own folder, where RECDRV.DAT lies; no display.
    int argc = 1;
    // A writable array, because argv holds char*; argc is declared before the application, so it
    // outlives it as QCoreApplication requires of the int it is given by reference.
    char programName[] = "portena";
    char* argv[] = {programName, nullptr};
    QCoreApplication application(argc, argv);

    // A folder that cannot be mapped is refused with the mapper's own message, printed as it
    // comes.
    const std::expected<CommandFolder, QString> folder = MapCommandFolder(folderArgument);
    if (!folder) {
        Print(stderr, folder.error());
        return CommandRefused;
    }
    // Only the records dated within range are counted; an unbounded range keeps every record.
    const FileResult<ClassSummary> records = ReadClassSummary(*folder->files, folder->folder, ReadOptions{.days = range});
    if (!records) {
        // The folder is named as the teacher wrote it, together with the reading error.
        Print(stderr, UnreadableFolderLine(folder->written, records.error()));
        return CommandRefused;
    }
    const QByteArray csv = SummaryCsv(*records);
    // A short write or a failing flush, such as a closed pipe or a full disk, both count as not
    // written; the comparison is on the byte count of the whole CSV.
    const bool csvWritten = std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout) == std::size_t(csv.size())
        && std::fflush(stdout) == 0;
    if (!csvWritten) {
        Print(stderr, UnwritableOutputMessage);
        return CommandOutputFailed;
    }
    // A note beside the table, which stays clean for a spreadsheet.
    if (records->unreadFiles > 0 || records->unreadLines > 0)
        Print(stderr, UnreadText.arg(records->unreadFiles).arg(records->unreadLines) + QLatin1Char('\n'));
    // Unread files or lines still end in success, since the CSV was written; they are only noted
    // on standard error.
    return CommandSucceeded;
}

} // namespace

// given holds the program name first, so fewer than two entries means no arguments and the drill
// starts; everything else becomes a request, help, version or a usage error.
CommandLine ParseCommandLine(const QStringList& given)
{
    if (given.size() < 2)
        return StartDrill{};
    QStringList arguments;
    // Starting at 1 leaves the program name untouched. For example "--summary=A:\" becomes
    // "--summary" then "A:\", which the parser reads as the flag and a positional folder.
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QString& argument = given.at(i);
        // "--summary=DIR" is "--summary DIR": the folder may be left out, an
        // optional value that the parser does not know.
        if (i > 0 && argument.startsWith(SummaryWithValue))
            arguments << SummaryFlag << argument.mid(SummaryWithValue.size());
        else
            arguments << argument;
    }
    const auto refuse = [](const QString& reason) { return UsageError{reason}; };

    QCommandLineParser parser;
    // With this mode "-summary" is read as "--summary", and "-h" still matches the short help
    // name.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption summary(SummaryName);
    const QCommandLineOption help(QStringList{ShortHelpName, HelpName});
    const QCommandLineOption version(VersionName);
    const QCommandLineOption worksheet(WorksheetName);
    const QCommandLineOption report(ReportName);
    // Giving a value name is what makes these options take a value; the descriptions are left
    // empty because help comes from HelpText, not from the parser.
    const QCommandLineOption level(QStringLiteral("level"), {}, QStringLiteral("N"));
    const QCommandLineOption pupil(QStringLiteral("pupil"), {}, QStringLiteral("NAME"));
    const QCommandLineOption count(QStringLiteral("count"), {}, QStringLiteral("N"));
    const QCommandLineOption seed(QStringLiteral("seed"), {}, QStringLiteral("S"));
    const QCommandLineOption from(QStringLiteral("from"), {}, QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), {}, QStringLiteral("DATE"));
    const QCommandLineOption output(QStringLiteral("output"), {}, QStringLiteral("FILE"));
    const QCommandLineOption layout(QStringLiteral("layout"), {}, QStringLiteral("LAYOUT"));
    // These options are accepted only with --worksheet, pupil and output with --worksheet or
    // --report, and from and to with any of the three commands.
    const QList<QCommandLineOption> worksheetValues{level, count, seed, layout};
    // Of both commands that write pages.
    const QList<QCommandLineOption> pagesValues{pupil, output};
    const QList<QCommandLineOption> values = worksheetValues + pagesValues + QList<QCommandLineOption>{from, to};
    parser.addOptions({summary, help, version, worksheet, report});
    parser.addOptions(values);
    // Declared so that folders count as positional arguments instead of unknown options.
    parser.addPositionalArgument(QStringLiteral("folder"), {});
    // An unknown option is reported first; otherwise the failure is taken for a value option left
    // without its value, and only failing that the parser's own text is shown.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return refuse(UnknownOption.arg(unknown.join(QLatin1Char(' '))));
        // A value option is given its value even when it looks like an
        // option, so only the last argument can lack one.
        QString last = arguments.last();
        // For example "--output" becomes "output", which matches that option's name, so "portena
        // --worksheet --output" is refused with MissingValue naming "--output".
        while (last.startsWith(OptionDash))
            last.remove(0, 1);
        for (const QCommandLineOption& option : values) {
            if (option.names().contains(last))
                return refuse(MissingValue.arg(arguments.last()));
        }
        return refuse(MalformedOption.arg(parser.errorText()));
    }
    // Help is checked before version and before any check of combinations, so "--help --summary
    // --worksheet" still shows help rather than a refusal.
    if (parser.isSet(help))
        return ShowHelp{};
    if (parser.isSet(version))
        return ShowVersion{};
    const QStringList positional = parser.positionalArguments();
    // Yields nullopt for an option not given, so an absent option stays distinct from one given
    // with an empty value.
    const auto valueOf = [&parser](const QCommandLineOption& option) {
        return parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt;
    };
    // Counts the commands so that more than one can be refused together, whichever were given.
    const int commands = int(parser.isSet(summary)) + int(parser.isSet(worksheet)) + int(parser.isSet(report));
    if (commands > 1)
        return refuse(TwoCommands);
    // Refuses on the first option of the list that was given, in the list's order, naming it in
    // the message; returns empty when none was.
    const auto refuseAny = [&](const QList<QCommandLineOption>& options, const QString& reason) {
        for (const QCommandLineOption& option : options)
            if (parser.isSet(option))
                return std::optional(refuse(reason.arg(LongOptionLead + option.names().first())));
        return std::optional<UsageError>();
    };
    // Worksheet-only options are checked before the page options, so "--report --level 3 --count
    // 5" is refused naming --level.
    if (!parser.isSet(worksheet)) {
        if (const std::optional<UsageError> refused = refuseAny(worksheetValues, WorksheetOnly))
            return *refused;
    }
    // This also refuses --pupil or --output with --summary.
    if (!parser.isSet(worksheet) && !parser.isSet(report)) {
        if (const std::optional<UsageError> refused = refuseAny(pagesValues, PagesOnly))
            return *refused;
    }
    // The dates check comes before the extra-argument check, so "portena --from 2005-03-14 A:\" is
    // told that dates need a command.
    if (commands == 0 && (parser.isSet(from) || parser.isSet(to)))
        return refuse(DatesWithCommand);
    // With no command, help, version and every value option already handled, only positionals can
    // remain, so "portena A:\" is refused as an extra argument.
    if (commands == 0)
        return refuse(ExtraArgument.arg(positional.join(QLatin1Char(' '))));
    // Only the first positional is the folder; for "a b c" the message names "b c".
    if (positional.size() > 1)
        return refuse(ExtraArgument.arg(positional.mid(1).join(QLatin1Char(' '))));
    const std::optional<QString> folder =
        positional.isEmpty() ? std::nullopt : std::optional<QString>(positional.first());
    if (parser.isSet(summary)) {
        // RangeOf checks both dates, each may be absent; its error, such as a --from after the
        // --to, becomes a usage error.
        const std::expected<DateRange, QString> range = RangeOf(valueOf(from), valueOf(to));
        if (!range)
            return refuse(range.error());
        return SummaryRequest{folder, *range};
    }
    if (parser.isSet(report)) {
        // The report's arguments are checked as a whole, and any error it gives is turned into a
        // usage error like the others.
        const std::expected<ReportRequest, QString> request = CheckReportArguments({
            .pupil = valueOf(pupil),
            .from = valueOf(from),
            .to = valueOf(to),
            .output = valueOf(output),
            .folder = folder,
        });
        if (!request)
            return refuse(request.error());
        return *request;
    }

    // Reached only with --worksheet, since exactly one command is set and neither summary nor
    // report returned above.
    const std::expected<WorksheetRequest, QString> request = CheckWorksheetArguments({
        .level = valueOf(level),
        .pupil = valueOf(pupil),
        .count = valueOf(count),
        .seed = valueOf(seed),
        .from = valueOf(from),
        .to = valueOf(to),
        .output = valueOf(output),
        .folder = folder,
        .layout = valueOf(layout),
    });
    if (!request)
        return refuse(request.error());
    return *request;
}

// Returns nullopt when the drill should start, otherwise the exit status of the command that ran,
// help and version included.
std::optional<int> RunCommandLine(int argc, char* argv[])
{
    QStringList arguments;
    // Arguments are decoded with the local 8-bit encoding of the system, so folder and pupil names
    // arrive as typed on this computer.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = ParseCommandLine(arguments);
    if (std::holds_alternative<StartDrill>(command))
        return std::nullopt;
    // Any refusal from parsing prints through Usage, with no application object created.
    if (const auto* refused = std::get_if<UsageError>(&command))
        return Usage(refused->reason);
    if (std::holds_alternative<ShowHelp>(command)) {
        Print(stdout, HelpText);
        return CommandSucceeded;
    }
    if (std::holds_alternative<ShowVersion>(command)) {
        Print(stdout, VersionText());
        return CommandSucceeded;
    }
    // Each request is run by its own writer, which returns its exit status.
    if (const auto* asked = std::get_if<SummaryRequest>(&command))
        return WriteSummary(asked->folder, asked->range);
    if (const auto* asked = std::get_if<ReportRequest>(&command))
        return WriteReport(*asked);
    // The last value ParseCommandLine can return after the cases above is a WorksheetRequest, so
    // std::get here finds it.
    return WriteWorksheet(std::get<WorksheetRequest>(command));
}

} // namespace portena
