// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// CP932 both ways. Bytes that decode whole (IsCp932 says so without
// decoding) hold no U+FFFD, and encoded again give the same text and the
// same bytes, but for the characters CP932 gives two codes, which come back
// as the code Windows writes. Text that encodes gives CP932 bytes without a
// control character, which decode and encode to the same bytes again.

#include "fuzz_support.h"

#include "platform/cp932.h"

#include <QList>

#include <algorithm>

using namespace portena;
using namespace portena::fuzz;

namespace {

// The rows of the characters with a second code: NEC's row 13 and the
// IBM extensions, both as NEC chose them (0xED, 0xEE) and as IBM placed
// them (0xFA to 0xFC).
constexpr unsigned char NecRowLead = 0x87;
constexpr unsigned char NecChosenIbmLeads[] = {0xED, 0xEE};
constexpr unsigned char FirstIbmLead = 0xFA;
constexpr unsigned char LastIbmLead = 0xFC;

bool HasTwoCodes(QByteArrayView code)
{
    if (code.size() != 2)
        return false;
    const unsigned char lead = static_cast<unsigned char>(code[0]);
    return lead == NecRowLead || std::ranges::find(NecChosenIbmLeads, lead) != std::end(NecChosenIbmLeads)
        || (lead >= FirstIbmLead && lead <= LastIbmLead);
}

bool HasControl(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(),
                       [](uint point) { return QChar::category(char32_t(point)) == QChar::Other_Control; });
}

// Character by character, where the encoding changed the bytes.
void CompareCodes(const QByteArray& bytes, const QString& text)
{
    qsizetype at = 0;
    for (const uint point : text.toUcs4()) {
        const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&point), 1);
        QByteArray encoded;
        Require(EncodeCp932(character, encoded), "a decoded character does not encode", character);
        // One byte or two: whichever decodes to the character.
        const qsizetype length =
            IsCp932(bytes.sliced(at, 1)) && DecodeCp932(bytes.sliced(at, 1)) == character ? 1 : 2;
        Require(at + length <= bytes.size(), "characters beyond the bytes");
        const QByteArray code = bytes.sliced(at, length);
        Require(code == encoded || HasTwoCodes(code), "encoded to another code", character);
        at += length;
    }
    Require(at == bytes.size(), "bytes beyond the characters");
}

void DecodeThenEncode(const QByteArray& bytes)
{
    const QString text = DecodeCp932(bytes);
    const bool whole = IsCp932(bytes);
    Require(whole == !text.contains(QChar::ReplacementCharacter), "IsCp932 and the decoder disagree");
    // The encoder refuses control characters, so that a line never breaks.
    if (!whole || HasControl(text))
        return;
    QByteArray encoded;
    Require(EncodeCp932(text, encoded), "decoded text does not encode", text);
    Require(DecodeCp932(encoded) == text, "text changed by a round trip", text);
    if (encoded != bytes)
        CompareCodes(bytes, text);
}

void EncodeThenDecode(const QString& text)
{
    QByteArray encoded;
    const bool complete = EncodeCp932(text, encoded);
    QByteArray substituted;
    const bool substitutedComplete = EncodeCp932(text, substituted, true);
    Require(complete == substitutedComplete, "substitution changes the verdict");
    Require(IsCp932(substituted), "substituted bytes that are no CP932");
    Require(!HasControl(DecodeCp932(substituted)), "a control character encoded");
    if (!complete)
        return;
    Require(encoded == substituted, "substitution changes complete bytes");
    QByteArray again;
    Require(EncodeCp932(DecodeCp932(encoded), again) && again == encoded, "encoded bytes not stable", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = BytesOf(data, size);
    DecodeThenEncode(bytes);
    EncodeThenDecode(QString::fromUtf8(bytes));
    (void)DecodeUtf8OrCp932(bytes);
    return 0;
}
