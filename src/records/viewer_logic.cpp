#include "records/viewer_logic.h"

#include "platform/platform.h"

namespace portena {

namespace {
const QString RecordPattern = QStringLiteral("*.rec");
const QString LineEnd = QStringLiteral("\r\n");

} // namespace

QStringList ListRecordFiles(Files& files, const QString& recordDrive)
{
    return files.ListFiles(recordDrive, RecordPattern);
}

QString ReadRecordText(Files& files, const QString& path)
{
    constexpr int handle = Files::PrimaryHandle;
    // Appending grows the string geometrically, so a file of many lines or of
    // one huge line costs linear time.
    QString text;
    try {
        files.Open(handle, path, OpenMode::Input);
        while (!files.AtEnd(handle)) {
            text += files.ReadLine(handle);
            text += LineEnd;
        }
        files.Close(handle);
    } catch (const FileError&) {
        CloseQuietly(files, handle);
        throw;
    }
    return text;
}

} // namespace portena
