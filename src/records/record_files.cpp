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

FileResult<> WriteWholeFile(Files& files, int handle, const QString& path, OpenMode mode,
                            const QString& text)
{
    FileResult<> written = files.Open(handle, path, mode);
    if (written)
        written = files.WriteLine(handle, text);
    if (written)
        written = files.Close(handle);
    if (!written)
        CloseQuietly(files, handle);
    return written;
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

FileResult<> CreateSeatRecords(DrillState& state, int s, const QString& name, const Clock& clock,
                               Files& files)
{
    // Checked before anything is stored or touched: such a name would leave
    // the record folder or be written under another name.
    if (!IsSafePupilName(name))
        return std::unexpected(FileError(QStringLiteral("the name cannot be part of a file name")));

    Seat& seat = state.seat(s);
    const QString time = clock.TimeText();
    seat.RecordFile = state.RecordDrive + name + QLatin1Char('_')
        + QStringLiteral("%1%2")
              .arg(clock.Month(), TwoDigits, Decimal, ZeroPad)
              .arg(clock.Day(), TwoDigits, Decimal, ZeroPad)
        + QLatin1Char('_') + time.mid(HourAt, TwoDigits) + time.mid(MinuteAt, TwoDigits)
        + QStringLiteral(".REC");

    const QString header = HeaderLine(name);
    // Appended, not emptied: two pupils of the same name who start in the
    // same minute share the file and must not wipe each other's lines.
    if (seat.HeaderWrittenTo != seat.RecordFile) {
        if (FileResult<> written = WriteWholeFile(files, Files::PrimaryHandle, seat.RecordFile, OpenMode::Append, header);
            !written) {
            CloseBoth(files);
            return written;
        }
        seat.HeaderWrittenTo = seat.RecordFile;
    }
    if (HasBackup(state)) {
        seat.BackupFile = state.BackupFolder + name + QStringLiteral(".dat");
        if (FileResult<> written = WriteWholeFile(files, Files::PrimaryHandle, seat.BackupFile, OpenMode::Output, header);
            !written) {
            CloseBoth(files);
            return written;
        }
    }
    return {};
}

FileResult<> AppendRecordLine(const DrillState& state, int s, const QString& text, Files& files,
                              BackupRule backup)
{
    if (FileResult<> primary = WritePrimaryLine(state, s, text, files); !primary) {
        CloseBoth(files);
        return primary;
    }
    if (FileResult<> copy = WriteBackupLine(state, s, text, files); !copy) {
        CloseBoth(files);
        if (backup == BackupRule::MustSucceed)
            return copy;
    }
    return {};
}

FileResult<> WritePrimaryLine(const DrillState& state, int s, const QString& text, Files& files)
{
    return WriteWholeFile(files, Files::PrimaryHandle, state.seat(s).RecordFile, OpenMode::Append, text);
}

FileResult<> WriteBackupLine(const DrillState& state, int s, const QString& text, Files& files)
{
    if (!HasBackup(state))
        return {};
    return WriteWholeFile(files, Files::BackupHandle, state.seat(s).BackupFile, OpenMode::Append, text);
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
        if (!primaryOpen_ && !OpenPrimary())
            return false;
        const bool written = files_.WriteLine(Files::PrimaryHandle, line).has_value();
        primaryOpen_ = false;
        CloseQuietly(files_, Files::PrimaryHandle);
        if (written)
            break;
    }
    if (!HasBackup(state_))
        return true;
    while (Attempt()) {
        if (WriteBackupLine(state_, seat_, line, files_))
            break;
        CloseQuietly(files_, Files::BackupHandle);
    }
    return true;
}

} // namespace portena
