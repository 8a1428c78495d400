#include "records/viewer_logic.h"

#include "platform/platform.h"

#include <algorithm>

namespace portena {

namespace {
const QString RecordPattern = QStringLiteral("*.rec");
const QString LineEnd = QStringLiteral("\r\n");
constexpr int Handle = Files::PrimaryHandle;

} // namespace

QStringList ListRecordFiles(Files& files, const QString& recordDrive)
{
    return files.ListFiles(recordDrive, RecordPattern);
}

RecordReader::~RecordReader()
{
    Stop();
}

void RecordReader::Start(const QString& path)
{
    Stop();
    try {
        files_.Open(Handle, path, OpenMode::Input);
    } catch (const FileError&) {
        CloseQuietly(files_, Handle);
        throw;
    }
    reading_ = true;
    midLine_ = false;
    characters_ = 0;
    lines_ = 0;
}

QString RecordReader::NextChunk()
{
    QString chunk;
    if (!reading_)
        return chunk;
    try {
        qsizetype chunkLines = 0;
        while (chunk.size() < ChunkCharacters && chunkLines < ChunkLines) {
            if (files_.AtEnd(Handle)) {
                reading_ = false;
                files_.Close(Handle);
                return chunk;
            }
            if (characters_ >= ShownCharacters || lines_ >= ShownLines) {
                if (midLine_)
                    chunk += LineEnd;
                chunk += NotShownNotice + LineEnd;
                reading_ = false;
                files_.Close(Handle);
                return chunk;
            }
            // A character never takes less than a byte, so a bound in bytes
            // bounds the characters as well.
            const qsizetype room = std::min(ChunkCharacters - chunk.size(), ShownCharacters - characters_);
            const LinePart part = files_.ReadLinePart(Handle, room);
            chunk += part.text;
            characters_ += part.text.size();
            midLine_ = !part.lineEnded;
            if (part.lineEnded) {
                chunk += LineEnd;
                characters_ += LineEnd.size();
                ++lines_;
                ++chunkLines;
            }
        }
    } catch (const FileError&) {
        reading_ = false;
        CloseQuietly(files_, Handle);
        throw;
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

QString ReadRecordText(Files& files, const QString& path)
{
    RecordReader reader(files);
    reader.Start(path);
    QString text;
    while (reader.Reading())
        text += reader.NextChunk();
    return text;
}

} // namespace portena
