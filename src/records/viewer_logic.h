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

// Reads a record file for the viewer with one bounded open, read and close
// on any thread, and hands its text to the window a bounded chunk at a time,
// so that the window can answer between two chunks. The text holds every
// line followed by CR LF. A file past the bounds is shown only in part, and
// NotShownNotice ends its text on a line of its own.
class RecordReader {
public:
    // A year of a pupil's records is tens of kilobytes; a file past these
    // bounds is damaged or no record, and the rest of it is never read.
    static constexpr qsizetype ShownCharacters = 4 * 1024 * 1024;
    static constexpr qsizetype ShownLines = 200'000;
    // No character takes more than two bytes, nor a counted line end more
    // than its two characters: the bounds are reached within this head.
    static constexpr qint64 HeadBytes = 2 * qint64(ShownCharacters);
    // What the window takes in between two events.
    static constexpr qsizetype ChunkCharacters = 32 * 1024;
    static constexpr qsizetype ChunkLines = 2'000;

    // The text shown of a file whose first bytes are head; whole: nothing
    // follows them.
    static QString TextOf(QByteArrayView head, bool whole);
    // Reads the file's head and gives its text.
    static FileResult<QString> Read(const Files& files, const Folder& folder, const FolderEntry& entry);
    // Where the chunk of text that begins at from ends: at most
    // ChunkCharacters characters and ChunkLines lines, never between the CR
    // and the LF of a line end.
    static qsizetype ChunkEnd(const QString& text, qsizetype from);
};

} // namespace portena
