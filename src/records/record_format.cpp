#include "records/record_format.h"

#include "platform/platform.h"
#include "problems/generation.h"
#include "problems/levels.h"
#include "state/seat_state.h"

#include <QDate>

namespace portena {

namespace {

const QString HeaderPrefix = QStringLiteral("ポルテナ '");
const QString LevelPrefix = QStringLiteral("レベル");
const QString StartMiddle = QStringLiteral(",'スタート','");
// The menu return always names level 01.
const QString MenuReturnMiddle = QStringLiteral("01,'メニューへもどる','");
const QString FieldSeparator = QStringLiteral("','");
const QString RemainderSeparator = QStringLiteral("･･･");
// Where an answer's problem field ends: "738 ÷ 6 = ','".
const QString ProblemFieldEnd = ProblemLineEnd + ProblemTextBlank + FieldSeparator;
constexpr QChar Apostrophe(u'\'');
constexpr QChar Comma(u',');
constexpr QChar Minus(u'-');
constexpr QChar Underscore(u'_');
constexpr QChar Colon(u':');
constexpr QChar Zero(u'0');

constexpr int LevelDigits = 2;
constexpr int TwoDigits = 2;
constexpr int MaxNumberDigits = 9;     // stays within qint32
constexpr int Decimal = 10;
constexpr int HoursPerDay = 24;
constexpr int MinutesPerHour = 60;
constexpr int SecondsPerMinute = 60;

// "HH:MM:SS"
constexpr int TimeTextLength = 8;
constexpr qsizetype HourAt = 0;
constexpr qsizetype MinuteAt = 3;
constexpr qsizetype SecondAt = 6;

// "_MMDD_HHMM.REC"
constexpr int DatePieceLength = 4;     // "MMDD", and "HHMM" alike
constexpr qsizetype TimePieceAt = 1 + DatePieceLength + 1;
const qsizetype FileNameTailLength = TimePieceAt + DatePieceLength + RecordFileExtension.size();

QString TwoDigitText(int value)
{
    return QString::number(value).rightJustified(TwoDigits, Zero);
}

QString AnswerLine(const QString& problemText, const QString& answerText, const QString& mark,
                   int totalSeconds, int questionSeconds)
{
    return Apostrophe + problemText + FieldSeparator + answerText + Apostrophe + Comma + mark + Comma
        + QString::number(totalSeconds) + Comma + QString::number(questionSeconds) + Apostrophe;
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A run of 1..MaxNumberDigits digits and nothing else.
std::optional<qint32> Number(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > MaxNumberDigits)
        return std::nullopt;
    qint32 value = 0;
    for (const QChar c : digits) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * Decimal + (c.unicode() - u'0');
    }
    return value;
}

// The elapsed seconds of a set that ran past midnight may be negative.
std::optional<qint32> Seconds(QStringView text)
{
    const bool negative = text.startsWith(Minus);
    const std::optional<qint32> magnitude = Number(negative ? text.mid(1) : text);
    if (!magnitude || *magnitude > SecondsPerDay)
        return std::nullopt;
    return negative ? -*magnitude : *magnitude;
}

bool IsTimeText(QStringView text)
{
    if (text.size() != TimeTextLength || text[MinuteAt - 1] != Colon || text[SecondAt - 1] != Colon)
        return false;
    const std::optional<qint32> hour = Number(text.sliced(HourAt, TwoDigits));
    const std::optional<qint32> minute = Number(text.sliced(MinuteAt, TwoDigits));
    const std::optional<qint32> second = Number(text.sliced(SecondAt, TwoDigits));
    return hour && minute && second && *hour < HoursPerDay && *minute < MinutesPerHour
        && *second < SecondsPerMinute;
}

// "HH:MM:SS'" after the middle of a level line.
bool TakeQuotedTime(QStringView rest, RecordLine& line)
{
    if (rest.size() != TimeTextLength + 1 || rest.back() != Apostrophe || !IsTimeText(rest.first(TimeTextLength)))
        return false;
    line.timeText = rest.first(TimeTextLength);
    return true;
}

bool ParseLevelLine(QStringView text, RecordLine& line)
{
    if (!text.startsWith(LevelPrefix))
        return false;
    const QStringView rest = text.mid(LevelPrefix.size());
    if (rest.startsWith(MenuReturnMiddle)) {
        if (!TakeQuotedTime(rest.mid(MenuReturnMiddle.size()), line))
            return false;
        line.kind = LineKind::MenuReturn;
        return true;
    }
    if (rest.size() < LevelDigits)
        return false;
    const std::optional<qint32> level = Number(rest.first(LevelDigits));
    if (!level || !IsLevel(*level))
        return false;
    const QStringView afterLevel = rest.mid(LevelDigits);
    if (!afterLevel.startsWith(StartMiddle) || !TakeQuotedTime(afterLevel.mid(StartMiddle.size()), line))
        return false;
    line.kind = LineKind::LevelStart;
    line.level = *level;
    return true;
}

// "'<dividend> ÷ <divisor> = ','<answer>',<mark>,<total>,<question>'": the
// problem from the front, the mark and times from the back; the answer is
// whatever lies between, commas and apostrophes included.
bool ParseAnswerLine(QStringView text, RecordLine& line)
{
    if (!text.startsWith(Apostrophe) || !text.endsWith(Apostrophe))
        return false;
    const qsizetype sign = text.indexOf(ProblemDivideSign);
    const qsizetype problemEnd = sign < 0 ? -1 : text.indexOf(ProblemFieldEnd, sign);
    if (problemEnd < 0)
        return false;
    const std::optional<qint32> dividend = Number(text.mid(1, sign - 1));
    const std::optional<qint32> divisor =
        Number(text.mid(sign + ProblemDivideSign.size(), problemEnd - sign - ProblemDivideSign.size()));
    if (!dividend || !divisor)
        return false;
    const qsizetype answerStart = problemEnd + ProblemFieldEnd.size();
    const qsizetype problemLength = answerStart - FieldSeparator.size() - 1;

    const qsizetype end = text.size() - 1;   // the closing apostrophe
    const qsizetype questionComma = text.lastIndexOf(Comma, end - 1);
    if (questionComma < answerStart)
        return false;
    const qsizetype totalComma = text.lastIndexOf(Comma, questionComma - 1);
    if (totalComma < answerStart)
        return false;
    const std::optional<qint32> questionSeconds = Seconds(text.sliced(questionComma + 1, end - questionComma - 1));
    const std::optional<qint32> totalSeconds = Seconds(text.sliced(totalComma + 1, questionComma - totalComma - 1));
    if (!questionSeconds || !totalSeconds)
        return false;
    // "',<mark>" before the total.
    const qsizetype markAt = totalComma - 1;
    if (markAt - 2 < answerStart || text[markAt - 1] != Comma || text[markAt - 2] != Apostrophe)
        return false;
    const QStringView mark = text.sliced(markAt, 1);
    if (mark == RightMark)
        line.mark = AnswerMark::Right;
    else if (mark == WrongMark)
        line.mark = AnswerMark::Wrong;
    else
        return false;

    line.kind = LineKind::Answer;
    line.problem = text.sliced(1, problemLength);
    line.dividend = *dividend;
    line.divisor = *divisor;
    line.answer = text.sliced(answerStart, markAt - 2 - answerStart);
    line.quotient = line.answer;
    // A right quotient is a number, so the first separator is the one the
    // writer put there.
    const qsizetype separator = line.mark == AnswerMark::Right ? line.answer.indexOf(RemainderSeparator) : -1;
    if (separator >= 0) {
        line.quotient = line.answer.first(separator);
        line.remainder = line.answer.sliced(separator + RemainderSeparator.size());
    }
    line.totalSeconds = *totalSeconds;
    line.questionSeconds = *questionSeconds;
    return true;
}

} // namespace

QString HeaderLine(const QString& name)
{
    return HeaderPrefix + name + Apostrophe;
}

QString LevelStartLine(int level, const QString& timeText)
{
    Q_ASSERT_X(IsLevel(level), "LevelStartLine", "no such level");
    return LevelPrefix + QString::number(level).rightJustified(LevelDigits, Zero) + StartMiddle + timeText
        + Apostrophe;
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
    return AnswerLine(problemText, quotientText + RemainderSeparator + remainderText, RightMark, totalSeconds,
                      questionSeconds);
}

QString WrongAnswerLine(const QString& problemText, const QString& quotientText,
                        int totalSeconds, int questionSeconds)
{
    return AnswerLine(problemText, quotientText, WrongMark, totalSeconds, questionSeconds);
}

QString MenuReturnLine(const QString& timeText)
{
    return LevelPrefix + MenuReturnMiddle + timeText + Apostrophe;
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

RecordLine ParseRecordLine(QStringView text)
{
    RecordLine line;
    if (text.startsWith(HeaderPrefix) && text.size() > HeaderPrefix.size() && text.endsWith(Apostrophe)) {
        line.kind = LineKind::Header;
        line.name = text.sliced(HeaderPrefix.size(), text.size() - HeaderPrefix.size() - 1);
        return line;
    }
    if (ParseLevelLine(text, line) || ParseAnswerLine(text, line))
        return line;
    return RecordLine{};
}

QString RecordFileNameText(const QString& name, int month, int day, const QString& timeText)
{
    return name + Underscore + TwoDigitText(month) + TwoDigitText(day) + Underscore
        + timeText.mid(HourAt, TwoDigits) + timeText.mid(MinuteAt, TwoDigits) + RecordFileExtension;
}

std::optional<RecordFileName> ParseRecordFileName(const QString& fileName)
{
    if (fileName.size() < FileNameTailLength || !fileName.endsWith(RecordFileExtension, Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView tail = QStringView(fileName).last(FileNameTailLength);
    if (tail[0] != Underscore || tail[TimePieceAt - 1] != Underscore)
        return std::nullopt;
    const std::optional<qint32> date = Number(tail.sliced(1, DatePieceLength));
    const std::optional<qint32> time = Number(tail.sliced(TimePieceAt, DatePieceLength));
    if (!date || !time)
        return std::nullopt;

    RecordFileName parsed;
    parsed.name = fileName.first(fileName.size() - FileNameTailLength);
    constexpr int Hundred = 100;
    parsed.month = *date / Hundred;
    parsed.day = *date % Hundred;
    parsed.hour = *time / Hundred;
    parsed.minute = *time % Hundred;
    // Any leap year takes every month and day that a year can have.
    constexpr int LeapYear = 2000;
    if (!QDate::isValid(LeapYear, parsed.month, parsed.day) || parsed.hour >= HoursPerDay
        || parsed.minute >= MinutesPerHour)
        return std::nullopt;
    return parsed;
}

} // namespace portena
