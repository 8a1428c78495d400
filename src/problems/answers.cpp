// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "problems/answers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace portena {

namespace {

bool IsSkipped(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r');
}

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

constexpr char16_t FullWidthZero = u'\uFF10';
constexpr char16_t FullWidthNine = u'\uFF19';
constexpr char16_t FullWidthPoint = u'\uFF0E';

// A pasted answer may come in full-width digits and point, as a Japanese
// input method writes them; they count as the ASCII ones. Every character
// keeps its place.
QString AsAscii(const QString& text)
{
    QString ascii = text;
    for (QChar& c : ascii) {
        const char16_t u = c.unicode();
        if (u >= FullWidthZero && u <= FullWidthNine)
            c = QLatin1Char(char('0' + (u - FullWidthZero)));
        else if (u == FullWidthPoint)
            c = QLatin1Char('.');
    }
    return ascii;
}

// The leading number of an answer text as plain decimal digits: the whole
// part without leading zeros and the fraction without trailing zeros, so
// that "0012.50" gives "12" and "5" and any value is "" and "".
struct Digits {
    std::string whole;
    std::string fraction;
};

Digits LeadingNumber(const QString& typed)
{
    Digits digits;
    bool point = false;
    for (QChar c : AsAscii(typed)) {
        if (IsSkipped(c))
            continue;
        if (IsAsciiDigit(c)) {
            const char d = char(c.unicode());
            if (point)
                digits.fraction.push_back(d);
            else if (!(digits.whole.empty() && d == '0'))
                digits.whole.push_back(d);
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
    }
    const auto last = digits.fraction.find_last_not_of('0');
    digits.fraction.erase(last == std::string::npos ? 0 : last + 1);
    return digits;
}

// True when the text's value is exactly the whole number `expected`, decided
// on the digits themselves so that no length of text can round into a match.
bool HasWholeValue(const QString& text, double expected)
{
    const Digits digits = LeadingNumber(text);
    if (!digits.fraction.empty())
        return false;
    const std::string wanted =
        expected == 0.0 ? std::string() : std::to_string(static_cast<long long>(expected));
    return digits.whole == wanted;
}

bool ValueEquals(const QString& text, float expected)
{
    const double e = expected;
    if (std::isfinite(e) && e >= 0.0 && e < 1e15 && std::floor(e) == e)
        return HasWholeValue(text, e);
    return ReadAnswerValue(text) == e;   // never the case for a stored answer
}

} // namespace

double ReadAnswerValue(const QString& text)
{
    const Digits digits = LeadingNumber(text);
    if (digits.whole.empty() && digits.fraction.empty())
        return 0.0;
    // Far beyond the range of a double: the largest finite value, so that a
    // caller never meets an infinity.
    if (digits.whole.size() > size_t(std::numeric_limits<double>::max_exponent10) + 1)
        return std::numeric_limits<double>::max();
    // A fraction of thousands of digits adds nothing a double can hold
    // beyond its first few hundred.
    const std::string number = (digits.whole.empty() ? std::string("0") : digits.whole) + '.'
        + digits.fraction.substr(0, 800);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range)
        return digits.whole.empty() ? 0.0 : std::numeric_limits<double>::max();
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

bool IsRejectedQuotient(const QString& quotientText)
{
    // The text as typed, blanks included: "12.0" and a blank ends in the
    // blank, so its value 12 counts.
    const QString text = AsAscii(quotientText);
    if (text.startsWith(QLatin1Char('.')))
        return true;
    return text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0'));
}

bool IsRightAnswer(const QString& quotientText, const QString& remainderText,
                   float expectedQuotient, float expectedRemainder)
{
    if (IsRejectedQuotient(quotientText))
        return false;
    return ValueEquals(quotientText, expectedQuotient)
        && ValueEquals(remainderText, expectedRemainder);
}

} // namespace portena
