#pragma once

// The pupils' record files: the folders from "RECDRV.DAT", the file names,
// every kind of line and the protocol that writes them. Failures throw
// FileError; the callers decide what the pupil sees.

#include <QString>

namespace portena {

class Clock;
class Files;
struct DrillState;

QString HeaderLine(const QString& name);
QString LevelStartLine(int level, const QString& timeText);
QString CorrectAnswerLine(const QString& problemText, const QString& quotientText,
                          int totalSeconds, int questionSeconds);
QString CorrectAnswerWithRemainderLine(const QString& problemText, const QString& quotientText,
                                       const QString& remainderText, int totalSeconds,
                                       int questionSeconds);
QString WrongAnswerLine(const QString& problemText, const QString& quotientText,
                        int totalSeconds, int questionSeconds);
QString MenuReturnLine(const QString& timeText);

// A name that can become part of a file name without leaving the record
// folder and that CP932 can hold.
bool IsSafePupilName(const QString& name);

// Sets RecordFile(s) and BackupFile(s) and writes the header into both. An
// existing record file is appended to, never emptied; the backup is emptied.
void CreateSeatRecords(DrillState& state, int s, const QString& name, const Clock& clock,
                       Files& files);

// Primary copy through handle 1, then the backup through handle 2.
void AppendRecordLine(DrillState& state, int s, const QString& text, Files& files);

// The two halves of AppendRecordLine, for callers that retry each on its own.
// Each leaves its handle closed, also when it fails.
void WritePrimaryLine(const DrillState& state, int s, const QString& text, Files& files);
void WriteBackupLine(const DrillState& state, int s, const QString& text, Files& files);
bool HasBackup(const DrillState& state);

} // namespace portena
