#pragma once

// Reads that share nothing with the drill's file handles, so a worker thread
// can use them while the drill writes its records.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace portena {

// The names on disk of the regular files of a folder (links followed), in
// `names`; returns 0, or errno when the folder cannot be listed whole.
int ListRegularFileNames(const QByteArray& nativeFolder, QList<QByteArray>& names);

// Names of the regular files of a folder on this file system; nothing when
// the folder cannot be listed.
std::optional<QStringList> ListRegularFiles(const QString& folder);

struct SmallFile {
    QByteArray bytes;
    int modifiedYear = 0;   // local time
};

// The whole file, or nothing when it cannot be read or is larger than
// maxBytes.
std::optional<SmallFile> ReadSmallFile(const QString& path, qint64 maxBytes);

} // namespace portena
