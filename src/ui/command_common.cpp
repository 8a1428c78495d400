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

QString UnreadableFolderLine(const QString& written, const FileError& error)
{
    return UnreadableFolderMessage.arg(written, error.reason.isEmpty() ? error.message : error.reason);
}

std::expected<CommandFolder, QString> MapCommandFolder(const std::optional<QString>& folderArgument)
{
    CommandFolder mapped;
    mapped.files = std::make_unique<DiskFiles>(QCoreApplication::applicationDirPath(), DefaultDrivesRoot());
    PathBase base = PathBase::WorkingFolder;
    if (folderArgument) {
        mapped.written = *folderArgument;
    } else {
        DrillState state;
        LoadRecordFolders(state, *mapped.files);
        mapped.written = state.RecordDrive;
        base = PathBase::ProgramFolder;
    }
    FileResult<Folder> folder = mapped.files->MapFolder(mapped.written, base);
    if (!folder)
        return std::unexpected(UnreadableFolderLine(mapped.written, folder.error()));
    mapped.folder = std::move(*folder);
    return mapped;
}

} // namespace portena
