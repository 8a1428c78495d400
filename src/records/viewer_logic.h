#pragma once

#include <QString>
#include <QStringList>

namespace portena {

class Files;

// The record files ("*.rec", any case) of the folder, sorted by name. Throws
// FileError when the folder cannot be listed.
QStringList ListRecordFiles(Files& files, const QString& recordDrive);

// The whole text of a record file, every line followed by CR LF. Throws
// FileError when it cannot be opened or read.
QString ReadRecordText(Files& files, const QString& path);

} // namespace portena
