#pragma once

// What the drill needs from the world outside it: the clock, the random
// source, the record files and the message boxes. The program uses the real
// implementations; tests use fakes, so a whole lesson runs without waiting
// for a real second or touching a real disk.

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>
#include <utility>

namespace portena {

class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& what, QString detail = {})
        : std::runtime_error(what), detail_(std::move(detail))
    {
    }
    // For a teacher: the folder as the file system sees it and the system's
    // reason. Empty when there is nothing more to say than the message.
    const QString& Detail() const { return detail_; }

private:
    QString detail_;
};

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

// Sequential CP932 text files through the handles 1 and 2. Paths are drive
// paths as the records keep them ("A:\name.REC"); the implementation maps
// them onto the file system. Every failure throws FileError.
class Files {
public:
    static constexpr int PrimaryHandle = 1;
    static constexpr int BackupHandle = 2;

    virtual ~Files() = default;
    virtual void Open(int handle, const QString& path, OpenMode mode) = 0;
    // One line without its end (CR LF or CR alone).
    virtual QString ReadLine(int handle) = 0;
    virtual bool AtEnd(int handle) = 0;
    // Reads on like ReadLine, but takes at most maxBytes bytes of the line
    // (whole characters, at least one) and leaves the rest of a longer line
    // to the next call: one endless line must not cost endless memory. A
    // layer that holds its lines in memory anyway may hand them out whole.
    virtual LinePart ReadLinePart(int handle, qsizetype maxBytes)
    {
        Q_UNUSED(maxBytes);
        return {ReadLine(handle), true};
    }
    // Writes text and CR LF and makes it durable before returning; characters
    // CP932 cannot hold and control characters (CR, LF, NUL...) are written
    // as "?", so one call is always one line.
    virtual void WriteLine(int handle, const QString& text) = 0;
    // Closing a handle that is not open does nothing.
    virtual void Close(int handle) = 0;
    virtual QString ProgramFolder() const = 0;
    // The first lines of a settings file that a teacher writes by hand, such
    // as "RECDRV.DAT", from the program's folder. A missing or unreadable
    // file gives no lines; a failed read ends them there. This reads CP932
    // through handle 1; the real disk also reads UTF-8 and looks in the
    // user's own configuration folder.
    virtual QStringList ReadSettingLines(const QString& name, int count);
    // Names (without folder) of the files in a drive-path folder whose names
    // match the pattern ("*.rec", case-insensitive), sorted by name. Throws
    // when the folder cannot be listed.
    virtual QStringList ListFiles(const QString& folder, const QString& pattern) = 0;
};

// Where a message belongs and what a teacher may read beneath it.
struct MessageContext {
    int seat = 0;       // 1..3: shown over that seat's row; 0: the window's middle
    QString detail;     // shown on demand under the message, never instead of it
};

// Closes a handle after a failure that is already on its way to the
// caller; a second failure from the close must not replace it.
inline void CloseQuietly(Files& files, int handle)
{
    try {
        files.Close(handle);
    } catch (const FileError&) {
        // The handle is freed all the same.
    }
}

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal, with the program's name as the title; a CR breaks the line.
    virtual void MessageOk(const QString& text, const MessageContext& context) = 0;
    void MessageOk(const QString& text) { MessageOk(text, MessageContext{}); }
    virtual bool AskYesNo(const QString& text) = 0;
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
