// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the drill needs from the world outside it: the clock, the random
// source, the record files and folders, and the message boxes. The program uses the real
// implementations; tests use fakes, so a whole lesson runs without waiting
// for a real second or touching a real disk.

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QList>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <utility>

namespace portena {

// Why a file operation failed. Every failure of the platform and records
// layers is one of these, returned in a FileResult and never thrown.
struct FileError {
    FileError(QString message = {}, QString detail = {}, QString reason = {})
        : message(std::move(message)), detail(std::move(detail)), reason(std::move(reason))
    {
    }

    QString message;   // what was tried, on what, and the system's words
    // For a teacher: the folder as the file system sees it and the system's
    // reason. Empty when there is nothing more to say than the message.
    QString detail;
    QString reason;    // the reason alone, in words for a teacher
    // The write was given up on while still under way: its line may land
    // later. Writing the same line to the same file again is answered by
    // how that first write ended, never by a second line.
    bool mayLandLater = false;
};

template <class T = void>
using FileResult = std::expected<T, FileError>;

// Seconds of a day, for times that run past midnight.
inline constexpr int SecondsPerDay = 24 * 60 * 60;

class Clock {
public:
    virtual ~Clock() = default;
    // Time of day as "HH:MM:SS", 24-hour, two digits each.
    virtual QString TimeText() const = 0;
    virtual int Month() const = 0;
    virtual int Day() const = 0;
    virtual double SecondsSinceMidnight() const = 0;
    // A short pause while the verdict mark is shown; the fake moves its time on.
    virtual void Sleep(int milliseconds) = 0;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed(quint32 seed) = 0;
    // Uniform in [0, 1), never 1.0.
    virtual double Next() = 0;
};

enum class OpenMode { Input, Output, Append };

// A bounded part of a line; see Files::ReadLinePart.
struct LinePart {
    QString text;
    bool lineEnded = false;   // the line's end was reached and taken
};

// Where a folder written relative to no root is read from.
enum class PathBase {
    ProgramFolder,   // RECDRV.DAT: beside the program, never the working folder
    WorkingFolder,   // a folder given on the command line, as a shell user means it
};

// A record folder mapped once onto this file system.
struct Folder {
    QString written;   // as the teacher wrote it: "A:\", "KIROKU\", "/media/usb/"
    QString path;      // absolute and clean, for this file system and the teacher
};

// A file of a folder: the bytes of its name on disk, and the name decoded
// (UTF-8, or CP932 from an older machine) for showing and parsing.
struct FolderEntry {
    QByteArray bytes;
    QString name;
};

struct EntryFacts {
    int modifiedYear = 0;   // local time
};

// A folder held open while many of its files are read: each file is opened
// by its name within the folder, without the folder's path walked again.
// Its operations may run on several threads at once.
class HeldFolder {
public:
    virtual ~HeldFolder() = default;
    // The entries that Files::ListEntries gives, unsorted, handed to take at
    // most batchSize at a time, so that a folder of any size costs the memory
    // of one batch. take may empty the batch; returning false ends the
    // listing early, which is no error. After an error the batches taken
    // were not the whole folder.
    using TakeEntries = std::function<bool(QList<FolderEntry>& batch)>;
    virtual FileResult<> ListEntriesInBatches(const QString& pattern, qsizetype batchSize,
                                              const TakeEntries& take) const = 0;
    // As Files::ReadEntry does.
    virtual FileResult<EntryFacts> ReadEntry(const FolderEntry& entry, qint64 maxBytes, QByteArray& bytes) const = 0;
};

// The one road to the record folder: the drill's sequential CP932 files
// through the handles 1 and 2, and the folder operations of the viewer and
// the summary. Paths of the handles are drive paths as the records keep
// them ("A:\name.REC"); the implementation maps them onto the file system.
class Files {
public:
    static constexpr int PrimaryHandle = 1;
    static constexpr int BackupHandle = 2;
    // The handles a layer underneath takes: the program's two, and more for
    // a layer that keeps operations on several folders in flight at once.
    static constexpr int MaxHandle = 16;
    // The longest that the writes of one event wait, in all, for locks that
    // other programs keep on the files (a backup tool, a second computer on
    // a share): a line whose lock does not come in time fails like any other
    // write, and the window answers again.
    static constexpr std::chrono::milliseconds LockWaitBudget{1000};

    virtual ~Files() = default;
    // Between the two, every wait for a lock comes out of one LockWaitBudget
    // (time spent otherwise, as on the verdict flash, does not count);
    // outside an event each lock has a whole one. Events may nest; the
    // outermost one counts. See FileEvent.
    virtual void BeginEvent() = 0;
    virtual void EndEvent() = 0;
    virtual FileResult<> Open(int handle, const QString& path, OpenMode mode) = 0;
    // Opens a listed file for reading through the handle by the bytes of its
    // name on disk: of two names that read the same (one UTF-8, one CP932
    // from an older machine) each opens its own file.
    virtual FileResult<> OpenEntry(int handle, const Folder& folder, const FolderEntry& entry) = 0;
    // One line without its end (CR LF or CR alone).
    virtual FileResult<QString> ReadLine(int handle) = 0;
    virtual FileResult<bool> AtEnd(int handle) = 0;
    // Reads on like ReadLine, but takes at most maxBytes bytes of the line
    // (whole characters, at least one) and leaves the rest of a longer line
    // to the next call: one endless line must not cost endless memory.
    virtual FileResult<LinePart> ReadLinePart(int handle, qsizetype maxBytes) = 0;
    // Writes text and CR LF and makes it durable before returning; characters
    // CP932 cannot hold and control characters (CR, LF, NUL...) are written
    // as "?", so one call is always one line.
    virtual FileResult<> WriteLine(int handle, const QString& text) = 0;
    // Closing a handle that is not open does nothing. The handle is free
    // afterwards, whatever the result.
    virtual FileResult<> Close(int handle) = 0;
    // Opens path through the handle, writes text as one line and closes it:
    // one operation, so that a layer that hands the handles' work to another
    // thread waits for it once. The handle is closed also when it fails.
    virtual FileResult<> WriteWholeLine(int handle, const QString& path, OpenMode mode, const QString& text);
    virtual QString ProgramFolder() const = 0;
    // The first lines of a settings file that a teacher writes by hand, such
    // as "RECDRV.DAT": from the program's folder, else the user's
    // configuration folder, else the system's. UTF-8 or CP932. A missing or
    // unreadable file gives no lines.
    virtual QStringList ReadSettingLines(const QString& name, int count) = 0;

    // The folder operations below share nothing with the handles and may run
    // on any thread.

    // Maps a folder as written (drive path, absolute, or relative to base).
    // A refused path is an error with its reason, never the working folder.
    virtual FileResult<Folder> MapFolder(const QString& written, PathBase base) const = 0;
    // The regular files of the folder (links followed) whose decoded names
    // match the pattern ("*.rec", case-insensitive), sorted by name.
    virtual FileResult<QList<FolderEntry>> ListEntries(const Folder& folder, const QString& pattern) const = 0;
    // The folder held open, to read many of its files.
    virtual FileResult<std::unique_ptr<HeldFolder>> HoldFolder(const Folder& folder) const = 0;
    // The whole file into bytes (its buffer reused), with one open, read and
    // close; an error when it cannot be read or holds more than maxBytes.
    virtual FileResult<EntryFacts> ReadEntry(const Folder& folder, const FolderEntry& entry,
                                             qint64 maxBytes, QByteArray& bytes) const = 0;
    // At most the first maxBytes bytes of the file, with one open, read and
    // close: the viewer shows the beginning of a file of any size. True when
    // that was the whole file.
    virtual FileResult<bool> ReadEntryHead(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                           QByteArray& bytes) const = 0;

    // Whether operations on the handles are still under way: a share that
    // stopped answering holds them, after their events have given up.
    virtual bool WritesPending() const { return false; }
    // The same for the operations that a write to path would queue behind:
    // those on files of its folder. A share that stopped answering for
    // another folder leaves this false.
    virtual bool WritesPending(const QString& path) const
    {
        (void)path;
        return false;
    }
    // Waits at most bound for them to end; true when none is left.
    virtual bool WaitForWrites(std::chrono::milliseconds bound)
    {
        (void)bound;
        return true;
    }
};

// Where a message belongs and what a teacher may read beneath it.
struct MessageContext {
    int seat = 0;       // 1..3: shown over that seat's row; 0: the window's middle
    QString detail;     // shown on demand under the message, never instead of it
};

// The writes of one event (a click), as the lock budget counts them.
class FileEvent {
public:
    explicit FileEvent(Files& files) : files_(files) { files_.BeginEvent(); }
    ~FileEvent() { files_.EndEvent(); }
    FileEvent(const FileEvent&) = delete;
    FileEvent& operator=(const FileEvent&) = delete;

private:
    Files& files_;
};

// Closes a handle after a failure that is already on its way to the
// caller; a second failure from the close must not replace it.
inline void CloseQuietly(Files& files, int handle)
{
    // The handle is freed all the same.
    (void)files.Close(handle);
}

inline FileResult<> Files::WriteWholeLine(int handle, const QString& path, OpenMode mode, const QString& text)
{
    FileResult<> written = Open(handle, path, mode);
    if (written)
        written = WriteLine(handle, text);
    if (written)
        written = Close(handle);
    if (!written)
        CloseQuietly(*this, handle);
    return written;
}

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal, with the program's name as the title; a CR breaks the line.
    virtual void MessageOk(const QString& text, const MessageContext& context) = 0;
    void MessageOk(const QString& text) { MessageOk(text, MessageContext{}); }
    virtual bool AskYesNo(const QString& text) = 0;
    // Waits while pending() holds, at most bound, in a modal box that shows
    // text with "%1" the seconds left; the windows paint meanwhile and take
    // no input. True once pending() no longer holds.
    virtual bool WaitWhile(const QString& text, std::chrono::seconds bound, const std::function<bool()>& pending) = 0;
    // Must return at once, whether or not a sound device is there.
    virtual void Beep() = 0;
    virtual void Quit() = 0;
};

struct Platform {
    Clock& clock;
    RandomSource& random;
    Files& files;
    Dialogs& dialogs;
};

} // namespace portena
