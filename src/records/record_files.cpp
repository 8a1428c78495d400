#include "records/record_files.h"

#include "records/record_format.h"
#include "state/seat_state.h"
#include "platform/cp932.h"
#include "platform/platform.h"

namespace portena {

namespace {

const QString ForbiddenInName = QStringLiteral("\\/:*?\"<>|");

// After a failure neither handle stays open, so the next event starts clean.
void CloseBoth(Files& files)
{
    CloseQuietly(files, Files::PrimaryHandle);
    CloseQuietly(files, Files::BackupHandle);
}

void WriteWholeFile(Files& files, int handle, const QString& path, OpenMode mode,
                    const QString& text)
{
    try {
        files.Open(handle, path, mode);
        files.WriteLine(handle, text);
        files.Close(handle);
    } catch (const FileError&) {
        CloseQuietly(files, handle);
        throw;
    }
}

} // namespace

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

void CreateSeatRecords(DrillState& state, int s, const QString& name, const Clock& clock,
                       Files& files)
{
    // Checked before anything is stored or touched: such a name would leave
    // the record folder or be written under another name.
    if (!IsSafePupilName(name))
        throw FileError("the name cannot be part of a file name");

    Seat& seat = state.seat(s);
    const QString time = clock.TimeText();
    seat.RecordFile = state.RecordDrive + RecordFileNameText(name, clock.Month(), clock.Day(), time);

    const QString header = HeaderLine(name);
    try {
        // Appended, not emptied: two pupils of the same name who start in the
        // same minute share the file and must not wipe each other's lines.
        if (seat.HeaderWrittenTo != seat.RecordFile) {
            WriteWholeFile(files, Files::PrimaryHandle, seat.RecordFile, OpenMode::Append, header);
            seat.HeaderWrittenTo = seat.RecordFile;
        }
        if (HasBackup(state)) {
            seat.BackupFile = state.BackupFolder + name + QStringLiteral(".dat");
            WriteWholeFile(files, Files::PrimaryHandle, seat.BackupFile, OpenMode::Output, header);
        }
    } catch (const FileError&) {
        CloseBoth(files);
        throw;
    }
}

void AppendRecordLine(const DrillState& state, int s, const QString& text, Files& files,
                      BackupRule backup)
{
    try {
        WritePrimaryLine(state, s, text, files);
    } catch (const FileError&) {
        CloseBoth(files);
        throw;
    }
    try {
        WriteBackupLine(state, s, text, files);
    } catch (const FileError&) {
        CloseBoth(files);
        if (backup == BackupRule::MustSucceed)
            throw;
    }
}

void WritePrimaryLine(const DrillState& state, int s, const QString& text, Files& files)
{
    WriteWholeFile(files, Files::PrimaryHandle, state.seat(s).RecordFile, OpenMode::Append, text);
}

void WriteBackupLine(const DrillState& state, int s, const QString& text, Files& files)
{
    if (!HasBackup(state))
        return;
    WriteWholeFile(files, Files::BackupHandle, state.seat(s).BackupFile, OpenMode::Append, text);
}

bool HasBackup(const DrillState& state)
{
    return !state.BackupFolder.isEmpty();
}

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

bool AnswerRecord::OpenPrimary()
{
    while (Attempt()) {
        try {
            files_.Open(Files::PrimaryHandle, state_.seat(seat_).RecordFile, OpenMode::Append);
            primaryOpen_ = true;
            return true;
        } catch (const FileError&) {
            CloseQuietly(files_, Files::PrimaryHandle);
        }
    }
    return false;
}

bool AnswerRecord::Write(const QString& line)
{
    // A line that WriteLine accepted is on the disk; a failing close after
    // it does not take it back.
    for (;;) {
        if (!primaryOpen_ && !OpenPrimary())
            return false;
        try {
            files_.WriteLine(Files::PrimaryHandle, line);
            primaryOpen_ = false;
            CloseQuietly(files_, Files::PrimaryHandle);
            break;
        } catch (const FileError&) {
            primaryOpen_ = false;
            CloseQuietly(files_, Files::PrimaryHandle);
        }
    }
    if (!HasBackup(state_))
        return true;
    while (Attempt()) {
        try {
            WriteBackupLine(state_, seat_, line, files_);
            break;
        } catch (const FileError&) {
            CloseQuietly(files_, Files::BackupHandle);
        }
    }
    return true;
}

} // namespace portena
