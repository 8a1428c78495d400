// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A record folder of a small class, with every trouble a real folder can
// hold, and the figures worked out by hand for it.

#include "platform/platform.h"
#include "records/summary_reading.h"
#include "support/reference_records.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace portena::testing {

// Writes the record files into folder (created when missing), each dated in
// the year the figures expect.
bool WriteClassFixture(const QString& folder);

// The files of this disk, as the program reads a record folder; no
// configuration is read.
const Files& TestDisk();
// A folder of this disk by its path, mapped as the command line maps it.
Folder FolderOnDisk(const QString& path);
// The summary of that folder, read by the program's own reader.
FileResult<ClassSummary> ReadFolderOnDisk(const QString& path, const ReadOptions& options = {},
                                          const ReadProgress& progress = {});
// The records of that folder, read by the reference reader.
FileResult<reference::ClassRecords> ReadReferenceOnDisk(const QString& path);

// One set of a pupil in a file of its own on a day: so many questions right
// at the first try (divisor 4), then so many wrong three times (divisor 9).
// The file is dated that day at 10:30.
bool WriteSet(const QString& folder, const QString& name, QDate day, int level, int first, int missed);

// The summary of that folder as CSV, byte for byte.
QByteArray ClassFixtureCsv();

inline constexpr int FixtureYear = 2005;
inline constexpr int FixturePupils = 4;
inline constexpr int FixtureFilesRead = 5;
inline constexpr int FixtureUnreadFiles = 2;   // bytes that are not CP932; a name of another form
inline constexpr int FixtureUnreadLines = 1;

inline const QString Taro = QStringLiteral("たろう");
inline const QString Mari = QStringLiteral("O'Neil, まり");
inline const QString Hanako = QStringLiteral("さとう はなこ");
inline const QString Ken = QStringLiteral("けん");

} // namespace portena::testing
