/*
 * Reads back record lines and record file names by matching fixed prefixes and suffixes, handing
 * out views into the caller's text. ParseRecordLine tries the header first, then level and
 * menu-return lines, then answer lines. Answer lines are read from both ends, so the answer
 * between them may hold any character. ParseRecordFileName cuts a fixed-width date and time tail
 * off the end of the name. Both rely on the same digit and time checks, which accept only ASCII
 * digits.
 */
#include "records/record_lines.h"

#include <limits>

namespace portena {

namespace {

const QString HeaderPrefix = QStringLiteral("ポルテナ '");
const QString LevelPrefix = QStringLiteral("レベル");
const QString StartMiddle = QStringLiteral(",'スタート','");
// A menu return is always written as level 01, so the "01" is part of this fixed middle and is
// never read as a level.
const QString MenuReturnMiddle = QStringLiteral("01,'メニューへもどる','");
const QString DivideSign = QStringLiteral(" ÷ ");
const QString ProblemClose = QStringLiteral(" = ");
const QString FieldSeparator = QStringLiteral("','");
const QString RightMark = QStringLiteral("○");
const QString WrongMark = QStringLiteral("×");
const QString RecordExtension = QStringLiteral(".REC");
constexpr QChar Apostrophe(u'\'');
constexpr QChar Comma(u',');
constexpr QChar Minus(u'-');
constexpr QChar Underscore(u'_');
constexpr QChar Colon(u':');

constexpr int LevelDigits = 2;
constexpr int TimeTextLength = 8;      // "HH:MM:SS"
constexpr int MaxNumberDigits = 9;     // stays within qint32
constexpr int Decimal = 10;
constexpr int HoursPerDay = 24;
constexpr int MinutesPerHour = 60;
constexpr int DatePieceLength = 4;     // "MMDD", and "HHMM" alike
// "_MMDD_HHMM.REC"
constexpr int FileNameTailLength = 1 + DatePieceLength + 1 + DatePieceLength + 4;
// Index in the tail of the "HHMM" digits: past one underscore, four date digits and a second
// underscore.
constexpr int TimePieceAt = 1 + DatePieceLength + 1;

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A run of 1..MaxNumberDigits digits and nothing else.
std::optional<qint32> Number(QStringView digits)
{
    // Leading zeros are accepted, so "0412" gives 412; a sign, a blank or a full-width digit makes
    // the whole run fail.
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

// The elapsed seconds of a set that ran past midnight are negative.
std::optional<qint32> SignedNumber(QStringView text)
{
    if (text.startsWith(Minus)) {
        const std::optional<qint32> magnitude = Number(text.mid(1));
        return magnitude ? std::optional<qint32>(-*magnitude) : std::nullopt;
    }
    return Number(text);
}

bool IsTimeText(QStringView text)
{
    // "HH:MM:SS"
    constexpr qsizetype HourAt = 0;
    constexpr qsizetype MinuteAt = 3;
    constexpr qsizetype SecondAt = 6;
    constexpr qsizetype TwoDigits = 2;
    // "10:25:33" passes; "24:00:00" and "10:60:00" fail the range checks, and a missing colon
    // fails before any digit is read.
    if (text.size() != TimeTextLength || text[MinuteAt - 1] != Colon || text[SecondAt - 1] != Colon)
        return false;
    const std::optional<qint32> hour = Number(text.sliced(HourAt, TwoDigits));
    const std::optional<qint32> minute = Number(text.sliced(MinuteAt, TwoDigits));
    const std::optional<qint32> second = Number(text.sliced(SecondAt, TwoDigits));
    return hour && minute && second && *hour < HoursPerDay && *minute < MinutesPerHour
        && *second < MinutesPerHour;
}

// "...','HH:MM:SS'" after the given middle.
bool EndsWithQuotedTime(QStringView rest)
{
    // The rest must be exactly nine characters, so nothing may follow the closing apostrophe.
    return rest.size() == TimeTextLength + 1 && rest.back() == Apostrophe
        && IsTimeText(rest.first(TimeTextLength));
}

bool ParseLevelLine(QStringView text, RecordLine& line)
{
    if (!text.startsWith(LevelPrefix))
        return false;
    const QStringView rest = text.mid(LevelPrefix.size());
    // The menu-return middle is tried before the level digits. If "01" were read as a level first,
    // the line would fail the start middle and never be recognised.
    if (rest.startsWith(MenuReturnMiddle)) {
        if (!EndsWithQuotedTime(rest.mid(MenuReturnMiddle.size())))
            return false;
        line.kind = LineKind::MenuReturn;
        return true;
    }
    // The slice is clamped so that a rest shorter than two characters can still be cut; the size
    // check below then rejects it.
    const std::optional<qint32> level = Number(rest.first(std::min<qsizetype>(LevelDigits, rest.size())));
    if (rest.size() < LevelDigits || !level || *level < FirstLevel || *level > LastLevel)
        return false;
    const QStringView afterLevel = rest.mid(LevelDigits);
    if (!afterLevel.startsWith(StartMiddle) || !EndsWithQuotedTime(afterLevel.mid(StartMiddle.size())))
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
    // On "'86 ÷ 3 = ','27',×,80,19'" the sign is at 3 and problemEnd at 7, giving dividend "86"
    // and divisor "3". The problem is sliced(1, 9), "86 ÷ 3 = ", and the answer starts at 13.
    const qsizetype sign = text.indexOf(DivideSign);
    const qsizetype problemEnd = sign < 0 ? -1 : text.indexOf(ProblemClose + FieldSeparator, sign);
    if (problemEnd < 0)
        return false;
    const std::optional<qint32> dividend = Number(text.mid(1, sign - 1));
    const std::optional<qint32> divisor =
        Number(text.mid(sign + DivideSign.size(), problemEnd - sign - DivideSign.size()));
    if (!dividend || !divisor)
        return false;
    // The problem keeps its blank after "=".
    const qsizetype problemLength = problemEnd + ProblemClose.size() - 1;
    const qsizetype answerStart = problemEnd + ProblemClose.size() + FieldSeparator.size();

    const qsizetype end = text.size() - 1;   // the closing apostrophe
    // The last two commas before the closing apostrophe bound the seconds, which hold only digits
    // and a minus, so any comma in the answer lies before them. In the example they are at 21 and
    // 18, so the mark is at 17 and the answer is "27".
    const qsizetype questionComma = text.lastIndexOf(Comma, end - 1);
    if (questionComma < answerStart)
        return false;
    const qsizetype totalComma = text.lastIndexOf(Comma, questionComma - 1);
    if (totalComma < answerStart)
        return false;
    const std::optional<qint32> questionSeconds = SignedNumber(text.sliced(questionComma + 1, end - questionComma - 1));
    const std::optional<qint32> totalSeconds = SignedNumber(text.sliced(totalComma + 1, questionComma - totalComma - 1));
    if (!questionSeconds || !totalSeconds)
        return false;
    // "',<mark>" before the total.
    const qsizetype markAt = totalComma - 1;
    // Requiring the mark's leading "'," to start at or after answerStart lets an empty answer
    // through but never an answer that overlaps the problem.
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
    line.totalSeconds = *totalSeconds;
    line.questionSeconds = *questionSeconds;
    return true;
}

} // namespace

RecordLine ParseRecordLine(QStringView text)
{
    RecordLine line;
    // The size test stops the prefix's own apostrophe from closing the name. "ポルテナ ''" still
    // yields an empty name, and the name may contain apostrophes.
    if (text.startsWith(HeaderPrefix) && text.size() > HeaderPrefix.size() && text.endsWith(Apostrophe)) {
        line.kind = LineKind::Header;
        line.name = text.sliced(HeaderPrefix.size(), text.size() - HeaderPrefix.size() - 1);
        return line;
    }
    if (ParseLevelLine(text, line) || ParseAnswerLine(text, line))
        return line;
    // A failed match returns a default Unknown line, carrying no fields over from a partial match.
    return RecordLine{};
}

std::optional<RecordFileName> ParseRecordFileName(const QString& fileName)
{
    // The extension is matched in any case. Only the last 14 characters are cut, so the name
    // before them may be empty or contain underscores.
    if (fileName.size() < FileNameTailLength || !fileName.endsWith(RecordExtension, Qt::CaseInsensitive))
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
    // "_0412_1025.REC" reads as 412 and 1025, that is month 4, day 12, hour 10 and minute 25.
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

QString ProblemText(qint32 dividend, qint32 divisor)
{
    // No blank follows "=" here, unlike the problem that ParseAnswerLine returns, which keeps it.
    return QString::number(dividend) + DivideSign + QString::number(divisor) + QStringLiteral(" =");
}

} // namespace portena
