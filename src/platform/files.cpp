/*
 * Gives Files a default ReadSettingLines: it opens the named file in the program folder through
 * the primary handle, reads up to count lines, then frees the handle.
 */
#include "platform/platform.h"

namespace portena {

QStringList Files::ReadSettingLines(const QString& name, int count)
{
    QStringList lines;
    try {
        Open(PrimaryHandle, ProgramFolder() + QLatin1Char('/') + name, OpenMode::Input);
        while (lines.size() < count && !AtEnd(PrimaryHandle))
            lines << ReadLine(PrimaryHandle);
    } catch (const FileError&) {
        // What was read so far stands.
    }
    CloseQuietly(*this, PrimaryHandle);
    return lines;
}

} // namespace portena
