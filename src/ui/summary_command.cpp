#include "ui/summary_command.h"

#include "platform/disk_files.h"
#include "platform/drive_paths.h"
#include "records/class_records.h"
#include "records/record_folders.h"
#include "records/summary_csv.h"
#include "state/seat_state.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <cstdio>

namespace portena {

namespace {

const QString SummaryOption = QStringLiteral("--summary");
const QString HelpOption = QStringLiteral("--help");
const QString ShortHelpOption = QStringLiteral("-h");

const QString HelpText = QStringLiteral(
    "使い方: portena [--summary [フォルダ]]\n"
    "  引数なし              ドリルを起動します。\n"
    "  --summary [フォルダ]  記録フォルダのまとめを CSV (UTF-8) で標準出力に書き出し、\n"
    "                        ウィンドウは開きません。フォルダは A:\\ のようなドライブ名でも\n"
    "                        指定できます。省略すると RECDRV.DAT の記録フォルダです。\n"
    "                        読めなかったファイルと行の数は標準エラー出力に書きます。\n"
    "                        フォルダを読めないときは終了コード 2 です。\n"
    "  --help                この説明を表示します。\n"
    "\n"
    "Usage: portena [--summary [FOLDER]]\n"
    "  (no arguments)        Start the drill.\n"
    "  --summary [FOLDER]    Write the summary of the record folder as CSV (UTF-8) to\n"
    "                        standard output, without opening a window. FOLDER may be a\n"
    "                        drive path such as A:\\; without it, the record folder set in\n"
    "                        RECDRV.DAT is read. The files and lines that could not be read\n"
    "                        are counted on standard error. Exit status 2 when the folder\n"
    "                        cannot be read.\n"
    "  --help                Show this help.\n");
const QString UnreadableFolderMessage = QStringLiteral("記録フォルダを読めません: %1\n");
const QString UnwritableOutputMessage = QStringLiteral("まとめを書き出せませんでした。\n");

constexpr int Success = 0;
constexpr int OutputFailed = 1;
constexpr int UsageOrFolderFailed = 2;

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

QString ConfiguredRecordFolder()
{
    DrillState state;
    DiskFiles files(QCoreApplication::applicationDirPath(), DefaultDrivesRoot());
    LoadRecordFolders(state, files);
    return state.RecordDrive;
}

int WriteSummary(const QString& folderArgument)
{
    const QString drivePath = folderArgument.isNull() ? ConfiguredRecordFolder() : folderArgument;
    const std::optional<ClassRecords> records = ReadClassRecords(MapDrivePath(drivePath, DefaultDrivesRoot()));
    if (!records) {
        Print(stderr, UnreadableFolderMessage.arg(drivePath));
        return UsageOrFolderFailed;
    }
    const QByteArray csv = SummaryCsv(*records);
    const bool written = std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout) == std::size_t(csv.size())
        && std::fflush(stdout) == 0;
    if (!written) {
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
    const QString first = QString::fromLocal8Bit(argv[1]);
    if (first == HelpOption || first == ShortHelpOption) {
        Print(stdout, HelpText);
        return Success;
    }
    if (first != SummaryOption)
        return std::nullopt;

    constexpr int MostArguments = 3;
    if (argc > MostArguments) {
        Print(stderr, HelpText);
        return UsageOrFolderFailed;
    }
    // For the program's own folder, where RECDRV.DAT lies; no display.
    QCoreApplication application(argc, argv);
    return WriteSummary(argc == MostArguments ? QFile::decodeName(argv[2]) : QString());
}

} // namespace portena
