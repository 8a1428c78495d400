// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/command_common.h"

#include "platform/disk_files.h"
#include "platform/drive_paths.h"
#include "records/record_files.h"
#include "records/record_folders.h"
#include "records/summary_reading.h"
#include "state/seat_state.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <numeric>
#include <vector>

namespace portena {

namespace {
const QString UnreadableFolderMessage = QStringLiteral("記録フォルダ「%1」を読めません。理由: %2\n");
const QString BadDate = QStringLiteral("日付は 2005-03-14 か 2005/3/14 のように書きます: %1");
const QString FromAfterTo = QStringLiteral("--from の日付が --to の日付よりあとです。");
const QStringList DateFormats = {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/M/d")};
const QString NoRecordsMessage = QStringLiteral("「%1」さんの記録がありません。\n");
const QString NoPupilMessage = QStringLiteral("「%1」さんの記録がありません。近い名前: %2\n");
const QString SeveralPupilsMessage = QStringLiteral("「%1」に合う名前が複数あります: %2\n");
const QString NamesSeparator = QStringLiteral("、");
const QString NoOutput = QStringLiteral("--output で書き出す PDF ファイルを指定してください。");
const QString NoPupilName = QStringLiteral("--pupil に名前がありません。");
// Enough names to spot a typing slip, few enough for one line.
constexpr qsizetype ClosestNamesShown = 5;

// Qt's previous message handler, saved by the OffscreenArguments constructor; KeepQtQuiet forwards
// to it, so that constructor must have run before the filter is called.
QtMessageHandler QtsOwnHandler = nullptr;

// Debug, info and warning messages are dropped; critical and fatal ones reach Qt's own handler.
void KeepQtQuiet(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        QtsOwnHandler(type, context, message);
}

// The edits (a character put in, left out or changed) from one text to the other.
qsizetype EditDistance(const QString& from, const QString& to)
{
    // One row of the edit table, updated in place: before step i, row[j] is the distance from the
    // first i-1 characters of from to the first j of to. For from "ab" and to "b" the row goes
    // [0,1], [1,1], [2,1], giving 1.
    std::vector<qsizetype> row(std::size_t(to.size()) + 1);
    std::iota(row.begin(), row.end(), qsizetype(0));
    for (qsizetype i = 1; i <= from.size(); ++i) {
        // diagonal keeps the previous row's value at j-1, which row[j-1] has already overwritten.
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= to.size(); ++j) {
            const qsizetype above = row[std::size_t(j)];
            const qsizetype changed = diagonal + (from.at(i - 1) == to.at(j - 1) ? 0 : 1);
            row[std::size_t(j)] = std::min({above + 1, row[std::size_t(j - 1)] + 1, changed});
            diagonal = above;
        }
    }
    return row.back();
}

// Up to ClosestNamesShown names, the closest to typed first.
QStringList ClosestNames(const QStringList& names, const QString& typed)
{
    // Distances are taken between the comparable forms, so width and blanks cost nothing, but each
    // name is returned as written.
    const QString wanted = ComparableName(typed);
    struct Candidate {
        qsizetype distance;
        QString name;
    };
    std::vector<Candidate> candidates;
    for (const QString& name : names)
        candidates.push_back({EditDistance(ComparableName(name), wanted), name});
    // Equally close names in one order, whatever the order of the files.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.name < b.name;
    });
    QStringList closest;
    for (const Candidate& candidate : candidates) {
        // Fewer names than the limit are all returned.
        if (closest.size() == ClosestNamesShown)
            break;
        closest << candidate.name;
    }
    return closest;
}

std::expected<QDate, QString> DateOf(const std::optional<QString>& text)
{
    // An absent option gives an invalid QDate, which RangeOf reads as an open end; text that is
    // given but matches neither format, even empty text, is an error.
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
    // One character is appended so the drive path, which ends in a separator, maps as a file
    // inside that folder; absolutePath then drops it. A failed mapping gives an empty string.
    const FileResult<QString> mapped = MapRecordPath(drivePath + QLatin1Char('x'), DefaultDrivesRoot(), baseFolder);
    return mapped ? QFileInfo(*mapped).absolutePath() : QString();
}

} // namespace

KeptFiles CommandKeptFiles(const std::optional<QString>& folderArgument)
{
    DiskFiles files(QCoreApplication::applicationDirPath(), DefaultDrivesRoot());
    DrillState state;
    LoadRecordFolders(state, files);
    // An unmappable record or backup folder leaves an empty entry, removed below.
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

std::expected<std::optional<QString>, QString> PupilOption(const std::optional<QString>& pupil)
{
    // Absent passes through as none; given but empty is refused.
    if (pupil && pupil->isEmpty())
        return std::unexpected(NoPupilName);
    return pupil;
}

std::expected<QString, QString> OutputOption(const std::optional<QString>& output)
{
    // Absent and empty are both refused.
    if (!output || output->isEmpty())
        return std::unexpected(NoOutput);
    return *output;
}

std::expected<DateRange, QString> RangeOf(const std::optional<QString>& from, const std::optional<QString>& to)
{
    // from is checked first, so with both dates wrong only its error is reported.
    const std::expected<QDate, QString> first = DateOf(from);
    if (!first)
        return std::unexpected(first.error());
    const std::expected<QDate, QString> last = DateOf(to);
    if (!last)
        return std::unexpected(last.error());
    // Only two given dates are compared; equal dates pass as a one-day range.
    if (first->isValid() && last->isValid() && *first > *last)
        return std::unexpected(FromAfterTo);
    return DateRange{*first, *last};
}

OffscreenArguments::OffscreenArguments()
{
    QtsOwnHandler = qInstallMessageHandler(KeepQtQuiet);
}

void Print(std::FILE* stream, const QString& text)
{
    // Converted to the local 8-bit encoding, the one the terminal expects; the bytes are written
    // as they are, with no newline added.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

QString UnreadableFolderLine(const QString& written, const FileError& error)
{
    // The error's reason is preferred; its message is used when the reason is empty.
    return UnreadableFolderMessage.arg(written, error.reason.isEmpty() ? error.message : error.reason);
}

QString NoRecordsLine(const QString& name)
{
    return NoRecordsMessage.arg(name);
}

QString ComparableName(const QString& name)
{
    // NFKC turns full-width forms such as Ａ into A and the ideographic space into a plain space,
    // which the next line removes with the other blanks.
    QString comparable = name.normalized(QString::NormalizationForm_KC);
    comparable.removeIf([](QChar c) { return c.isSpace(); });
    return comparable;
}

std::expected<QString, QString> MatchPupil(const QStringList& names, const QString& typed)
{
    // An exact match wins even when other names compare equal after normalising.
    if (names.contains(typed))
        return typed;
    const QString wanted = ComparableName(typed);
    QStringList matches;
    for (const QString& name : names)
        if (ComparableName(name) == wanted)
            matches << name;
    if (matches.size() == 1)
        return matches.first();
    if (matches.size() > 1)
        return std::unexpected(SeveralPupilsMessage.arg(typed, matches.join(NamesSeparator)));
    // With no names there are none close to offer, so the plain no-records line is used.
    if (names.isEmpty())
        return std::unexpected(NoRecordsLine(typed));
    return std::unexpected(NoPupilMessage.arg(typed, ClosestNames(names, typed).join(NamesSeparator)));
}

std::expected<PupilRecords, QString> ReadPupilRecords(const CommandFolder& folder, const QString& typed)
{
    // Read for the name as typed, which the others are only named beside;
    // a name typed another way is read again, for the pupil it means.
    constexpr int MostReadings = 2;
    std::optional<QString> reading = typed;
    for (int readings = 0; readings < MostReadings; ++readings) {
        FileResult<ClassSummary> summary =
            ReadClassSummary(*folder.files, folder.folder, ReadOptions{.keep = Keep::Days, .onlyPupil = reading});
        if (!summary)
            return std::unexpected(UnreadableFolderLine(folder.written, summary.error()));
        QStringList names;
        for (const PupilSummary& pupil : summary->pupils)
            names << pupil.name;
        const std::expected<QString, QString> name = MatchPupil(names, typed);
        if (!name)
            return std::unexpected(name.error());
        // Returned only when the summary was read for the matched name, so its counted sets are
        // that pupil's.
        if (*name == *reading)
            return PupilRecords{std::move(*summary), *name};
        reading = *name;
    }
    // The folder changed between the readings.
    return std::unexpected(NoRecordsLine(typed));
}

std::expected<CommandFolder, QString> MapCommandFolder(const std::optional<QString>& folderArgument)
{
    CommandFolder mapped;
    mapped.files = std::make_unique<DiskFiles>(QCoreApplication::applicationDirPath(), DefaultDrivesRoot());
    // A typed folder is relative to the working folder; the RECDRV.DAT folder, read only when none
    // is typed, is relative to the program folder.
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
