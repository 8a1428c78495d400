// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/files_on_disk.h"

#include "platform/cp932.h"

#include <QFile>
#include <QTest>

namespace portena::testing {

namespace {
const QString RecDrvName = QStringLiteral("RECDRV.DAT");
// Every line gets CR LF, the last one included, so output from a non-empty list always ends in a
// line end and an empty list gives no bytes.
const QByteArray LineEnd = QByteArrayLiteral("\r\n");
} // namespace

QByteArray ReadFileBytes(const QString& path, const QByteArray& ifUnreadable)
{
    QFile file(path);
    // A missing or unopenable file does not fail the test; passing a fallback that real contents
    // cannot equal lets a test tell "absent" from "empty".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : ifUnreadable;
}

void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // WriteOnly empties an existing file first, and a short write fails the test just as a failed
    // open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write %1").arg(path)), __FILE__, __LINE__);
}

QByteArray Cp932Lines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        QByteArray encoded;
        // Each line is encoded on its own, so the failure message names the exact line that has no
        // CP932 form.
        if (!EncodeCp932(line, encoded))
            QTest::qFail(qPrintable(QStringLiteral("not CP932: %1").arg(line)), __FILE__, __LINE__);
        bytes += encoded + LineEnd;
    }
    return bytes;
}

void WriteRecDrv(const QString& programFolder, const QByteArray& bytes)
{
    WriteFileBytes(programFolder + QLatin1Char('/') + RecDrvName, bytes);
}

void WriteRecDrv(const QString& programFolder, const QStringList& lines)
{
    WriteRecDrv(programFolder, Cp932Lines(lines));
}

} // namespace portena::testing
