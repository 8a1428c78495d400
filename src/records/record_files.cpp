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
    return AnswerLine(problemText, quotientText, RightMark, totalSeconds, questionSeconds);
}

QString CorrectAnswerWithRemainderLine(const QString& problemText, const QString& quotientText,
                                       const QString& remainderText, int totalSeconds,
                                       int questionSeconds)
{
    return AnswerLine(problemText, quotientText + QStringLiteral("･･･") + remainderText,
                      RightMark, totalSeconds, questionSeconds);
}

QString WrongAnswerLine(const QString& problemText, const QString& quotientText,
                        int totalSeconds, int questionSeconds)
{
    return AnswerLine(problemText, quotientText, WrongMark, totalSeconds, questionSeconds);
}

QString MenuReturnLine(const QString& timeText)
{
    // Always level 01, whatever level the seat was on.
    return QStringLiteral("レベル01,'メニューへもどる','") + timeText + QLatin1Char('\'');
}

QString CheckedAnswerLine(const QString& problemText, const QString& quotientText,
                          const QString& remainderText, bool right, int totalSeconds, int questionSeconds)
{
    if (!right)
        return WrongAnswerLine(problemText, quotientText, totalSeconds, questionSeconds);
    if (remainderText.isEmpty())
        return CorrectAnswerLine(problemText, quotientText, totalSeconds, questionSeconds);
    return CorrectAnswerWithRemainderLine(problemText, quotientText, remainderText, totalSeconds,
                                          questionSeconds);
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
