#include "platform/cp932.h"

#include <QList>
#include <bit>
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

    void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

} // namespace

bool EncodeCp932(const QString& text, QByteArray& out, bool substitute)
{
    out.clear();
    Converter converter(Cp932Name, Utf32Name);
    if (!converter.IsOpen())
        return false;

    // Whole code points, so a character outside the table is skipped in one
    // step; a lone surrogate arrives here as U+FFFD and is unencodable too.
    const QList<uint> points = text.toUcs4();
    QByteArray buffer(points.size() * MaxBytesPerCharacter, Qt::Uninitialized);
    const char* in = reinterpret_cast<const char*>(points.constData());
    size_t inLeft = size_t(points.size()) * sizeof(uint);
    char* outStart = buffer.data();
    char* outPos = outStart;
    size_t outLeft = size_t(buffer.size());
    bool complete = true;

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
    Converter converter(Utf32Name, Cp932Name);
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

} // namespace portena
