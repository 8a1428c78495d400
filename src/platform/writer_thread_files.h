// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/platform.h"

#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <memory>

namespace portena {

// The record handles' operations on threads of their own, one for each
// folder: a share that stops answering holds the files of its folder only,
// and the record folder goes on while the backup folder's share is away.
// The window's thread waits for each opening, reading and writing (a close
// is only handed over) at most what is left of the event's LockWaitBudget
// (outside an event, one whole budget): a share that stops answering costs
// a click about one second, like a lock that does not come, never the
// window. An operation given up on stays pending underneath; while one is,
// every opening, reading and writing in its folder fails at once, and when
// it returns its handle is closed; WritesPending(path) tells whether the
// folder of path has anything under way. A line given up on is remembered with
// its file: writing the same line to the same file again is answered by
// how the first write ended (still under way: a failure; landed: done,
// without a second line; not written: written now). The folder operations
// and the settings go straight to the layer underneath, whose handles above
// BackupHandle stand in for a handle still held by a pending operation.
class WriterThreadFiles final : public Files {
public:
    using Duration = std::chrono::steady_clock::duration;

    explicit WriterThreadFiles(std::unique_ptr<Files> inner);
    // Borrowed: the layer outlives this, and destroying this waits for an
    // operation still pending there.
    explicit WriterThreadFiles(Files& inner);
    // An owned layer stuck in a pending operation is left to its thread, so
    // that the program can end.
    ~WriterThreadFiles() override;
    WriterThreadFiles(const WriterThreadFiles&) = delete;
    WriterThreadFiles& operator=(const WriterThreadFiles&) = delete;

    void BeginEvent() override;
    void EndEvent() override;
    FileResult<> Open(int handle, const QString& path, OpenMode mode) override;
    FileResult<> OpenEntry(int handle, const Folder& folder, const FolderEntry& entry) override;
    FileResult<QString> ReadLine(int handle) override;
    FileResult<bool> AtEnd(int handle) override;
    FileResult<LinePart> ReadLinePart(int handle, qsizetype maxBytes) override;
    FileResult<> WriteLine(int handle, const QString& text) override;
    FileResult<> Close(int handle) override;
    FileResult<> WriteWholeLine(int handle, const QString& path, OpenMode mode, const QString& text) override;
    QString ProgramFolder() const override;
    QStringList ReadSettingLines(const QString& name, int count) override;

    FileResult<Folder> MapFolder(const QString& written, PathBase base) const override;
    FileResult<QList<FolderEntry>> ListEntries(const Folder& folder, const QString& pattern) const override;
    FileResult<std::unique_ptr<HeldFolder>> HoldFolder(const Folder& folder) const override;
    FileResult<EntryFacts> ReadEntry(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                     QByteArray& bytes) const override;
    FileResult<bool> ReadEntryHead(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                   QByteArray& bytes) const override;

    bool WritesPending() const override;
    bool WritesPending(const QString& path) const override;
    bool WaitForWrites(std::chrono::milliseconds bound) override;

    struct Ticket;
    struct Lane;
    struct Shared;

private:
    // Where a handle of the caller is open: its folder's thread, the handle
    // underneath, and who holds that handle now.
    struct Route {
        std::shared_ptr<Lane> lane;
        int inner = 0;
        quint64 owner = 0;
        QString path;
    };
    // The operation runs on the inner handle and may look whether its
    // caller has given up on it.
    template <class T>
    using Operation = std::function<FileResult<T>(Files&, int inner, Ticket&)>;

    // A route to the folder's thread on a free handle underneath.
    FileResult<Route> RouteTo(int handle, const QString& folderKey, const QString& path, const char* what);
    const Route* RouteOf(int handle) const;
    // line: the line written, remembered if the operation is given up on.
    template <class T>
    FileResult<T> Run(const Route& route, const char* what, Operation<T> operation, bool freesHandle,
                      const QString* line = nullptr);
    // How an earlier write of the same line to the same file, given up on,
    // ended; a landed or unwritten one is forgotten here.
    enum class Earlier { None, Pending, Landed };
    Earlier TakeEarlier(const QString& path, const QString& text);
    Duration Allowance() const;
    void Spend(Duration waited);

    std::shared_ptr<Shared> shared_;
    Files& inner_;
    int eventDepth_ = 0;
    Duration allowance_{};
    std::array<Route, std::size_t(BackupHandle) + 1> routes_{};   // index 0 is not a handle
};

} // namespace portena
