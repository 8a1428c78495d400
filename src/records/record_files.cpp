// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/record_files.h"

#include "records/record_format.h"
#include "state/seat_state.h"
#include "platform/cp932.h"
#include "platform/platform.h"

namespace portena {

namespace {

// Characters that would split the pupil's name into folders or that the file system refuses in a
// name.
const QString ForbiddenInName = QStringLiteral("\\/:*?\"<>|");

// After a failure neither handle stays open, so the next event starts clean.
void CloseBoth(Files& files)
{
    CloseQuietly(files, Files::PrimaryHandle);
    CloseQuietly(files, Files::BackupHandle);
}

} // namespace

KeptFiles RecordFilesKept(QStringList folders)
{
    return {.suffixes = {RecordFileExtension, BackupFileExtension}, .folders = std::move(folders)};
}

// Refuses "." and "..", any listed or control character, and any name CP932 cannot encode.
bool IsSafePupilName(const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (ForbiddenInName.contains(c) || c.category() == QChar::Other_Control)
            return false;
    }
    return CanEncodeCp932(name);
}

FileResult<> CreateSeatRecords(DrillState& state, int s, const QString& name, const Clock& clock,
                               Files& files, const QString& recordFile)
{
    // Checked before anything is stored or touched: such a name would leave
    // the record folder or be written under another name.
    if (!IsSafePupilName(name))
        return std::unexpected(FileError(QStringLiteral("the name cannot be part of a file name")));

    Seat& seat = state.seat(s);
    const QString time = clock.TimeText();
    // With no earlier file given, the name is built under RecordDrive from the name, month, day
    // and the hour and minute of the clock's time text.
    seat.RecordFile = recordFile.isEmpty()
        ? state.RecordDrive + RecordFileNameText(name, clock.Month(), clock.Day(), time)
        : recordFile;

    const QString header = HeaderLine(name);
    // Appended, not emptied: two pupils of the same name who start in the
    // same minute share the file and must not wipe each other's lines.
    if (seat.HeaderWrittenTo != seat.RecordFile) {
        if (FileResult<> written = files.WriteWholeLine(Files::PrimaryHandle, seat.RecordFile, OpenMode::Append, header);
            !written) {
            CloseBoth(files);
            return written;
        }
        // Set only after the header is written, so a failed header is written again on a retry.
        seat.HeaderWrittenTo = seat.RecordFile;
    }
    if (HasBackup(state)) {
        // Output mode empties any earlier backup of the same name, so it starts with just the
        // header.
        seat.BackupFile = state.BackupFolder + name + BackupFileExtension;
        if (FileResult<> written = files.WriteWholeLine(Files::PrimaryHandle, seat.BackupFile, OpenMode::Output, header);
            !written) {
            CloseBoth(files);
            return written;
        }
    }
    return {};
}

FileResult<> AppendRecordLine(const DrillState& state, int s, const QString& text, Files& files,
                              BackupRule backup, bool* primaryWritten, bool* backupLetGo)
{
    // A null primaryWritten means no earlier attempt, so the primary copy is always written.
    if (!primaryWritten || !*primaryWritten) {
        if (FileResult<> primary = WritePrimaryLine(state, s, text, files); !primary) {
            CloseBoth(files);
            return primary;
        }
        if (primaryWritten)
            *primaryWritten = true;
    }
    // A backup failure closes both handles either way; only MustSucceed turns it into an error,
    // otherwise the line counts as stored.
    if (FileResult<> copy = WriteBackupLine(state, s, text, files); !copy) {
        CloseBoth(files);
        if (backup == BackupRule::MustSucceed)
            return copy;
        if (backupLetGo)
            *backupLetGo = true;
    }
    return {};
}

FileResult<> WritePrimaryLine(const DrillState& state, int s, const QString& text, Files& files)
{
    return files.WriteWholeLine(Files::PrimaryHandle, state.seat(s).RecordFile, OpenMode::Append, text);
}

FileResult<> WriteBackupLine(const DrillState& state, int s, const QString& text, Files& files)
{
    // With no backup folder there is nothing to copy, which counts as success.
    if (!HasBackup(state))
        return {};
    return files.WriteWholeLine(Files::BackupHandle, state.seat(s).BackupFile, OpenMode::Append, text);
}

bool HasBackup(const DrillState& state)
{
    // An empty BackupFolder, as left when its line of the settings is missing, turns the backup
    // copy off.
    return !state.BackupFolder.isEmpty();
}

// Holds references only: the state and files must outlive the record.
AnswerRecord::AnswerRecord(const DrillState& state, int s, Files& files)
    : state_(state), seat_(s), files_(files)
{
}

AnswerRecord::~AnswerRecord()
{
    if (primaryOpen_)
        CloseQuietly(files_, Files::PrimaryHandle);
}

bool AnswerRecord::Attempt()
{
    // Once MaxAttempts opens or backup writes are spent, every later try fails at once.
    if (attempts_ >= MaxAttempts)
        return false;
    ++attempts_;
    return true;
}

void AnswerRecord::Abandon()
{
    primaryOpen_ = false;
    CloseQuietly(files_, Files::PrimaryHandle);
}

// Each open, failed or not, spends one attempt; a failed open is closed before the next.
bool AnswerRecord::OpenPrimary()
{
    while (Attempt()) {
        if (files_.Open(Files::PrimaryHandle, state_.seat(seat_).RecordFile, OpenMode::Append)) {
            primaryOpen_ = true;
            return true;
        }
        CloseQuietly(files_, Files::PrimaryHandle);
    }
    return false;
}

bool AnswerRecord::Write(const QString& line)
{
    // A line that WriteLine accepted is on the disk; a failing close after
    // it does not take it back.
    for (;;) {
        // Only opens spend the budget, so when a write fails the loop ends once OpenPrimary runs
        // out; e.g. two failed opens, one good open, a failed write and a good reopen use 4 of the
        // 10, leaving 6 for the backup.
        if (!primaryOpen_ && !OpenPrimary())
            return false;
        const FileResult<> result = files_.WriteLine(Files::PrimaryHandle, line);
        const bool written = result.has_value();
        // Once set, mayLandLater_ stays set even if a later write succeeds.
        if (!written && result.error().mayLandLater)
            mayLandLater_ = true;
        // The primary copy is closed after every write, good or not, so a retry always reopens it.
        primaryOpen_ = false;
        CloseQuietly(files_, Files::PrimaryHandle);
        if (written)
            break;
    }
    if (!HasBackup(state_))
        return true;
    while (Attempt()) {
        if (WriteBackupLine(state_, seat_, line, files_))
            return true;
        CloseQuietly(files_, Files::BackupHandle);
    }
    // The line is in the primary copy, so the check still succeeds without the backup.
    backupLetGo_ = true;
    return true;
}

} // namespace portena
