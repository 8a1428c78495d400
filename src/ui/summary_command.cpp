#include "ui/summary_command.h"

#include "platform/disk_files.h"
#include "platform/drive_paths.h"
#include "records/summary_reading.h"
#include "records/record_folders.h"
#include "records/summary_csv.h"
#include "state/seat_state.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace portena {

namespace {

const QString SummaryName = QStringLiteral("summary");
const QString HelpName = QStringLiteral("help");
const QString ShortHelpName = QStringLiteral("h");
const QString VersionName = QStringLiteral("version");
const QString SummaryWithValue = QStringLiteral("--summary=");
const QString SummaryFlag = QStringLiteral("--summary");
const QString ProgramVersion = QStringLiteral(PORTENA_VERSION);

const QString HelpText = QStringLiteral(
    "使い方: portena [--summary [フォルダ]] [--help] [--version]\n"
    "  引数なし              ドリルを起動します。\n"
    "  --summary [フォルダ]  記録フォルダのまとめを CSV (UTF-8) で標準出力に書き出し、\n"
    "                        ウィンドウは開きません。フォルダは作業フォルダからの相対パス、\n"
    "                        絶対パス、A:\\ のようなドライブ名のどれでも指定できます。\n"
    "                        --summary=フォルダ とも書けます。省略すると RECDRV.DAT の\n"
    "                        記録フォルダです。読めなかったファイルと行の数は標準エラー\n"
    "                        出力に書きます。\n"
    "  --help, -h            この説明を表示します。\n"
    "  --version             版を表示します。\n"
    "  使い方のまちがいとフォルダを読めないときは終了コード 2 です。\n"
    "\n"
    "Usage: portena [--summary [FOLDER]] [--help] [--version]\n"
    "  (no arguments)        Start the drill.\n"
    "  --summary [FOLDER]    Write the summary of the record folder as CSV (UTF-8) to\n"
    "                        standard output, without opening a window. FOLDER is relative\n"
    "                        to the working folder, absolute, or a drive path such as A:\\;\n"
    "                        --summary=FOLDER works as well. Without it, the record folder\n"
    "                        set in RECDRV.DAT is read. The files and lines that could not\n"
    "                        be read are counted on standard error.\n"
    "  --help, -h            Show this help.\n"
    "  --version             Show the version.\n"
    "  Exit status 2 for a wrong command line and for a folder that cannot be read.\n");
const QString UsageErrorLayout = QStringLiteral("portena: %1\n\n");
const QString UnreadableFolderMessage = QStringLiteral("記録フォルダ「%1」を読めません。理由: %2\n");
const QString UnwritableOutputMessage = QStringLiteral("まとめを書き出せませんでした。\n");
const QString VersionLayout = QStringLiteral("portena %1\n");
const QString ExtraArgument = QStringLiteral("余分な引数があります: %1");

constexpr int Success = 0;
constexpr int OutputFailed = 1;
constexpr int UsageOrFolderFailed = 2;

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

int Usage(const QString& error)
{
    Print(stderr, UsageErrorLayout.arg(error) + HelpText);
    return UsageOrFolderFailed;
}

int WriteSummary(const std::optional<QString>& folderArgument)
{
    // For the program's own folder, where RECDRV.DAT lies; no display.
    int argc = 1;
    char programName[] = "portena";
    char* argv[] = {programName, nullptr};
    QCoreApplication application(argc, argv);

    DiskFiles files(QCoreApplication::applicationDirPath(), DefaultDrivesRoot());
    QString written;
    PathBase base = PathBase::WorkingFolder;
    if (folderArgument) {
        written = *folderArgument;
    } else {
        DrillState state;
        LoadRecordFolders(state, files);
        written = state.RecordDrive;
        base = PathBase::ProgramFolder;
    }
    const FileResult<Folder> folder = files.MapFolder(written, base);
    const FileResult<ClassSummary> records =
        folder ? ReadClassSummary(files, *folder) : FileResult<ClassSummary>(std::unexpected(folder.error()));
    if (!records) {
        Print(stderr, UnreadableFolderMessage.arg(written, records.error().reason.isEmpty() ? records.error().message : records.error().reason));
        return UsageOrFolderFailed;
    }
    const QByteArray csv = SummaryCsv(*records);
    const bool csvWritten = std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout) == std::size_t(csv.size())
        && std::fflush(stdout) == 0;
    if (!csvWritten) {
        Print(stderr, UnwritableOutputMessage);
        return OutputFailed;
    }
    // A note beside the table, which stays clean for a spreadsheet.
    if (records->unreadFiles > 0 || records->unreadLines > 0)
        Print(stderr, UnreadText.arg(records->unreadFiles).arg(records->unreadLines) + QLatin1Char('\n'));
    return Success;
}

} // namespace

std::optional<int> RunCommandLine(int argc, char* argv[])
{
    if (argc < 2)
        return std::nullopt;
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // "--summary=DIR" is "--summary DIR": the folder may be left out, an
        // optional value that the parser does not know.
        if (i > 0 && argument.startsWith(SummaryWithValue))
            arguments << SummaryFlag << argument.mid(SummaryWithValue.size());
        else
            arguments << argument;
    }

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption summary(SummaryName);
    const QCommandLineOption help(QStringList{ShortHelpName, HelpName});
    const QCommandLineOption version(VersionName);
    parser.addOptions({summary, help, version});
    parser.addPositionalArgument(QStringLiteral("folder"), {});
    if (!parser.parse(arguments))
        return Usage(parser.errorText());
    if (parser.isSet(help)) {
        Print(stdout, HelpText);
        return Success;
    }
    if (parser.isSet(version)) {
        Print(stdout, VersionLayout.arg(ProgramVersion));
        return Success;
    }
    const QStringList positional = parser.positionalArguments();
    if (!parser.isSet(summary))
        return Usage(ExtraArgument.arg(positional.join(QLatin1Char(' '))));
    if (positional.size() > 1)
        return Usage(ExtraArgument.arg(positional.mid(1).join(QLatin1Char(' '))));
    return WriteSummary(positional.isEmpty() ? std::nullopt : std::optional<QString>(positional.first()));
}

} // namespace portena
