// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading and writing test fixtures on the real disk.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace portena::testing {

// The whole file, or `ifUnreadable` when it cannot be opened.
QByteArray ReadFileBytes(const QString& path, const QByteArray& ifUnreadable = {});

// Creates or empties the file and writes the bytes; fails the test when it cannot.
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// Each line in CP932 followed by CR LF, as the program writes its files.
QByteArray Cp932Lines(const QStringList& lines);

// RECDRV.DAT in the program folder: the bytes as given, or the lines in CP932.
void WriteRecDrv(const QString& programFolder, const QByteArray& bytes);
void WriteRecDrv(const QString& programFolder, const QStringList& lines);

} // namespace portena::testing
