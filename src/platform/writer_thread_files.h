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

// The record handles' operations on a thread of their own. The window's
// thread waits for each opening, reading and writing (a close is only handed
// over) at most what is left of the event's LockWaitBudget
// (outside an event, one whole budget): a share that stops answering costs
// a click about one second, like a lock that does not come, never the
// window. An operation given up on stays pending underneath; while one is,
// every opening, reading and writing fails at once, so no retry can write
// its line a second time, and when it returns its handle is closed. The
// folder operations and the settings go straight to the layer underneath.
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

    bool WritesPending() const override;
    bool WaitForWrites(std::chrono::milliseconds bound) override;

    struct Ticket;

private:
    struct Worker;
    template <class T>
    FileResult<T> Run(int handle, const char* what, std::function<FileResult<T>(Files&)> operation);
    // The operation may look whether its caller has given up on it.
    template <class T>
    FileResult<T> Run(int handle, const char* what, std::function<FileResult<T>(Files&, const Ticket&)> operation);
    // Hands an operation over without waiting for it; one that touches no
    // disk waits for the next that does.
    void Post(std::function<void(Files&)> operation, int handle, bool touchesDisk);
    Duration Allowance() const;
    void Spend(Duration waited);
    QString PathOf(int handle) const;

    std::shared_ptr<Worker> worker_;
    Files& inner_;
    int eventDepth_ = 0;
    Duration allowance_{};
    // What each handle was opened on, for a failure's detail.
    std::array<QString, std::size_t(BackupHandle) + 1> paths_{};
};

} // namespace portena
