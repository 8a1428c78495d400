#include "ui/command_common.h"

#include "platform/disk_files.h"
#include "platform/drive_paths.h"
#include "records/record_folders.h"
#include "state/seat_state.h"

#include <QCoreApplication>

namespace portena {

namespace {
const QString UnreadableFolderMessage = QStringLiteral("記録フォルダ「%1」を読めません。理由: %2\n");
} // namespace

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

std::expected<ClassRecords, QString> ReadCommandFolder(const std::optional<QString>& folderArgument)
{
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
    FileResult<ClassRecords> records =
        folder ? ReadClassRecords(files, *folder) : FileResult<ClassRecords>(std::unexpected(folder.error()));
    if (!records) {
        const FileError& error = records.error();
        return std::unexpected(UnreadableFolderMessage.arg(written, error.reason.isEmpty() ? error.message : error.reason));
    }
    return std::move(*records);
}

} // namespace portena
