#pragma once

// Shift_JIS as Windows has it (CP932): "A:\" keeps its backslash.

#include <QByteArray>
#include <QString>

namespace portena {

// False when a character cannot be encoded; with substitute, such characters
// become "?" and the result is still complete.
bool EncodeCp932(const QString& text, QByteArray& out, bool substitute = false);
bool CanEncodeCp932(const QString& text);
// Invalid bytes become U+FFFD; the rest is decoded.
QString DecodeCp932(const QByteArray& bytes);

} // namespace portena
