// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/cp932.h"

#include <QList>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace portena {

namespace {

// glibc's CP932 is the Windows table: 0x5C stays a backslash and 0x7E a
// tilde, unlike plain SHIFT_JIS.
constexpr const char* Cp932Name = "CP932";
constexpr const char* Utf32Name =
    std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
constexpr char Substitute = '?';
constexpr char32_t ReplacementCharacter = 0xFFFD;
// No CP932 character takes more than two bytes.
constexpr int MaxBytesPerCharacter = 2;
constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char FirstNonAscii = '\x80';

bool IsControl(uint point)
{
    return QChar::category(char32_t(point)) == QChar::Other_Control;
}

bool IsAscii(const QByteArray& bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return (c & FirstNonAscii) != 0; });
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (IsOpen())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns errno of the stop, or 0.
    int Convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft)
    {
        char* source = const_cast<char*>(in);
        const size_t result = iconv(cd_, &source, &inLeft, &out, &outLeft);
        in = source;
        return result == size_t(-1) ? errno : 0;
    }

    void Reset()
    {
        if (IsOpen())
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }

private:
    iconv_t cd_;
};

// Opening a converter loads the code page's module and closing it may
// unload it: each thread keeps one each way, reset before every use.
Converter& Encoder()
{
    thread_local Converter converter(Cp932Name, Utf32Name);
    converter.Reset();
    return converter;
}

Converter& Decoder()
{
    thread_local Converter converter(Utf32Name, Cp932Name);
    converter.Reset();
    return converter;
}

} // namespace

bool EncodeCp932(const QString& text, QByteArray& out, bool substitute)
{
    out.clear();
    Converter& converter = Encoder();
    if (!converter.IsOpen())
        return false;

    // Whole code points, so a character outside the table is skipped in one
    // step; a lone surrogate arrives here as U+FFFD and is unencodable too.
    QList<uint> points = text.toUcs4();
    bool complete = true;
    // The converter would pass them through, and a CR or LF in a record
    // line would make two events of one.
    for (uint& point : points) {
        if (!IsControl(point))
            continue;
        if (!substitute)
            return false;
        point = uint(Substitute);
        complete = false;
    }
    QByteArray buffer(points.size() * MaxBytesPerCharacter, Qt::Uninitialized);
    const char* in = reinterpret_cast<const char*>(points.constData());
    size_t inLeft = size_t(points.size()) * sizeof(uint);
    char* outStart = buffer.data();
    char* outPos = outStart;
    size_t outLeft = size_t(buffer.size());

    while (inLeft > 0) {
        const int error = converter.Convert(in, inLeft, outPos, outLeft);
        if (error == 0)
            break;
        if (error != EILSEQ && error != EINVAL)
            return false;
        complete = false;
        if (!substitute)
            return false;
        *outPos++ = Substitute;
        --outLeft;
        in += sizeof(uint);
        inLeft -= sizeof(uint);
        converter.Reset();
    }
    buffer.truncate(outPos - outStart);
    out = buffer;
    return complete;
}

bool CanEncodeCp932(const QString& text)
{
    QByteArray ignored;
    return EncodeCp932(text, ignored);
}

QString DecodeCp932(const QByteArray& bytes)
{
    Converter& converter = Decoder();
    if (!converter.IsOpen())
        return QString(qsizetype(bytes.size()), QChar(ReplacementCharacter));

    // One byte never yields more than one code point.
    QList<char32_t> points(bytes.size());
    const char* in = bytes.constData();
    size_t inLeft = size_t(bytes.size());
    char* outStart = reinterpret_cast<char*>(points.data());
    char* outPos = outStart;
    size_t outLeft = size_t(points.size()) * sizeof(char32_t);

    while (inLeft > 0) {
        const int error = converter.Convert(in, inLeft, outPos, outLeft);
        if (error == 0 || outLeft < sizeof(char32_t))
            break;
        // A bad or cut-off byte becomes one replacement character and the
        // decoding goes on with the next byte.
        const char32_t replacement = ReplacementCharacter;
        std::memcpy(outPos, &replacement, sizeof replacement);
        outPos += sizeof replacement;
        outLeft -= sizeof replacement;
        ++in;
        --inLeft;
        converter.Reset();
    }
    const qsizetype decoded = (outPos - outStart) / qsizetype(sizeof(char32_t));
    return QString::fromUcs4(points.constData(), decoded);
}

namespace {

// What a byte is where a character begins, as the decoder sees it.
enum class ByteRole : unsigned char { Invalid, Single, Lead };

// The decoder's own verdict on every byte and every pair beginning with a
// lead byte, asked once: a table of the code page could differ from it.
class Cp932Table {
public:
    Cp932Table()
    {
        Converter converter(Utf32Name, Cp932Name);
        if (!converter.IsOpen())
            return;
        for (int first = 0; first < ByteValues; ++first) {
            const char single[] = {char(first)};
            const Verdict alone = Decode(converter, single);
            if (alone == Verdict::Whole) {
                roles_[first] = ByteRole::Single;
                continue;
            }
            if (alone != Verdict::Cut)
                continue;
            roles_[first] = ByteRole::Lead;
            for (int second = 0; second < ByteValues; ++second) {
                const char pair[] = {char(first), char(second)};
                pairs_[PairIndex(first, second)] = Decode(converter, pair) == Verdict::Whole;
            }
        }
        asciiSingle_ = std::all_of(roles_.begin(), roles_.begin() + AsciiValues,
                                   [](ByteRole role) { return role == ByteRole::Single; });
    }

    bool Valid(QByteArrayView bytes) const
    {
        const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto* const end = at + bytes.size();
        while (at < end) {
            if (*at < AsciiValues && asciiSingle_) {
                at = PastAscii(at, end);
                continue;
            }
            switch (roles_[*at]) {
            case ByteRole::Single:
                ++at;
                break;
            case ByteRole::Lead:
                if (end - at < MaxBytesPerCharacter || !pairs_[PairIndex(at[0], at[1])])
                    return false;
                at += MaxBytesPerCharacter;
                break;
            case ByteRole::Invalid:
                return false;
            }
        }
        return true;
    }

private:
    enum class Verdict { Whole, Cut, Bad };
    static constexpr int ByteValues = 256;
    static constexpr int AsciiValues = 128;
    static constexpr quint64 HighBits = 0x8080808080808080ULL;

    static std::size_t PairIndex(int first, int second) { return std::size_t(first) * ByteValues + std::size_t(second); }

    // Most of a record is ASCII: it is passed over eight bytes at a time, up
    // to the first byte that is not.
    static const unsigned char* PastAscii(const unsigned char* at, const unsigned char* end)
    {
        constexpr int BitsPerByte = 8;
        while (end - at >= qsizetype(sizeof(quint64))) {
            quint64 word;
            std::memcpy(&word, at, sizeof word);
            const quint64 high = word & HighBits;
            if (high != 0) {
                const int bit = std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                            : std::countl_zero(high);
                return at + bit / BitsPerByte;
            }
            at += sizeof word;
        }
        while (at < end && *at < AsciiValues)
            ++at;
        return at;
    }

    // Whole: the bytes make exactly one character other than U+FFFD.
    template <std::size_t Size>
    static Verdict Decode(Converter& converter, const char (&bytes)[Size])
    {
        char32_t point = 0;
        const char* in = bytes;
        size_t inLeft = Size;
        char* out = reinterpret_cast<char*>(&point);
        size_t outLeft = sizeof point;
        const int error = converter.Convert(in, inLeft, out, outLeft);
        converter.Reset();
        if (error == EINVAL)
            return Verdict::Cut;
        const bool one = error == 0 && inLeft == 0 && outLeft == 0;
        return one && point != ReplacementCharacter ? Verdict::Whole : Verdict::Bad;
    }

    std::array<ByteRole, ByteValues> roles_{};
    std::bitset<std::size_t(ByteValues) * ByteValues> pairs_;
    bool asciiSingle_ = false;
};

} // namespace

bool IsCp932(QByteArrayView bytes)
{
    static const Cp932Table table;
    return table.Valid(bytes);
}

bool IsUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder(bytes);
    return !decoder.hasError();
}

QString DecodeUtf8OrCp932(const QByteArray& bytes)
{
    if (bytes.startsWith(ByteOrderMark))
        return QString::fromUtf8(bytes.mid(qsizetype(sizeof ByteOrderMark) - 1));
    // CP932 text is almost never well-formed UTF-8: its lead bytes 0x81 to
    // 0x9F cannot begin a UTF-8 character.
    if (!IsAscii(bytes) && IsUtf8(bytes))
        return QString::fromUtf8(bytes);
    return DecodeCp932(bytes);
}

} // namespace portena
