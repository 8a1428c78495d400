// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The pupils' record files: the folders from "RECDRV.DAT", the file names,
// every kind of line and the protocol that writes them. Failures come back
// as a FileError; the callers decide what the pupil sees.

#include "platform/platform.h"
#include "platform/teacher_files.h"

#include <QString>

namespace portena {

struct DrillState;

// The record and backup files, which no file the teacher asks for may
// replace; folders are those that hold them (absolute, on this computer).
KeptFiles RecordFilesKept(QStringList folders);

// A name that can become part of a file name without leaving the record
// folder and that CP932 can hold.
bool IsSafePupilName(const QString& name);

// Sets RecordFile(s) and BackupFile(s) and writes the header into both. An
// existing record file is appended to, never emptied; the backup is emptied.
// A Start retried by the same seat into the same record file (after a
// failure at the backup copy) does not write the header there again.
// recordFile, when given, is the record file of an earlier Start of the
// same name whose header was given up on: the retry uses it again, so that
// the header that may land there later is not written into a second file.
FileResult<> CreateSeatRecords(DrillState& state, int s, const QString& name, const Clock& clock,
                               Files& files, const QString& recordFile = {});

// What a failing backup copy means once the primary copy holds the line.
enum class BackupRule {
    MustSucceed,   // the caller reports the failure (the level start)
    MayFail,       // the line is safe: the event goes on (the menu action)
};

// Appends text as one line to the primary copy through handle 1, then to the
// backup copy through handle 2. After a failure neither handle is left open.
// primaryWritten, when given, tells that an earlier attempt of the same
// event put the line into the primary copy, which is then skipped, and is
// set once the primary copy holds it. backupLetGo, when given, is set when
// a backup copy that may fail did not take the line.
FileResult<> AppendRecordLine(const DrillState& state, int s, const QString& text, Files& files,
                              BackupRule backup = BackupRule::MustSucceed, bool* primaryWritten = nullptr,
                              bool* backupLetGo = nullptr);

// The two halves of AppendRecordLine. Each leaves its handle closed, also
// when it fails.
FileResult<> WritePrimaryLine(const DrillState& state, int s, const QString& text, Files& files);
FileResult<> WriteBackupLine(const DrillState& state, int s, const QString& text, Files& files);
bool HasBackup(const DrillState& state);

// The writing of one answer check. Every attempt, for the primary and the
// backup copy together, counts against one budget; failures are silent.
// Only the writing that failed is repeated, so no copy gets a line twice.
class AnswerRecord {
public:
    static constexpr int MaxAttempts = 10;

    AnswerRecord(const DrillState& state, int s, Files& files);
    AnswerRecord(const AnswerRecord&) = delete;
    AnswerRecord& operator=(const AnswerRecord&) = delete;
    // Closes the primary copy if it is still open, unwritten.
    ~AnswerRecord();

    // Opens the primary copy for the line, retrying within the budget.
    // False when the budget ran out.
    bool OpenPrimary();
    // Closes the primary copy unwritten.
    void Abandon();
    // Writes the line into the open primary copy, reopening it after a
    // failure, then into the backup copy. False when the primary copy never
    // took the line; a failing backup alone does not stop the check.
    bool Write(const QString& line);
    int Attempts() const { return attempts_; }
    // A write of the primary copy was given up on and may land later.
    bool MayLandLater() const { return mayLandLater_; }
    // The primary copy took the line and the backup copy never did.
    bool BackupLetGo() const { return backupLetGo_; }

private:
    bool Attempt();

    const DrillState& state_;
    int seat_;
    Files& files_;
    int attempts_ = 0;
    bool primaryOpen_ = false;
    bool mayLandLater_ = false;
    bool backupLetGo_ = false;
};

} // namespace portena
