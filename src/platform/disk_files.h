// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/drive_paths.h"
#include "platform/platform.h"
#include "platform/system_calls.h"

#include <QByteArray>
#include <array>
#include <chrono>
#include <mutex>

namespace portena {

// A file's name as the folder's listing shows it: UTF-8, or CP932 from an
// older machine.
QString DecodeFileName(const QByteArray& name);

// The first count lines of a settings file's head, UTF-8 or CP932.
QStringList SettingLines(const QByteArray& head, int count);

// The record folder on the real disk. Every line written is flushed and
// fsync'ed before WriteLine returns; a line that cannot be written whole is
// taken back, so a file never ends in a torn line, and a torn tail left by
// a writer killed mid-line is ended before the next line goes down. Other programs may append
// to the same file at the same time: each line goes down in one appending
// write under a lock on the file. Every failure carries a detail with the
// folder as the file system sees it and the system's reason. Different
// handles may be used on different threads at once.
class DiskFiles final : public Files {
public:
    DiskFiles(QString programFolder, QString drivesRoot,
              QString configurationFolder = DefaultConfigurationFolder(),
              QStringList systemConfigurationFolders = SystemConfigurationFolders());
    DiskFiles(const DiskFiles&) = delete;
    DiskFiles& operator=(const DiskFiles&) = delete;

    void BeginEvent() override;
    void EndEvent() override;
    FileResult<> Open(int handle, const QString& path, OpenMode mode) override;
    FileResult<> OpenEntry(int handle, const Folder& folder, const FolderEntry& entry) override;
    FileResult<QString> ReadLine(int handle) override;
    FileResult<bool> AtEnd(int handle) override;
    FileResult<LinePart> ReadLinePart(int handle, qsizetype maxBytes) override;
    FileResult<> WriteLine(int handle, const QString& text) override;
    FileResult<> Close(int handle) override;
    QString ProgramFolder() const override { return programFolder_; }
    QStringList ReadSettingLines(const QString& name, int count) override;

    FileResult<Folder> MapFolder(const QString& written, PathBase base) const override;
    FileResult<QList<FolderEntry>> ListEntries(const Folder& folder, const QString& pattern) const override;
    FileResult<std::unique_ptr<HeldFolder>> HoldFolder(const Folder& folder) const override;
    FileResult<EntryFacts> ReadEntry(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                     QByteArray& bytes) const override;
    FileResult<bool> ReadEntryHead(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                   QByteArray& bytes) const override;

private:
    using LockWait = std::chrono::steady_clock::duration;

    struct Slot {
        bool open = false;
        OpenMode mode = OpenMode::Input;
        QString path;
        QString folder;           // as the file system sees it, for a failure's detail
        UniqueFd fd;
        // Input is read a block at a time as lines are asked for, so a huge
        // file costs no more memory than the lines taken from it.
        QByteArray buffer;
        qsizetype position = 0;   // the next unread byte of buffer
        bool drained = false;     // the file has given its last byte
        QByteArray createdAs;     // the name on disk when this open created the file
    };
    static constexpr std::size_t SlotCount = std::size_t(MaxHandle) + 1;

    FileResult<Slot*> SlotOf(int handle);
    FileResult<Slot*> ReadableSlot(int handle);
    static FileResult<bool> Buffered(Slot& slot);
    static FileResult<> TakeLineEnd(Slot& slot);
    static FileResult<QByteArray> TakeLine(Slot& slot, qsizetype limit, bool& ended);
    void EnsureDriveFolder(const QString& drivePath) const;
    // The bytes that name the path on disk: its name in UTF-8, or in CP932
    // when only such a file is there.
    FileResult<QByteArray> NativePath(const QString& path) const;
    // The folder a file's path lies in, as the file system sees it.
    QString FolderOf(const QString& path) const;
    FileError FailureAt(const char* what, const QString& path, int error) const;
    // What is left to wait for locks: of the event's budget, or a whole
    // budget outside an event. What a lock waited is given back as spent.
    LockWait LockAllowance();
    void Spend(LockWait before, LockWait after);

    QString programFolder_;
    QString drivesRoot_;
    QStringList configurationFolders_;   // the user's, then the system's
    std::array<Slot, SlotCount> slots_{};   // index 0 is not a handle
    std::mutex eventMutex_;   // the event's budget, shared by the handles
    int eventDepth_ = 0;
    LockWait lockAllowance_{};
};

} // namespace portena
