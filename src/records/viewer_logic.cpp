// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/viewer_logic.h"

#include "platform/platform.h"

#include <algorithm>

namespace portena {

namespace {
const QString RecordPattern = QStringLiteral("*.rec");
const QString LineEnd = QStringLiteral("\r\n");
constexpr int Handle = Files::PrimaryHandle;

} // namespace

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

RecordReader::~RecordReader()
{
    Stop();
}

FileResult<> RecordReader::Start(const QString& path)
{
    Stop();
    return Begin(files_.Open(Handle, path, OpenMode::Input));
}

FileResult<> RecordReader::Start(const Folder& folder, const FolderEntry& entry)
{
    Stop();
    return Begin(files_.OpenEntry(Handle, folder, entry));
}

FileResult<> RecordReader::Begin(FileResult<> opened)
{
    if (!opened) {
        CloseQuietly(files_, Handle);
        return opened;
    }
    reading_ = true;
    midLine_ = false;
    characters_ = 0;
    lines_ = 0;
    return {};
}

FileResult<QString> RecordReader::NextChunk()
{
    FileResult<QString> chunk = ReadChunk();
    if (!chunk) {
        reading_ = false;
        CloseQuietly(files_, Handle);
    }
    return chunk;
}

FileResult<QString> RecordReader::ReadChunk()
{
    QString chunk;
    if (!reading_)
        return chunk;
    const auto finish = [this, &chunk]() -> FileResult<QString> {
        reading_ = false;
        if (FileResult<> closed = files_.Close(Handle); !closed)
            return std::unexpected(closed.error());
        return chunk;
    };
    qsizetype chunkLines = 0;
    while (chunk.size() < ChunkCharacters && chunkLines < ChunkLines) {
        const FileResult<bool> atEnd = files_.AtEnd(Handle);
        if (!atEnd)
            return std::unexpected(atEnd.error());
        if (*atEnd)
            return finish();
        if (characters_ >= ShownCharacters || lines_ >= ShownLines) {
            if (midLine_)
                chunk += LineEnd;
            chunk += NotShownNotice + LineEnd;
            return finish();
        }
        // A character never takes less than a byte, so a bound in bytes
        // bounds the characters as well.
        const qsizetype room = std::min(ChunkCharacters - chunk.size(), ShownCharacters - characters_);
        const FileResult<LinePart> part = files_.ReadLinePart(Handle, room);
        if (!part)
            return std::unexpected(part.error());
        chunk += part->text;
        characters_ += part->text.size();
        midLine_ = !part->lineEnded;
        if (part->lineEnded) {
            chunk += LineEnd;
            characters_ += LineEnd.size();
            ++lines_;
            ++chunkLines;
        }
    }
    return chunk;
}

void RecordReader::Stop()
{
    if (!reading_)
        return;
    reading_ = false;
    CloseQuietly(files_, Handle);
}

FileResult<QString> ReadRecordText(Files& files, const QString& path)
{
    RecordReader reader(files);
    if (FileResult<> started = reader.Start(path); !started)
        return std::unexpected(started.error());
    QString text;
    while (reader.Reading()) {
        const FileResult<QString> chunk = reader.NextChunk();
        if (!chunk)
            return chunk;
        text += *chunk;
    }
    return text;
}

} // namespace portena
