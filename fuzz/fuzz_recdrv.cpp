// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// RECDRV.DAT's content: its first two lines, UTF-8 or CP932, each mapped
// as the record folder is mapped. A folder mapped is one the teacher could
// have meant: on its drive and under the drives' root for a drive path,
// never a network share, a path beginning with a blank, a colon astray or
// a character nobody can see.

#include "fuzz_support.h"

#include "platform/disk_files.h"
#include "platform/drive_paths.h"

#include <QDir>

using namespace portena;
using namespace portena::fuzz;

namespace {

const QString DrivesRoot = QStringLiteral("/drives");
const QString ProgramFolder = QStringLiteral("/program");
// The record folder and the backup folder.
constexpr int FolderLines = 2;

void CheckMapped(const QString& written, const QString& mapped)
{
    Require(!written.startsWith(QLatin1String("\\\\")) && !written.startsWith(QLatin1String("//"))
                && !written.startsWith(QLatin1String("\\/")) && !written.startsWith(QLatin1String("/\\")),
            "a network share mapped", written);
    Require(written.isEmpty() || !written.front().isSpace(), "a leading blank mapped", written);
    for (const QChar c : written)
        Require(c != QChar::ReplacementCharacter && c.category() != QChar::Other_Control
                    && c.category() != QChar::Other_Format,
                "an invisible character mapped", written);
    Require(!mapped.contains(QLatin1Char('\\')), "a backslash left in a mapped path", written);
    const QString drive = MapDriveFolder(written, DrivesRoot);
    if (drive.isEmpty()) {
        const bool absolute = written.startsWith(QLatin1Char('/')) || written.startsWith(QLatin1Char('\\'));
        Require(absolute || mapped.startsWith(ProgramFolder + QLatin1Char('/')), "a relative path off the program's folder",
                written);
        Require(absolute || !written.contains(QLatin1Char(':')), "a colon astray mapped", written);
        return;
    }
    // ".." stops at the drive's root.
    const QString clean = QDir::cleanPath(mapped);
    Require(clean == drive || clean.startsWith(drive + QLatin1Char('/')), "a drive path off its drive",
            written + QStringLiteral(" -> ") + mapped);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList lines = SettingLines(BytesOf(data, size), FolderLines);
    Require(lines.size() <= FolderLines, "more lines than asked for");
    for (const QString& line : lines) {
        Require(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), "a line end in a line", line);
        const FileResult<QString> mapped = MapRecordPath(line, DrivesRoot, ProgramFolder);
        if (mapped)
            CheckMapped(line, *mapped);
        else
            Require(!mapped.error().detail.isEmpty(), "a refusal without a reason for the teacher", line);
    }
    return 0;
}
