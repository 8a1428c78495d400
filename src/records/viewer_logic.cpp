// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/viewer_logic.h"

#include "platform/cp932.h"
#include "platform/platform.h"

#include <algorithm>

namespace portena {

namespace {
const QString RecordPattern = QStringLiteral("*.rec");
const QString LineEnd = QStringLiteral("\r\n");
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';

bool IsLineEndByte(char c)
{
    return c == CarriageReturn || c == LineFeed;
}

} // namespace

// Maps the record drive against the program folder, then lists its entries matching the pattern;
// the first failure's error is passed on unchanged.
FileResult<RecordFolderListing> ListRecordFiles(const Files& files, const QString& recordDrive)
{
    FileResult<Folder> folder = files.MapFolder(recordDrive, PathBase::ProgramFolder);
    if (!folder)
        return std::unexpected(folder.error());
    FileResult<QList<FolderEntry>> entries = files.ListEntries(*folder, RecordPattern);
    if (!entries)
        return std::unexpected(entries.error());
    return RecordFolderListing{std::move(*folder), std::move(*entries)};
}

// Appends each line, decoded from CP932, followed by CR LF until the head ends or a bound is met.
// cut adds the notice, first closing a broken line so that the notice stands on a line of its own.
// An empty head gives empty text when whole, else the notice alone.
QString RecordReader::TextOf(QByteArrayView head, bool whole)
{
    QString text;
    qsizetype lines = 0;
    qsizetype at = 0;
    const auto cut = [&](bool midLine) {
        if (midLine)
            text += LineEnd;
        text += NotShownNotice + LineEnd;
        return text;
    };
    while (at < head.size()) {
        if (text.size() >= ShownCharacters || lines >= ShownLines)
            return cut(false);
        // A line runs to the next CR or LF byte, or to the end of the head.
        const auto end = std::find_if(head.begin() + at, head.end(), IsLineEndByte) - head.begin();
        const QString line = DecodeCp932(head.sliced(at, end - at).toByteArray());
        const qsizetype room = ShownCharacters - text.size();
        if (line.size() > room) {
            text += QStringView(line).first(room);
            return cut(true);
        }
        text += line;
        // When the head is not whole, this line may go on past it, so the text is cut mid-line.
        if (end == head.size()) {
            // The end of the file ends its last line.
            if (!whole)
                return cut(true);
            return text + LineEnd;
        }
        at = end + 1;
        // CR LF is one line end and a lone CR or LF is another: "a\r\nb" gives two lines, "a\n\rb"
        // gives three.
        if (head.at(end) == CarriageReturn && at < head.size() && head.at(at) == LineFeed)
            ++at;
        text += LineEnd;
        ++lines;
    }
    return whole ? text : cut(false);
}

FileResult<QString> RecordReader::Read(const Files& files, const Folder& folder, const FolderEntry& entry)
{
    QByteArray head;
    const FileResult<bool> whole = files.ReadEntryHead(folder, entry, HeadBytes, head);
    if (!whole)
        return std::unexpected(whole.error());
    return TextOf(head, *whole);
}

qsizetype RecordReader::ChunkEnd(const QString& text, qsizetype from)
{
    qsizetype end = std::min(text.size(), from + ChunkCharacters);
    qsizetype lines = 0;
    for (qsizetype at = from; at < end; ++at) {
        if (text.at(at) == QLatin1Char('\n') && ++lines == ChunkLines) {
            end = at + 1;
            break;
        }
    }
    // Should the character bound fall between a CR and its LF, the LF joins this chunk, so a chunk
    // may be one character over ChunkCharacters.
    if (end < text.size() && text.at(end - 1) == QLatin1Char('\r') && text.at(end) == QLatin1Char('\n'))
        ++end;
    return end;
}

} // namespace portena
