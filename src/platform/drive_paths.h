#pragma once

#include <QString>

namespace portena {

// Where a record path lands on this file system, or why it cannot.
struct MappedPath {
    QString path;       // "/"-separated; empty when refused
    QString refusal;    // why not, in words for the teacher
};

// Maps a record path as the drill keeps it onto this file system, with "\"
// read as a separator wherever it stands:
//   "A:\x\y"  <drivesRoot>/A/x/y, ".." stopping at the drive's root
//   "\x\y"    /x/y, as "/x/y" is
//   "x\y"     <programFolder>/x/y, never the current working folder
// Refused, so that nothing is written where the teacher did not point: a
// network share ("\\SERVER\x"), a path that begins with a blank, a colon
// anywhere but after a leading drive letter (a blank or a byte-order mark
// before the letter), a control, invisible or undecodable character, and a
// relative path when there is no program folder.
MappedPath MapRecordPath(const QString& drivePath, const QString& drivesRoot,
                         const QString& programFolder = {});

// The path of MapRecordPath; "" when the path is refused.
QString MapDrivePath(const QString& drivePath, const QString& drivesRoot,
                     const QString& programFolder = {});

// <drivesRoot>/A for any path on drive A:, "" for a path without a drive
// letter. The file layer creates it on first use, as a disk put in the drive.
QString MapDriveFolder(const QString& drivePath, const QString& drivesRoot);

// <user data folder>/ポルテナ/drives
QString DefaultDrivesRoot();

// <user configuration folder>/ポルテナ, where a teacher who may not write the
// program's folder keeps RECDRV.DAT.
QString DefaultConfigurationFolder();

} // namespace portena
