// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/drive_paths.h"

#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

namespace portena {

namespace {

constexpr qsizetype DrivePrefixLength = 2;   // "A:"
constexpr qsizetype ColonAt = 1;
constexpr QChar Colon = QLatin1Char(':');
constexpr int CodePointDigits = 4;
constexpr int Hexadecimal = 16;
const QString ProgramName = QStringLiteral("ポルテナ");

const QString NetworkShare = QStringLiteral(
    "ネットワークの共有フォルダ（\\\\サーバー\\…）には直接書けません。"
    "共有フォルダをマウントし、マウントした場所のパス（例: /mnt/kiroku/）で指定してください。");
const QString LeadingBlank = QStringLiteral("パスが空白で始まっています。");
const QString StrayColon =
    QStringLiteral("「:」は先頭のドライブ名（A: など）の後にしか書けません。ドライブ名の前に何か入っていないか確かめてください。");
const QString InvisibleCharacter = QStringLiteral("パスに見えない文字（%1）が入っています。");
const QString UndecodableCharacter =
    QStringLiteral("パスに読めない文字があります。RECDRV.DAT の文字コードを確かめてください。");
const QString NoProgramFolder = QStringLiteral("プログラムのフォルダがわからないので、相対パスは使えません。");
const QString DetailLayout = QStringLiteral("フォルダ: %1\n理由: %2");
const QString AsWrittenLayout = QStringLiteral("「%1」");

// True only when index 1 is a colon and index 0 is an ASCII letter, so "1:x" and a one-character
// path are not drive paths.
bool HasDriveLetter(const QString& path)
{
    if (path.size() < DrivePrefixLength || path.at(ColonAt) != Colon)
        return false;
    const char16_t letter = path.at(0).unicode();
    return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Takes its own copy, so the caller's text keeps its backslashes.
QString WithSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Characters no folder a teacher types can hold: the system would cut the
// name at a NUL, and the others are invisible in any message about it.
QString CharacterRefusal(const QString& path)
{
    // The first offending character decides the message, so a replacement character ahead of a tab
    // reports the undecodable text, not the tab.
    for (const QChar c : path) {
        if (c == QChar::ReplacementCharacter)
            return UndecodableCharacter;
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            // Zero-padded to four hex digits and upper-cased: a tab gives "U+0009", a zero-width
            // space "U+200B".
            const QString code = QStringLiteral("U+%1")
                                     .arg(uint(c.unicode()), CodePointDigits, Hexadecimal, QLatin1Char('0'))
                                     .toUpper();
            return InvisibleCharacter.arg(code);
        }
    }
    return {};
}

QString MapOnDrive(const QString& drivePath, const QString& drivesRoot)
{
    // ".." stops at the drive's root, as it does on the drive itself, so no
    // folder from the configuration reaches outside the drives root.
    QStringList parts;
    QString part;
    // The appended separator makes the loop flush the last part, which has no separator after it.
    const QString rest = drivePath.mid(DrivePrefixLength) + QLatin1Char('\\');
    for (const QChar c : rest) {
        if (!IsSeparator(c)) {
            part += c;
            continue;
        }
        // Example: "A:\x\..\..\y" collects x, drops it, ignores the second ".." on the empty list,
        // then keeps y, giving <drivesRoot>/A/y. Empty and "." parts are skipped, so "A:\\x" and
        // "A:\.\x" map alike.
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!part.isEmpty() && part != QLatin1String(".")) {
            parts << part;
        }
        part.clear();
    }

    QString mapped = MapDriveFolder(drivePath, drivesRoot);
    for (const QString& name : parts)
        mapped += QLatin1Char('/') + name;
    // A trailing separator survives only after something beyond "A:": "A:\" gives <drivesRoot>/A/,
    // while "A:" alone gives <drivesRoot>/A.
    if (drivePath.size() > DrivePrefixLength && IsSeparator(drivePath.back()))
        mapped += QLatin1Char('/');
    return mapped;
}

} // namespace

FileError FolderFailure(const char* action, const QString& path, const QString& folder, const QString& reason)
{
    // The message joins action, path and reason; the detail holds the folder and the reason; the
    // reason is also kept alone.
    return {QStringLiteral("%1 %2: %3").arg(QLatin1String(action), path, reason), DetailLayout.arg(folder, reason),
            reason};
}

QString FolderAsWritten(const QString& path)
{
    // Whichever separator comes last ends the folder, so "A:\kiroku/x.rec" quotes "A:\kiroku/";
    // with neither separator the whole path is quoted.
    const qsizetype end = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return AsWrittenLayout.arg(end < 0 ? path : path.left(end + 1));
}

FileResult<QString> MapRecordPath(const QString& drivePath, const QString& drivesRoot, const QString& baseFolder)
{
    const auto refuse = [&drivePath](const QString& reason) -> FileResult<QString> {
        return std::unexpected(FolderFailure("cannot map", drivePath, FolderAsWritten(drivePath), reason));
    };
    // Character checks run first, so a byte-order mark before a drive letter is named as an
    // invisible character rather than as a stray colon.
    if (const QString refusal = CharacterRefusal(drivePath); !refusal.isEmpty())
        return refuse(refusal);
    if (!drivePath.isEmpty() && drivePath.front().isSpace())
        return refuse(LeadingBlank);
    // Checked before the leading-separator case below, which would otherwise take "\\SERVER\x" as
    // an absolute path.
    if (drivePath.size() >= DrivePrefixLength && IsSeparator(drivePath.at(0)) && IsSeparator(drivePath.at(1)))
        return refuse(NetworkShare);

    if (HasDriveLetter(drivePath)) {
        // The search starts after the drive's colon, so "A:\x:y" is refused.
        if (drivePath.indexOf(Colon, ColonAt + 1) >= 0)
            return refuse(StrayColon);
        return MapOnDrive(drivePath, drivesRoot);
    }
    // A native path of this machine may hold a colon; anywhere else it means
    // something stood before a drive letter.
    if (!drivePath.isEmpty() && IsSeparator(drivePath.front()))
        return WithSlashes(drivePath);
    // Reached only by relative paths: "xA:\y" has its colon at index 2, so it is not a drive path
    // and is refused here.
    if (drivePath.contains(Colon))
        return refuse(StrayColon);
    if (baseFolder.isEmpty())
        return refuse(NoProgramFolder);
    // No ".." is collapsed here, and an empty path maps to the base folder with a trailing slash.
    return baseFolder + QLatin1Char('/') + WithSlashes(drivePath);
}

QString MapDriveFolder(const QString& drivePath, const QString& drivesRoot)
{
    if (!HasDriveLetter(drivePath))
        return {};
    // Upper-cased, so "a:" and "A:" share one folder.
    return drivesRoot + QLatin1Char('/') + drivePath.at(0).toUpper();
}

QString DefaultDrivesRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QLatin1Char('/') + ProgramName + QStringLiteral("/drives");
}

QString DefaultConfigurationFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1Char('/') + ProgramName;
}

QStringList SystemConfigurationFolders()
{
    QStringList folders;
    // The first of GenericConfigLocation is the user's own; the rest are the
    // system's.
    const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // Index 0 is skipped; with a single standard location the list comes back empty.
    for (qsizetype i = 1; i < all.size(); ++i)
        folders << all.at(i) + QLatin1Char('/') + ProgramName;
    return folders;
}

} // namespace portena
