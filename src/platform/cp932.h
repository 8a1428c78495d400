// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Shift_JIS as Windows has it (CP932): "A:\" keeps its backslash.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace portena {

// False when a character cannot be encoded; with substitute, such characters
// become "?" and the result is still complete. Control characters (CR, LF,
// NUL, tab and the rest) count as characters CP932 lacks, so encoded text
// never breaks a line.
bool EncodeCp932(const QString& text, QByteArray& out, bool substitute = false);
bool CanEncodeCp932(const QString& text);
// Invalid bytes become U+FFFD; the rest is decoded.
QString DecodeCp932(const QByteArray& bytes);
// True when DecodeCp932 decodes every byte, with no U+FFFD in its result;
// judged from the bytes alone, without decoding them.
bool IsCp932(QByteArrayView bytes);
bool IsUtf8(const QByteArray& bytes);
// Text that a person may have saved either way: UTF-8 when it begins with a
// byte-order mark (which is dropped) or is well-formed UTF-8 holding
// non-ASCII characters, else CP932.
QString DecodeUtf8OrCp932(const QByteArray& bytes);

} // namespace portena
