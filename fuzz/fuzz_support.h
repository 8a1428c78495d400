// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What every fuzz target shares: the input as Qt bytes, and a check that
// stops the run with the reason, so that libFuzzer keeps the input.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace portena::fuzz {

inline QByteArray BytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

[[noreturn]] inline void Mismatch(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "MISMATCH: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

inline void Require(bool holds, const char* what, const QString& detail = {})
{
    if (!holds)
        Mismatch(what, detail);
}

// The input cut at the first separator: before it and after it; all of
// it and nothing when there is none.
inline std::pair<QByteArray, QByteArray> SplitAt(const QByteArray& input, QByteArrayView separator)
{
    const qsizetype at = input.indexOf(separator);
    if (at < 0)
        return {input, {}};
    return {input.first(at), input.sliced(at + separator.size())};
}

} // namespace portena::fuzz
