// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// A record line read two ways: decoded and parsed as text (the viewer's
// road), and parsed straight from its CP932 bytes (the summary's road).
// Wherever the bytes are CP932 the two must agree: the same kind and the
// same fields, or both refuse.

#include "fuzz_support.h"

#include "platform/cp932.h"
#include "platform/platform.h"
#include "records/record_format.h"

using namespace portena;
using namespace portena::fuzz;

namespace {

bool SameText(QByteArrayView bytes, QStringView text)
{
    return DecodeCp932(bytes.toByteArray()) == text;
}

void Compare(const Cp932RecordLine& bytes, const RecordLine& text)
{
    Require(bytes.kind == text.kind, "kind");
    switch (text.kind) {
    case LineKind::Unknown:
        return;
    case LineKind::Header:
        Require(SameText(bytes.name, text.name), "name", text.name.toString());
        return;
    case LineKind::LevelStart:
        Require(bytes.level == text.level, "level");
        Require(SameText(bytes.timeText, text.timeText), "time of a level start");
        return;
    case LineKind::MenuReturn:
        Require(SameText(bytes.timeText, text.timeText), "time of a menu return");
        return;
    case LineKind::Answer:
        Require(SameText(bytes.problem, text.problem), "problem", text.problem.toString());
        Require(bytes.dividend == text.dividend && bytes.divisor == text.divisor, "dividend or divisor");
        Require(SameText(bytes.answer, text.answer), "answer", text.answer.toString());
        Require(bytes.mark == text.mark, "mark");
        Require(bytes.totalSeconds == text.totalSeconds, "total seconds");
        Require(bytes.questionSeconds == text.questionSeconds, "question seconds");
        return;
    }
}

// The writer's separator of a right answer's remainder.
const QString RemainderSeparator = QStringLiteral("･･･");

// What a line read as text holds, in itself.
void CheckText(const RecordLine& line)
{
    if (line.kind != LineKind::Answer)
        return;
    Require(line.dividend >= 0 && line.divisor >= 0, "negative problem");
    Require(qAbs(line.totalSeconds) <= SecondsPerDay && qAbs(line.questionSeconds) <= SecondsPerDay,
            "seconds beyond a day");
    QString joined = line.quotient.toString();
    if (line.remainder)
        joined += RemainderSeparator + line.remainder->toString();
    Require(joined == line.answer, "quotient and remainder are not the answer");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = BytesOf(data, size);
    const Cp932RecordLine read = ParseCp932RecordLine(bytes);
    Cp932RecordLine checked;
    Require(ParseCheckedCp932RecordLine(bytes, checked) == IsCp932(bytes), "checked otherwise than IsCp932");
    Require(checked.kind == read.kind && checked.answer == read.answer, "checked line read otherwise");
    const QString decoded = DecodeCp932(bytes);
    const RecordLine parsed = ParseRecordLine(decoded);
    CheckText(parsed);
    if (IsCp932(bytes))
        Compare(read, parsed);
    return 0;
}
