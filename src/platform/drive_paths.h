#pragma once

#include <QString>

namespace portena {

// Maps a record path as the drill keeps it onto this file system. "A:\x\y"
// becomes <drivesRoot>/A/x/y with "\" read as the separator; a path without
// a drive letter is used as it stands.
QString MapDrivePath(const QString& drivePath, const QString& drivesRoot);

// <drivesRoot>/A for any path on drive A:, "" for a path without a drive
// letter. The file layer creates it on first use, as a disk put in the drive.
QString MapDriveFolder(const QString& drivePath, const QString& drivesRoot);

// <user data folder>/ポルテナ/drives
QString DefaultDrivesRoot();

} // namespace portena
