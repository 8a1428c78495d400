// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/command_common.h"

#include "platform/disk_files.h"
#include "platform/drive_paths.h"
#include "records/record_files.h"
#include "records/record_folders.h"
#include "state/seat_state.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace portena {

namespace {
const QString UnreadableFolderMessage = QStringLiteral("記録フォルダ「%1」を読めません。理由: %2\n");
const QString BadDate = QStringLiteral("日付は 2005-03-14 か 2005/3/14 のように書きます: %1");
const QString FromAfterTo = QStringLiteral("--from の日付が --to の日付よりあとです。");
const QStringList DateFormats = {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/M/d")};

std::expected<QDate, QString> DateOf(const std::optional<QString>& text)
{
    if (!text)
        return QDate();
    for (const QString& format : DateFormats) {
        const QDate date = QDate::fromString(*text, format);
        if (date.isValid())
            return date;
    }
    return std::unexpected(BadDate.arg(*text));
}

// The folder that files of a drive path as the drill writes them
// ("A:\KIROKU\" + name) land in, on this computer; empty when it cannot
// be mapped, so nothing can be written there either.
QString FolderOfFilesAt(const QString& drivePath, const QString& baseFolder)
{
    const FileResult<QString> mapped = MapRecordPath(drivePath + QLatin1Char('x'), DefaultDrivesRoot(), baseFolder);
    return mapped ? QFileInfo(*mapped).absolutePath() : QString();
}

} // namespace

KeptFiles CommandKeptFiles(const std::optional<QString>& folderArgument)
{
    DiskFiles files(QCoreApplication::applicationDirPath(), DefaultDrivesRoot());
    DrillState state;
    LoadRecordFolders(state, files);
    QStringList folders{FolderOfFilesAt(state.RecordDrive, files.ProgramFolder())};
    if (!state.BackupFolder.isEmpty())
        folders << FolderOfFilesAt(state.BackupFolder, files.ProgramFolder());
    if (folderArgument) {
        // A folder typed in a shell names the folder itself, separator or not.
        const FileResult<QString> mapped = MapRecordPath(*folderArgument, DefaultDrivesRoot(), QDir::currentPath());
        if (mapped)
            folders << QDir::cleanPath(*mapped);
    }
    folders.removeAll(QString());
    return RecordFilesKept(folders);
}

std::expected<DateRange, QString> RangeOf(const std::optional<QString>& from, const std::optional<QString>& to)
{
    const std::expected<QDate, QString> first = DateOf(from);
    if (!first)
        return std::unexpected(first.error());
    const std::expected<QDate, QString> last = DateOf(to);
    if (!last)
        return std::unexpected(last.error());
    if (first->isValid() && last->isValid() && *first > *last)
        return std::unexpected(FromAfterTo);
    return DateRange{*first, *last};
}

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
