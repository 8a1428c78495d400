// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/writer_thread_files.h"

#include "platform/drive_paths.h"
#include "platform/system_calls.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace portena {

namespace {

const QString NoAnswerInTime = QStringLiteral("記録フォルダが時間内に答えませんでした。");
const QString StillWriting = QStringLiteral("前の記録をまだ書きこんでいます。記録フォルダが答えるのを待っています。");

FileError Failure(const char* what, const QString& path, const QString& reason)
{
    return FolderFailure(what, path, FolderAsWritten(path), reason);
}

} // namespace

// How the caller and the thread agree on one operation; both flags are also
// looked at without the lock.
struct WriterThreadFiles::Ticket {
    std::atomic<bool> done = false;
    std::atomic<bool> givenUp = false;   // the caller stopped waiting: its handle is closed afterwards
};

namespace {

using Ticket = WriterThreadFiles::Ticket;

struct Job {
    std::function<void(Files&)> run;
    int handle = 0;
    std::shared_ptr<Ticket> ticket;   // none when nobody waits
    bool touchesDisk = true;          // false for the events' bookkeeping
};

// A hand-over to a sleeping thread costs a wake-up, which on a busy or
// virtual machine can cost tens of microseconds: each side looks again for
// about one opening of a file before it sleeps. The caller, though blocked
// in any case, looks no longer: on a virtual machine its spinning slows
// the flush it waits for.
constexpr auto LookAgainFor = std::chrono::microseconds(100);

// Tells the processor a look is spinning, so that it gives way to the other
// thread of its core, which may be the one looked for.
inline void Spinning()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// On one usable processor a look only keeps the other side from running.
std::chrono::microseconds LookAgain()
{
    static const bool twoCores = UsableProcessors() > 1;
    return twoCores ? LookAgainFor : std::chrono::microseconds::zero();
}

} // namespace

struct WriterThreadFiles::Worker {
    explicit Worker(Files& files) : files(files) {}

    bool Idle() const { return diskJobs == 0; }

    // Returns with the lock held, after work came or the look was given up.
    void LookForWork(std::unique_lock<std::mutex>& lock)
    {
        if (!queue.empty() || stopping)
            return;
        lock.unlock();
        const auto end = std::chrono::steady_clock::now() + LookAgain();
        while (queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < end)
            Spinning();
        lock.lock();
    }

    static void Loop(const std::shared_ptr<Worker>& self)
    {
        Worker& w = *self;
        std::unique_lock lock(w.mutex);
        for (;;) {
            w.LookForWork(lock);
            w.work.wait(lock, [&] { return w.stopping || !w.queue.empty(); });
            if (w.queue.empty())
                return;
            Job job = std::move(w.queue.front());
            w.queue.pop_front();
            w.queued.store(int(w.queue.size()), std::memory_order_release);
            // Given up on before it began: its line must not land later.
            const bool skip = job.ticket && job.ticket->givenUp;
            lock.unlock();
            if (!skip)
                job.run(w.files);
            lock.lock();
            if (job.ticket && job.ticket->givenUp) {
                lock.unlock();
                if (job.handle != 0)
                    CloseQuietly(w.files, job.handle);
                lock.lock();
                --w.givenUp;
            }
            if (job.ticket)
                job.ticket->done = true;
            if (job.touchesDisk)
                --w.diskJobs;
            w.finished.notify_all();
        }
    }

    std::unique_ptr<Files> owned;
    Files& files;
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable finished;
    std::deque<Job> queue;
    int diskJobs = 0;   // queued or under way
    std::atomic<int> queued = 0;   // the queue's length, for a look without the lock
    bool stopping = false;
    int givenUp = 0;   // operations given up on that have not returned yet
    std::thread thread;
};

WriterThreadFiles::WriterThreadFiles(std::unique_ptr<Files> inner) : WriterThreadFiles(*inner)
{
    worker_->owned = std::move(inner);
}

WriterThreadFiles::WriterThreadFiles(Files& inner)
    : worker_(std::make_shared<Worker>(inner)), inner_(inner)
{
    worker_->thread = std::thread(&Worker::Loop, worker_);
}

WriterThreadFiles::~WriterThreadFiles()
{
    bool busy = false;
    {
        const std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
        busy = !worker_->Idle();
    }
    worker_->work.notify_all();
    // The thread keeps the owned layer alive for as long as it runs.
    if (busy && worker_->owned)
        worker_->thread.detach();
    else
        worker_->thread.join();
}

void WriterThreadFiles::BeginEvent()
{
    if (eventDepth_++ == 0)
        allowance_ = LockWaitBudget;
    // The layer underneath counts its own lock waits within the event too;
    // its thread takes this on the way to the event's first operation.
    Post([](Files& files) { files.BeginEvent(); }, 0, false);
}

void WriterThreadFiles::EndEvent()
{
    if (eventDepth_ > 0)
        --eventDepth_;
    Post([](Files& files) { files.EndEvent(); }, 0, false);
}

WriterThreadFiles::Duration WriterThreadFiles::Allowance() const
{
    return eventDepth_ > 0 ? allowance_ : Duration(LockWaitBudget);
}

void WriterThreadFiles::Spend(Duration waited)
{
    if (eventDepth_ > 0)
        allowance_ = std::max(Duration::zero(), allowance_ - waited);
}

QString WriterThreadFiles::PathOf(int handle) const
{
    return handle >= PrimaryHandle && handle <= BackupHandle ? paths_[std::size_t(handle)] : QString();
}

void WriterThreadFiles::Post(std::function<void(Files&)> operation, int handle, bool touchesDisk)
{
    {
        const std::lock_guard lock(worker_->mutex);
        worker_->queue.push_back(Job{std::move(operation), handle, nullptr, touchesDisk});
        worker_->queued.store(int(worker_->queue.size()), std::memory_order_release);
        if (touchesDisk)
            ++worker_->diskJobs;
    }
    if (touchesDisk)
        worker_->work.notify_one();
}

template <class T>
FileResult<T> WriterThreadFiles::Run(int handle, const char* what, std::function<FileResult<T>(Files&)> operation)
{
    return Run<T>(handle, what, [operation = std::move(operation)](Files& files, const Ticket&) {
        return operation(files);
    });
}

template <class T>
FileResult<T> WriterThreadFiles::Run(int handle, const char* what,
                                     std::function<FileResult<T>(Files&, const Ticket&)> operation)
{
    const Duration budget = Allowance();
    const QString path = PathOf(handle);
    auto result = std::make_shared<std::optional<FileResult<T>>>();
    auto ticket = std::make_shared<Ticket>();
    Worker& w = *worker_;
    std::unique_lock lock(w.mutex);
    if (w.givenUp > 0)
        return std::unexpected(Failure(what, path, StillWriting));
    if (budget <= Duration::zero())
        return std::unexpected(Failure(what, path, NoAnswerInTime));
    w.queue.push_back(Job{[result, ticket, operation = std::move(operation)](Files& files) {
                              *result = operation(files, *ticket);
                          },
                          handle, ticket});
    w.queued.store(int(w.queue.size()), std::memory_order_release);
    ++w.diskJobs;
    w.work.notify_one();
    const auto start = std::chrono::steady_clock::now();
    const auto lookEnd = start + std::min<Duration>(budget, LookAgain());
    lock.unlock();
    while (!ticket->done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < lookEnd)
        Spinning();
    lock.lock();
    const bool done = ticket->done || w.finished.wait_until(lock, start + budget, [&] { return ticket->done.load(); });
    Spend(std::chrono::steady_clock::now() - start);
    if (!done) {
        ticket->givenUp = true;
        ++w.givenUp;
        return std::unexpected(Failure(what, path, NoAnswerInTime));
    }
    return std::move(**result);
}

FileResult<> WriterThreadFiles::Open(int handle, const QString& path, OpenMode mode)
{
    if (handle >= PrimaryHandle && handle <= BackupHandle)
        paths_[std::size_t(handle)] = path;
    return Run<void>(handle, "cannot open",
                     [handle, path, mode](Files& files) { return files.Open(handle, path, mode); });
}

FileResult<> WriterThreadFiles::OpenEntry(int handle, const Folder& folder, const FolderEntry& entry)
{
    if (handle >= PrimaryHandle && handle <= BackupHandle)
        paths_[std::size_t(handle)] = entry.name;
    return Run<void>(handle, "cannot open",
                     [handle, folder, entry](Files& files) { return files.OpenEntry(handle, folder, entry); });
}

FileResult<QString> WriterThreadFiles::ReadLine(int handle)
{
    return Run<QString>(handle, "cannot read", [handle](Files& files) { return files.ReadLine(handle); });
}

FileResult<bool> WriterThreadFiles::AtEnd(int handle)
{
    return Run<bool>(handle, "cannot read", [handle](Files& files) { return files.AtEnd(handle); });
}

FileResult<LinePart> WriterThreadFiles::ReadLinePart(int handle, qsizetype maxBytes)
{
    return Run<LinePart>(handle, "cannot read",
                         [handle, maxBytes](Files& files) { return files.ReadLinePart(handle, maxBytes); });
}

FileResult<> WriterThreadFiles::WriteLine(int handle, const QString& text)
{
    return Run<void>(handle, "cannot write", [handle, text](Files& files) { return files.WriteLine(handle, text); });
}

FileResult<> WriterThreadFiles::WriteWholeLine(int handle, const QString& path, OpenMode mode, const QString& text)
{
    if (handle >= PrimaryHandle && handle <= BackupHandle)
        paths_[std::size_t(handle)] = path;
    // Step by step on the thread: an opening that came too late must not
    // write its line, which the caller has taken as failed and may write
    // again; a line already on its way lands whole.
    return Run<void>(handle, "cannot write", [handle, path, mode, text](Files& files, const Ticket& ticket) {
        FileResult<> written = files.Open(handle, path, mode);
        if (written && ticket.givenUp.load())
            written = std::unexpected(Failure("cannot write", path, NoAnswerInTime));
        if (written)
            written = files.WriteLine(handle, text);
        if (written)
            written = files.Close(handle);
        if (!written)
            CloseQuietly(files, handle);
        return written;
    });
}

FileResult<> WriterThreadFiles::Close(int handle)
{
    // Not waited for: every line reported written is durable already, so a
    // close loses nothing by coming later, also behind a pending operation,
    // and the handle is free for the caller at once.
    Post([handle](Files& files) { CloseQuietly(files, handle); }, handle, true);
    return {};
}

QString WriterThreadFiles::ProgramFolder() const
{
    return inner_.ProgramFolder();
}

QStringList WriterThreadFiles::ReadSettingLines(const QString& name, int count)
{
    return inner_.ReadSettingLines(name, count);
}

FileResult<Folder> WriterThreadFiles::MapFolder(const QString& written, PathBase base) const
{
    return inner_.MapFolder(written, base);
}

FileResult<QList<FolderEntry>> WriterThreadFiles::ListEntries(const Folder& folder, const QString& pattern) const
{
    return inner_.ListEntries(folder, pattern);
}

FileResult<std::unique_ptr<HeldFolder>> WriterThreadFiles::HoldFolder(const Folder& folder) const
{
    return inner_.HoldFolder(folder);
}

FileResult<EntryFacts> WriterThreadFiles::ReadEntry(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                                    QByteArray& bytes) const
{
    return inner_.ReadEntry(folder, entry, maxBytes, bytes);
}

bool WriterThreadFiles::WritesPending() const
{
    const std::lock_guard lock(worker_->mutex);
    return !worker_->Idle();
}

bool WriterThreadFiles::WaitForWrites(std::chrono::milliseconds bound)
{
    std::unique_lock lock(worker_->mutex);
    return worker_->finished.wait_for(lock, bound, [&] { return worker_->Idle(); });
}

} // namespace portena
