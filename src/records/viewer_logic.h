// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/platform.h"

#include <QString>
#include <QStringList>

namespace portena {

// Ends the text of a file that the viewer stopped reading early.
inline const QString NotShownNotice = QStringLiteral("（ファイルが大きすぎるため、ここから先は表示していません。）");

// A record folder as the viewer lists it: the folder mapped once, and its
// record files ("*.rec", any case) sorted by name, each to be opened by the
// bytes of its own name.
struct RecordFolderListing {
    Folder folder;
    QList<FolderEntry> entries;
};

// An error when the folder cannot be mapped or listed. Runs on any thread.
FileResult<RecordFolderListing> ListRecordFiles(const Files& files, const QString& recordDrive);

// Reads a record file for the viewer a bounded chunk at a time, so that the
// window can answer between two chunks. The chunks make up the file's text,
// every line followed by CR LF; a line longer than a chunk is split across
// chunks. A file past the bounds is shown only in part, and NotShownNotice
// ends its text on a line of its own.
class RecordReader {
public:
    // A year of a pupil's records is tens of kilobytes; a file past these
    // bounds is damaged or no record, and the rest of it is never read.
    static constexpr qsizetype ShownCharacters = 4 * 1024 * 1024;
    static constexpr qsizetype ShownLines = 200'000;
    // What the window takes in between two events.
    static constexpr qsizetype ChunkCharacters = 32 * 1024;
    static constexpr qsizetype ChunkLines = 2'000;

    explicit RecordReader(Files& files) : files_(files) {}
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Opens the file, ending a read in progress first. After an error
    // nothing is left open.
    FileResult<> Start(const QString& path);
    FileResult<> Start(const Folder& folder, const FolderEntry& entry);
    // The next chunk; the file is closed after the last one, and after an
    // error.
    FileResult<QString> NextChunk();
    // Between Start and the last chunk.
    bool Reading() const { return reading_; }
    // Closes the file and drops what is not read yet.
    void Stop();

private:
    FileResult<> Begin(FileResult<> opened);
    FileResult<QString> ReadChunk();

    Files& files_;
    bool reading_ = false;
    bool midLine_ = false;   // the last part read did not end its line
    qsizetype characters_ = 0;
    qsizetype lines_ = 0;
};

// The text of a record file as the viewer shows it, read at once.
FileResult<QString> ReadRecordText(Files& files, const QString& path);

} // namespace portena
