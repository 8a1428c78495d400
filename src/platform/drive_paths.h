// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/platform.h"

#include <QString>

namespace portena {

// Maps a record path as the drill keeps it onto this file system, with "\"
// read as a separator wherever it stands:
//   "A:\x\y"  <drivesRoot>/A/x/y, ".." stopping at the drive's root
//   "\x\y"    /x/y, as "/x/y" is
//   "x\y"     <baseFolder>/x/y: the program's folder for the configuration,
//             the working folder for a path typed in a shell
// Refused, so that nothing is written where the teacher did not point: a
// network share ("\\SERVER\x"), a path that begins with a blank, a colon
// anywhere but after a leading drive letter (a blank or a byte-order mark
// before the letter), a control, invisible or undecodable character, and a
// relative path when there is no base folder. The error's detail names the
// folder as written and the reason.
FileResult<QString> MapRecordPath(const QString& drivePath, const QString& drivesRoot,
                                  const QString& baseFolder = {});

// A failure at a path, for the teacher: the folder as the file system sees
// it (or as written, where it has no place there) and the reason.
FileError FolderFailure(const char* action, const QString& path, const QString& folder, const QString& reason);

// The folder part of a path as the configuration wrote it, quoted.
QString FolderAsWritten(const QString& path);

// <drivesRoot>/A for any path on drive A:, "" for a path without a drive
// letter. The file layer creates it on first use, as a disk put in the drive.
QString MapDriveFolder(const QString& drivePath, const QString& drivesRoot);

// <user data folder>/ポルテナ/drives
QString DefaultDrivesRoot();

// <user configuration folder>/ポルテナ, where a teacher who may not write the
// program's folder keeps RECDRV.DAT.
QString DefaultConfigurationFolder();

} // namespace portena

namespace portena {

// The system-wide configuration folders (XDG_CONFIG_DIRS, /etc/xdg by
// default), each with /ポルテナ, in the order they are looked in.
QStringList SystemConfigurationFolders();

} // namespace portena
