#include "records/record_files.h"

#include "state/seat_state.h"
#include "platform/cp932.h"
#include "platform/platform.h"

namespace portena {

namespace {

constexpr int TwoDigits = 2;
constexpr int Decimal = 10;
constexpr QLatin1Char ZeroPad('0');
// "HH:MM:SS": the hour and the minute of the time text.
constexpr qsizetype HourAt = 0;
constexpr qsizetype MinuteAt = 3;

const QString ForbiddenInName = QStringLiteral("\\/:*?\"<>|");

QString AnswerLine(const QString& problemText, const QString& answerText, const QString& mark,
                   int totalSeconds, int questionSeconds)
{
    return QStringLiteral("'") + problemText + QStringLiteral("','") + answerText
        + QStringLiteral("',") + mark + QLatin1Char(',') + QString::number(totalSeconds)
        + QLatin1Char(',') + QString::number(questionSeconds) + QLatin1Char('\'');
}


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

QString HeaderLine(const QString& name)
{
    return QStringLiteral("ポルテナ '") + name + QLatin1Char('\'');
}

QString LevelStartLine(int level, const QString& timeText)
{
    return QStringLiteral("レベル%1,'スタート','").arg(level, TwoDigits, Decimal, ZeroPad) + timeText
        + QLatin1Char('\'');
}

QString CorrectAnswerLine(const QString& problemText, const QString& quotientText,
                          int totalSeconds, int questionSeconds)
{
    return AnswerLine(problemText, quotientText, QStringLiteral("○"), totalSeconds, questionSeconds);
}

QString CorrectAnswerWithRemainderLine(const QString& problemText, const QString& quotientText,
                                       const QString& remainderText, int totalSeconds,
                                       int questionSeconds)
{
    return AnswerLine(problemText, quotientText + QStringLiteral("･･･") + remainderText,
                      QStringLiteral("○"), totalSeconds, questionSeconds);
}

QString WrongAnswerLine(const QString& problemText, const QString& quotientText,
                        int totalSeconds, int questionSeconds)
{
    return AnswerLine(problemText, quotientText, QStringLiteral("×"), totalSeconds, questionSeconds);
}

QString MenuReturnLine(const QString& timeText)
{
    // Always level 01, whatever level the seat was on.
    return QStringLiteral("レベル01,'メニューへもどる','") + timeText + QLatin1Char('\'');
}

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
    seat.RecordFile = state.RecordDrive + name + QLatin1Char('_')
        + QStringLiteral("%1%2")
              .arg(clock.Month(), TwoDigits, Decimal, ZeroPad)
              .arg(clock.Day(), TwoDigits, Decimal, ZeroPad)
        + QLatin1Char('_') + time.mid(HourAt, TwoDigits) + time.mid(MinuteAt, TwoDigits)
        + QStringLiteral(".REC");

    const QString header = HeaderLine(name);
    try {
        // Appended, not emptied: two pupils of the same name who start in the
        // same minute share the file and must not wipe each other's lines.
        WriteWholeFile(files, Files::PrimaryHandle, seat.RecordFile, OpenMode::Append, header);
        if (HasBackup(state)) {
            seat.BackupFile = state.BackupFolder + name + QStringLiteral(".dat");
            WriteWholeFile(files, Files::PrimaryHandle, seat.BackupFile, OpenMode::Output, header);
        }
    } catch (const FileError&) {
        CloseBoth(files);
        throw;
    }
}

void AppendRecordLine(DrillState& state, int s, const QString& text, Files& files)
{
    try {
        WritePrimaryLine(state, s, text, files);
        if (HasBackup(state))
            WriteBackupLine(state, s, text, files);
    } catch (const FileError&) {
        CloseBoth(files);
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

} // namespace portena
