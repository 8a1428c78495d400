// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/record_format.h"

#include "platform/cp932.h"
#include "platform/platform.h"
#include "state/levels.h"
#include "state/problem_text.h"
#include "state/seat_state.h"

#include <QDate>
#include <algorithm>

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

// The fixed pieces of the lines in the form a line is read in: views of
// the texts above for a decoded line, of their CP932 bytes for a line read
// straight from a file.
template <class Text>
struct LinePieces {
    Text headerPrefix;
    Text levelPrefix;
    Text startMiddle;
    Text menuReturnMiddle;
    Text divideSign;
    Text problemFieldEnd;
    Text fieldSeparator;
    Text rightTail;         // "',○" before the total seconds
    Text wrongTail;
};

const LinePieces<QStringView>& TextPieces()
{
    static const QString rightTail = QString(Apostrophe) + Comma + RightMark;
    static const QString wrongTail = QString(Apostrophe) + Comma + WrongMark;
    static const LinePieces<QStringView> pieces{HeaderPrefix,     LevelPrefix,       StartMiddle,
                                                MenuReturnMiddle, ProblemDivideSign, ProblemFieldEnd,
                                                FieldSeparator,   rightTail,         wrongTail};
    return pieces;
}

QByteArray Cp932Of(QStringView text)
{
    QByteArray bytes;
    [[maybe_unused]] const bool encoded = EncodeCp932(text.toString(), bytes);
    Q_ASSERT_X(encoded, "Cp932Of", "a fixed piece of a line that CP932 lacks");
    return bytes;
}

template <class To, class From, class Convert>
LinePieces<To> Converted(const LinePieces<From>& from, Convert convert)
{
    return {convert(from.headerPrefix),     convert(from.levelPrefix),    convert(from.startMiddle),
            convert(from.menuReturnMiddle), convert(from.divideSign),     convert(from.problemFieldEnd),
            convert(from.fieldSeparator),   convert(from.rightTail),      convert(from.wrongTail)};
}

const LinePieces<QByteArrayView>& Cp932Pieces()
{
    static const LinePieces<QByteArray> bytes = Converted<QByteArray>(TextPieces(), Cp932Of);
    static const LinePieces<QByteArrayView> pieces =
        Converted<QByteArrayView>(bytes, [](const QByteArray& piece) { return QByteArrayView(piece); });
    return pieces;
}

char16_t CodeOf(QChar c)
{
    return c.unicode();
}

// Every piece the lines are read by is ASCII where a single byte is compared.
char16_t CodeOf(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

template <class Text>
char16_t LastCode(Text text)
{
    return text.isEmpty() ? char16_t(0) : CodeOf(text[text.size() - 1]);
}

qsizetype LastIndexOf(QStringView text, char16_t c, qsizetype from)
{
    return text.lastIndexOf(QChar(c), from);
}

// A line is short: a plain loop beats the general search.
qsizetype LastIndexOf(QByteArrayView text, char16_t c, qsizetype from)
{
    for (qsizetype i = std::min(from, text.size() - 1); i >= 0; --i)
        if (text[i] == char(c))
            return i;
    return -1;
}

// The pieces and lines are short: plain loops beat the general searches,
// and the first unit compared rejects most lines at once.
template <class Text>
bool SameAt(Text text, qsizetype at, Text piece)
{
    for (qsizetype i = 0; i < piece.size(); ++i)
        if (text[at + i] != piece[i])
            return false;
    return true;
}

template <class Text>
bool StartsWith(Text text, Text piece)
{
    return text.size() >= piece.size() && SameAt(text, 0, piece);
}

template <class Text>
bool EndsWith(Text text, Text piece)
{
    return text.size() >= piece.size() && SameAt(text, text.size() - piece.size(), piece);
}

template <class Text>
qsizetype IndexOf(Text text, Text piece, qsizetype from)
{
    for (qsizetype at = from; at + piece.size() <= text.size(); ++at)
        if (SameAt(text, at, piece))
            return at;
    return -1;
}

// A run of 1..MaxNumberDigits digits and nothing else.
template <class Text>
std::optional<qint32> Number(Text digits)
{
    if (digits.isEmpty() || digits.size() > MaxNumberDigits)
        return std::nullopt;
    qint32 value = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const unsigned digit = unsigned(CodeOf(digits[i])) - unsigned(u'0');
        if (digit >= unsigned(Decimal))
            return std::nullopt;
        value = value * Decimal + qint32(digit);
    }
    return value;
}

// The elapsed seconds of a set that ran past midnight may be negative.
template <class Text>
std::optional<qint32> Seconds(Text text)
{
    const bool negative = !text.isEmpty() && CodeOf(text[0]) == Minus.unicode();
    const std::optional<qint32> magnitude = Number(negative ? text.sliced(1) : text);
    if (!magnitude || *magnitude > SecondsPerDay)
        return std::nullopt;
    return negative ? -*magnitude : *magnitude;
}

template <class Text>
bool IsTimeText(Text text)
{
    if (text.size() != TimeTextLength || CodeOf(text[MinuteAt - 1]) != Colon.unicode()
        || CodeOf(text[SecondAt - 1]) != Colon.unicode())
        return false;
    const std::optional<qint32> hour = Number(text.sliced(HourAt, TwoDigits));
    const std::optional<qint32> minute = Number(text.sliced(MinuteAt, TwoDigits));
    const std::optional<qint32> second = Number(text.sliced(SecondAt, TwoDigits));
    return hour && minute && second && *hour < HoursPerDay && *minute < MinutesPerHour
        && *second < SecondsPerMinute;
}

// "HH:MM:SS'" after the middle of a level line.
template <class Text>
bool TakeQuotedTime(Text rest, BasicRecordLine<Text>& line)
{
    if (rest.size() != TimeTextLength + 1 || LastCode(rest) != Apostrophe.unicode()
        || !IsTimeText(rest.first(TimeTextLength)))
        return false;
    line.timeText = rest.first(TimeTextLength);
    return true;
}

template <class Text>
bool ParseLevelLine(Text text, const LinePieces<Text>& pieces, BasicRecordLine<Text>& line)
{
    if (!StartsWith(text, pieces.levelPrefix))
        return false;
    const Text rest = text.sliced(pieces.levelPrefix.size());
    if (StartsWith(rest, pieces.menuReturnMiddle)) {
        if (!TakeQuotedTime(rest.sliced(pieces.menuReturnMiddle.size()), line))
            return false;
        line.kind = LineKind::MenuReturn;
        return true;
    }
    if (rest.size() < LevelDigits)
        return false;
    const std::optional<qint32> level = Number(rest.first(LevelDigits));
    if (!level || !IsLevel(*level))
        return false;
    const Text afterLevel = rest.sliced(LevelDigits);
    if (!StartsWith(afterLevel, pieces.startMiddle)
        || !TakeQuotedTime(afterLevel.sliced(pieces.startMiddle.size()), line))
        return false;
    line.kind = LineKind::LevelStart;
    line.level = *level;
    return true;
}

// "'<dividend> ÷ <divisor> = ','<answer>',<mark>,<total>,<question>'": the
// problem from the front, the mark and times from the back; the answer is
// whatever lies between, commas and apostrophes included.
template <class Text>
bool ParseAnswerLine(Text text, const LinePieces<Text>& pieces, BasicRecordLine<Text>& line)
{
    if (text.isEmpty() || CodeOf(text[0]) != Apostrophe.unicode() || LastCode(text) != Apostrophe.unicode())
        return false;
    const qsizetype sign = IndexOf(text, pieces.divideSign, 0);
    const qsizetype problemEnd = sign < 0 ? -1 : IndexOf(text, pieces.problemFieldEnd, sign);
    if (problemEnd < 0)
        return false;
    // "1 ÷ = ','": the field's end overlaps the sign.
    const qsizetype divisorAt = sign + pieces.divideSign.size();
    if (problemEnd < divisorAt)
        return false;
    const std::optional<qint32> dividend = Number(text.sliced(1, sign - 1));
    const std::optional<qint32> divisor = Number(text.sliced(divisorAt, problemEnd - divisorAt));
    if (!dividend || !divisor)
        return false;
    const qsizetype answerStart = problemEnd + pieces.problemFieldEnd.size();
    const qsizetype problemLength = answerStart - pieces.fieldSeparator.size() - 1;

    const qsizetype end = text.size() - 1;   // the closing apostrophe
    const qsizetype questionComma = LastIndexOf(text, Comma.unicode(), end - 1);
    if (questionComma < answerStart)
        return false;
    const qsizetype totalComma = LastIndexOf(text, Comma.unicode(), questionComma - 1);
    if (totalComma < answerStart)
        return false;
    const std::optional<qint32> questionSeconds = Seconds(text.sliced(questionComma + 1, end - questionComma - 1));
    const std::optional<qint32> totalSeconds = Seconds(text.sliced(totalComma + 1, questionComma - totalComma - 1));
    if (!questionSeconds || !totalSeconds)
        return false;
    // "',<mark>" before the total, after the answer's start.
    const Text beforeTotal = text.first(totalComma);
    const bool right = EndsWith(beforeTotal, pieces.rightTail);
    if (!right && !EndsWith(beforeTotal, pieces.wrongTail))
        return false;
    const qsizetype answerEnd = totalComma - (right ? pieces.rightTail : pieces.wrongTail).size();
    if (answerEnd < answerStart)
        return false;

    line.kind = LineKind::Answer;
    line.mark = right ? AnswerMark::Right : AnswerMark::Wrong;
    line.problem = text.sliced(1, problemLength);
    line.dividend = *dividend;
    line.divisor = *divisor;
    line.answer = text.sliced(answerStart, answerEnd - answerStart);
    line.totalSeconds = *totalSeconds;
    line.questionSeconds = *questionSeconds;
    return true;
}

// Into line, which is left as it was made when the text is no record line.
template <class Text>
void ParseLine(Text text, const LinePieces<Text>& pieces, BasicRecordLine<Text>& line)
{
    // Only an answer begins with an apostrophe.
    if (!text.isEmpty() && CodeOf(text[0]) == Apostrophe.unicode()) {
        if (!ParseAnswerLine(text, pieces, line))
            line = {};
        return;
    }
    if (StartsWith(text, pieces.headerPrefix) && text.size() > pieces.headerPrefix.size()
        && LastCode(text) == Apostrophe.unicode()) {
        line.kind = LineKind::Header;
        line.name = text.sliced(pieces.headerPrefix.size(), text.size() - pieces.headerPrefix.size() - 1);
        return;
    }
    if (!ParseLevelLine(text, pieces, line))
        line = {};
}

// The digits from at on, as many as a number may have; where they end.
qsizetype DigitsFrom(const char* text, qsizetype at, qsizetype end, qint32& value)
{
    const qsizetype first = at;
    value = 0;
    for (; at < end && at - first < MaxNumberDigits; ++at) {
        const unsigned digit = unsigned(static_cast<unsigned char>(text[at])) - unsigned('0');
        if (digit >= unsigned(Decimal))
            break;
        value = value * Decimal + qint32(digit);
    }
    return at;
}

// Seconds before end, read backwards: a comma, a minus perhaps, 1 to
// MaxNumberDigits digits. Where the comma is, or -1.
qsizetype SecondsBefore(const char* text, qsizetype start, qsizetype end, qint32& seconds)
{
    qsizetype at = end;
    qint32 scale = 1;
    seconds = 0;
    while (at > start && end - at < MaxNumberDigits) {
        const unsigned digit = unsigned(static_cast<unsigned char>(text[at - 1])) - unsigned('0');
        if (digit >= unsigned(Decimal))
            break;
        seconds += qint32(digit) * scale;
        scale *= Decimal;
        --at;
    }
    if (at == end || seconds > SecondsPerDay)
        return -1;
    if (at > start && text[at - 1] == char(Minus.unicode())) {
        seconds = -seconds;
        --at;
    }
    return at > start && text[at - 1] == char(Comma.unicode()) ? at - 1 : -1;
}

// An answer line as the drill writes it, read straight through; false for
// any other line, which the general reading then reads. Whatever it takes,
// the general reading would take the same way: the digits it passes are
// all the fields can hold.
bool ReadWrittenAnswer(QByteArrayView bytes, const LinePieces<QByteArrayView>& pieces, Cp932RecordLine& line)
{
    const char* text = bytes.data();
    const qsizetype size = bytes.size();
    const char apostrophe = char(Apostrophe.unicode());
    if (size < 2 || text[0] != apostrophe || text[size - 1] != apostrophe)
        return false;
    qint32 dividend = 0;
    const qsizetype sign = DigitsFrom(text, 1, size, dividend);
    if (sign == 1 || !StartsWith(bytes.sliced(sign), pieces.divideSign))
        return false;
    qint32 divisor = 0;
    const qsizetype divisorAt = sign + pieces.divideSign.size();
    const qsizetype problemEnd = DigitsFrom(text, divisorAt, size, divisor);
    if (problemEnd == divisorAt || !StartsWith(bytes.sliced(problemEnd), pieces.problemFieldEnd))
        return false;
    const qsizetype answerStart = problemEnd + pieces.problemFieldEnd.size();
    qint32 questionSeconds = 0;
    qint32 totalSeconds = 0;
    const qsizetype questionComma = SecondsBefore(text, answerStart, size - 1, questionSeconds);
    const qsizetype totalComma = questionComma < 0 ? -1 : SecondsBefore(text, answerStart, questionComma, totalSeconds);
    if (totalComma < 0)
        return false;
    const QByteArrayView beforeTotal = bytes.first(totalComma);
    const bool right = EndsWith(beforeTotal, pieces.rightTail);
    if (!right && !EndsWith(beforeTotal, pieces.wrongTail))
        return false;
    const qsizetype answerEnd = totalComma - (right ? pieces.rightTail : pieces.wrongTail).size();
    if (answerEnd < answerStart)
        return false;
    line.kind = LineKind::Answer;
    line.mark = right ? AnswerMark::Right : AnswerMark::Wrong;
    line.problem = bytes.sliced(1, answerStart - pieces.fieldSeparator.size() - 1);
    line.dividend = dividend;
    line.divisor = divisor;
    line.answer = bytes.sliced(answerStart, answerEnd - answerStart);
    line.totalSeconds = totalSeconds;
    line.questionSeconds = questionSeconds;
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
    ParseLine<QStringView>(text, TextPieces(), line);
    if (line.kind != LineKind::Answer)
        return line;
    line.quotient = line.answer;
    // A right quotient is a number, so the first separator is the one the
    // writer put there.
    const qsizetype separator = line.mark == AnswerMark::Right ? line.answer.indexOf(RemainderSeparator) : -1;
    if (separator >= 0) {
        line.quotient = line.answer.first(separator);
        line.remainder = line.answer.sliced(separator + RemainderSeparator.size());
    }
    return line;
}

namespace {

// Into line; true when it is an answer line as the drill writes it.
bool ReadCp932Line(QByteArrayView bytes, Cp932RecordLine& line)
{
    // Looked up once: the lines of a school come by the million.
    static const LinePieces<QByteArrayView>& pieces = Cp932Pieces();
    if (ReadWrittenAnswer(bytes, pieces, line))
        return true;
    ParseLine(bytes, pieces, line);
    return false;
}

} // namespace

Cp932RecordLine ParseCp932RecordLine(QByteArrayView bytes)
{
    Cp932RecordLine line;
    ReadCp932Line(bytes, line);
    return line;
}

bool ParseCheckedCp932RecordLine(QByteArrayView bytes, Cp932RecordLine& line)
{
    // Such an answer lies between whole characters of the format, the last
    // an apostrophe, which no lead byte takes as its second.
    const QByteArrayView checked = ReadCp932Line(bytes, line) ? line.answer : bytes;
    // Most answers are digits, and ASCII is CP932 as it is.
    constexpr int AsciiValues = 128;
    const bool ascii = std::all_of(checked.begin(), checked.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < AsciiValues; });
    return ascii || IsCp932(checked);
}

QString RecordFileNameText(const QString& name, int month, int day, const QString& timeText)
{
    return name + Underscore + TwoDigitText(month) + TwoDigitText(day) + Underscore
        + timeText.mid(HourAt, TwoDigits) + timeText.mid(MinuteAt, TwoDigits) + RecordFileExtension;
}

int RecordFileName::MinuteOfDay() const
{
    return hour * MinutesPerHour + minute;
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
