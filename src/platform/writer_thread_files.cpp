// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/writer_thread_files.h"

#include "platform/drive_paths.h"
#include "platform/system_calls.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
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

FileError LineMayLandLater(FileError error)
{
    error.mayLandLater = true;
    return error;
}

// The folder part of a drive path or a path of this file system: the files
// of one folder share one thread, as they share one disk or share.
QString FolderKey(const QString& path)
{
    const qsizetype end = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.left(end + 1);
}

// Given-up lines kept for a retry that may come: a few per seat and copy.
// The oldest goes first.
constexpr std::size_t GivenUpLinesKept = 32;

} // namespace

// How the caller and the thread agree on one operation; the flags are also
// looked at without the lock.
struct WriterThreadFiles::Ticket {
    std::atomic<bool> done = false;
    std::atomic<bool> givenUp = false;   // the caller stopped waiting: its handle is closed afterwards
    std::atomic<bool> landed = false;    // the line went down
};

namespace {

using Ticket = WriterThreadFiles::Ticket;

struct Job {
    std::function<void(Files&)> run;
    int inner = 0;
    quint64 owner = 0;                // who held the inner handle when it was handed over
    std::shared_ptr<Ticket> ticket;   // none when nobody waits
    bool freesHandle = false;         // the handle underneath is closed by now, free for another
    bool closes = false;              // a close, done only while its owner still holds the handle
};

struct GivenUpLine {
    QString path;
    QString text;
    std::shared_ptr<Ticket> ticket;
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

// One folder's thread and queue.
struct WriterThreadFiles::Lane {
    std::condition_variable work;
    std::deque<Job> queue;
    std::atomic<int> queued = 0;   // the queue's length, for a look without the lock
    int diskJobs = 0;              // queued or under way
    int givenUp = 0;               // operations given up on that have not returned yet
    std::thread thread;
};

// What the folders' threads share, under one lock.
struct WriterThreadFiles::Shared {
    explicit Shared(Files& files) : files(files) {}

    bool Idle() const
    {
        return std::all_of(lanes.begin(), lanes.end(), [](const auto& lane) { return lane.second->diskJobs == 0; });
    }

    // Frees the handle underneath if its owner still holds it.
    void Free(int inner, quint64 owner)
    {
        if (inner > 0 && owners[std::size_t(inner)] == owner)
            owners[std::size_t(inner)] = 0;
    }

    // Returns with the lock held, after work came or the look was given up.
    void LookForWork(Lane& lane, std::unique_lock<std::mutex>& lock) const
    {
        if (!lane.queue.empty() || stopping)
            return;
        lock.unlock();
        const auto end = std::chrono::steady_clock::now() + LookAgain();
        while (lane.queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < end)
            Spinning();
        lock.lock();
    }

    static void Loop(const std::shared_ptr<Shared>& self, const std::shared_ptr<Lane>& own)
    {
        Shared& s = *self;
        Lane& lane = *own;
        std::unique_lock lock(s.mutex);
        for (;;) {
            s.LookForWork(lane, lock);
            lane.work.wait(lock, [&] { return s.stopping || !lane.queue.empty(); });
            if (lane.queue.empty())
                return;
            Job job = std::move(lane.queue.front());
            lane.queue.pop_front();
            lane.queued.store(int(lane.queue.size()), std::memory_order_release);
            // Given up on before it began: its line must not land later. A
            // close whose handle went to another owner meanwhile is done.
            const bool skip = (job.ticket && job.ticket->givenUp)
                || (job.closes && s.owners[std::size_t(job.inner)] != job.owner);
            lock.unlock();
            if (!skip)
                job.run(s.files);
            lock.lock();
            if (job.ticket && job.ticket->givenUp) {
                lock.unlock();
                if (job.inner != 0)
                    CloseQuietly(s.files, job.inner);
                lock.lock();
                s.Free(job.inner, job.owner);
                --lane.givenUp;
            }
            if (job.freesHandle || job.closes)
                s.Free(job.inner, job.owner);
            if (job.ticket)
                job.ticket->done = true;
            --lane.diskJobs;
            s.finished.notify_all();
        }
    }

    std::unique_ptr<Files> owned;
    Files& files;
    mutable std::mutex mutex;
    std::condition_variable finished;
    std::map<QString, std::shared_ptr<Lane>> lanes;
    // Who holds each handle underneath; 0: free.
    std::array<quint64, std::size_t(MaxHandle) + 1> owners{};
    quint64 lastOwner = 0;
    std::deque<GivenUpLine> givenUpLines;
    bool stopping = false;
};

WriterThreadFiles::WriterThreadFiles(std::unique_ptr<Files> inner) : WriterThreadFiles(*inner)
{
    shared_->owned = std::move(inner);
}

WriterThreadFiles::WriterThreadFiles(Files& inner) : shared_(std::make_shared<Shared>(inner)), inner_(inner) {}

WriterThreadFiles::~WriterThreadFiles()
{
    std::map<QString, std::shared_ptr<Lane>> lanes;
    bool leave = false;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        lanes = shared_->lanes;
        leave = !shared_->Idle() && shared_->owned;
    }
    for (const auto& [key, lane] : lanes) {
        (void)key;
        lane->work.notify_all();
        // A thread keeps the owned layer alive for as long as it runs.
        if (leave)
            lane->thread.detach();
        else
            lane->thread.join();
    }
}

void WriterThreadFiles::BeginEvent()
{
    if (eventDepth_++ == 0)
        allowance_ = LockWaitBudget;
    // The layer underneath counts its own lock waits within the event too.
    inner_.BeginEvent();
}

void WriterThreadFiles::EndEvent()
{
    if (eventDepth_ > 0)
        --eventDepth_;
    inner_.EndEvent();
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

FileResult<WriterThreadFiles::Route> WriterThreadFiles::RouteTo(int handle, const QString& folderKey,
                                                                const QString& path, const char* what)
{
    if (handle < PrimaryHandle || handle > BackupHandle)
        return std::unexpected(FileError(QStringLiteral("bad file number for %1").arg(handle)));
    Shared& s = *shared_;
    const std::lock_guard lock(s.mutex);
    std::shared_ptr<Lane>& lane = s.lanes[folderKey];
    if (!lane) {
        lane = std::make_shared<Lane>();
        lane->thread = std::thread(&Shared::Loop, shared_, lane);
    }
    // The caller's own number underneath, unless a pending operation still
    // holds it there.
    int inner = s.owners[std::size_t(handle)] == 0 ? handle : 0;
    for (int spare = BackupHandle + 1; inner == 0 && spare <= MaxHandle; ++spare)
        if (s.owners[std::size_t(spare)] == 0)
            inner = spare;
    if (inner == 0)
        return std::unexpected(Failure(what, path, StillWriting));
    s.owners[std::size_t(inner)] = ++s.lastOwner;
    return Route{lane, inner, s.lastOwner, path};
}

const WriterThreadFiles::Route* WriterThreadFiles::RouteOf(int handle) const
{
    if (handle < PrimaryHandle || handle > BackupHandle || !routes_[std::size_t(handle)].lane)
        return nullptr;
    return &routes_[std::size_t(handle)];
}

template <class T>
FileResult<T> WriterThreadFiles::Run(const Route& route, const char* what, Operation<T> operation, bool freesHandle,
                                     const QString* line)
{
    const Duration budget = Allowance();
    auto result = std::make_shared<std::optional<FileResult<T>>>();
    auto ticket = std::make_shared<Ticket>();
    Shared& s = *shared_;
    Lane& lane = *route.lane;
    std::unique_lock lock(s.mutex);
    // Never handed over: a whole line's handle underneath is free again;
    // another route's is freed by its close.
    const auto refused = [&](const QString& reason) {
        if (freesHandle)
            s.Free(route.inner, route.owner);
        return std::unexpected(Failure(what, route.path, reason));
    };
    if (lane.givenUp > 0)
        return refused(StillWriting);
    if (budget <= Duration::zero())
        return refused(NoAnswerInTime);
    const int inner = route.inner;
    lane.queue.push_back(Job{[result, ticket, inner, operation = std::move(operation)](Files& files) {
                                 *result = operation(files, inner, *ticket);
                             },
                             inner, route.owner, ticket, freesHandle, false});
    lane.queued.store(int(lane.queue.size()), std::memory_order_release);
    ++lane.diskJobs;
    lane.work.notify_one();
    const auto start = std::chrono::steady_clock::now();
    const auto lookEnd = start + std::min<Duration>(budget, LookAgain());
    lock.unlock();
    while (!ticket->done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < lookEnd)
        Spinning();
    lock.lock();
    const bool done = ticket->done || s.finished.wait_until(lock, start + budget, [&] { return ticket->done.load(); });
    Spend(std::chrono::steady_clock::now() - start);
    if (!done) {
        ticket->givenUp = true;
        ++lane.givenUp;
        FileError error = Failure(what, route.path, NoAnswerInTime);
        if (line == nullptr)
            return std::unexpected(error);
        if (s.givenUpLines.size() >= GivenUpLinesKept)
            s.givenUpLines.pop_front();
        s.givenUpLines.push_back(GivenUpLine{route.path, *line, ticket});
        return std::unexpected(LineMayLandLater(error));
    }
    return std::move(**result);
}

WriterThreadFiles::Earlier WriterThreadFiles::TakeEarlier(const QString& path, const QString& text)
{
    const std::lock_guard lock(shared_->mutex);
    auto& lines = shared_->givenUpLines;
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const GivenUpLine& line) { return line.path == path && line.text == text; });
    if (found == lines.end())
        return Earlier::None;
    if (!found->ticket->done)
        return Earlier::Pending;
    const bool landed = found->ticket->landed;
    lines.erase(found);
    return landed ? Earlier::Landed : Earlier::None;
}

FileResult<> WriterThreadFiles::Open(int handle, const QString& path, OpenMode mode)
{
    (void)Close(handle);
    FileResult<Route> route = RouteTo(handle, FolderKey(path), path, "cannot open");
    if (!route)
        return std::unexpected(route.error());
    routes_[std::size_t(handle)] = *route;
    FileResult<> opened = Run<void>(*route, "cannot open", [path, mode](Files& files, int inner, Ticket&) {
        return files.Open(inner, path, mode);
    }, false);
    if (!opened)
        (void)Close(handle);
    return opened;
}

FileResult<> WriterThreadFiles::OpenEntry(int handle, const Folder& folder, const FolderEntry& entry)
{
    (void)Close(handle);
    FileResult<Route> route = RouteTo(handle, folder.path + QLatin1Char('/'), entry.name, "cannot open");
    if (!route)
        return std::unexpected(route.error());
    routes_[std::size_t(handle)] = *route;
    FileResult<> opened = Run<void>(*route, "cannot open", [folder, entry](Files& files, int inner, Ticket&) {
        return files.OpenEntry(inner, folder, entry);
    }, false);
    if (!opened)
        (void)Close(handle);
    return opened;
}

namespace {

FileError NotOpen(int handle)
{
    return FileError(QStringLiteral("not open: %1").arg(handle));
}

} // namespace

FileResult<QString> WriterThreadFiles::ReadLine(int handle)
{
    const Route* route = RouteOf(handle);
    if (!route)
        return std::unexpected(NotOpen(handle));
    return Run<QString>(*route, "cannot read", [](Files& files, int inner, Ticket&) {
        return files.ReadLine(inner);
    }, false);
}

FileResult<bool> WriterThreadFiles::AtEnd(int handle)
{
    const Route* route = RouteOf(handle);
    if (!route)
        return std::unexpected(NotOpen(handle));
    return Run<bool>(*route, "cannot read", [](Files& files, int inner, Ticket&) {
        return files.AtEnd(inner);
    }, false);
}

FileResult<LinePart> WriterThreadFiles::ReadLinePart(int handle, qsizetype maxBytes)
{
    const Route* route = RouteOf(handle);
    if (!route)
        return std::unexpected(NotOpen(handle));
    return Run<LinePart>(*route, "cannot read", [maxBytes](Files& files, int inner, Ticket&) {
        return files.ReadLinePart(inner, maxBytes);
    }, false);
}

FileResult<> WriterThreadFiles::WriteLine(int handle, const QString& text)
{
    const Route* route = RouteOf(handle);
    if (!route)
        return std::unexpected(NotOpen(handle));
    switch (TakeEarlier(route->path, text)) {
    case Earlier::Pending:
        return std::unexpected(LineMayLandLater(Failure("cannot write", route->path, StillWriting)));
    case Earlier::Landed:
        return {};
    case Earlier::None:
        break;
    }
    return Run<void>(*route, "cannot write", [text](Files& files, int inner, Ticket& ticket) {
        FileResult<> written = files.WriteLine(inner, text);
        if (written)
            ticket.landed = true;
        return written;
    }, false, &text);
}

FileResult<> WriterThreadFiles::WriteWholeLine(int handle, const QString& path, OpenMode mode, const QString& text)
{
    switch (TakeEarlier(path, text)) {
    case Earlier::Pending:
        return std::unexpected(LineMayLandLater(Failure("cannot write", path, StillWriting)));
    case Earlier::Landed:
        return {};
    case Earlier::None:
        break;
    }
    (void)Close(handle);
    FileResult<Route> route = RouteTo(handle, FolderKey(path), path, "cannot write");
    if (!route)
        return std::unexpected(route.error());
    // Step by step on the thread: an opening that came too late must not
    // write its line, so that a line given up on before it went down is not
    // written; a line already on its way lands whole.
    return Run<void>(*route, "cannot write", [path, mode, text](Files& files, int inner, Ticket& ticket) {
        FileResult<> written = files.Open(inner, path, mode);
        if (written && ticket.givenUp.load())
            written = std::unexpected(Failure("cannot write", path, NoAnswerInTime));
        if (written)
            written = files.WriteLine(inner, text);
        if (written)
            ticket.landed = true;
        if (written)
            written = files.Close(inner);
        if (!written)
            CloseQuietly(files, inner);
        return written;
    }, true, &text);
}

FileResult<> WriterThreadFiles::Close(int handle)
{
    const Route* found = RouteOf(handle);
    if (!found)
        return {};
    // Not waited for: every line reported written is durable already, so a
    // close loses nothing by coming later, also behind a pending operation,
    // and the handle is free for the caller at once.
    const Route route = *found;
    routes_[std::size_t(handle)] = Route{};
    Shared& s = *shared_;
    {
        const std::lock_guard lock(s.mutex);
        const int inner = route.inner;
        route.lane->queue.push_back(
            Job{[inner](Files& files) { CloseQuietly(files, inner); }, inner, route.owner, nullptr, false, true});
        route.lane->queued.store(int(route.lane->queue.size()), std::memory_order_release);
        ++route.lane->diskJobs;
    }
    route.lane->work.notify_one();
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
    const std::lock_guard lock(shared_->mutex);
    return !shared_->Idle();
}

bool WriterThreadFiles::WritesPending(const QString& path) const
{
    const std::lock_guard lock(shared_->mutex);
    const auto found = shared_->lanes.find(FolderKey(path));
    return found != shared_->lanes.end() && found->second->diskJobs > 0;
}

bool WriterThreadFiles::WaitForWrites(std::chrono::milliseconds bound)
{
    std::unique_lock lock(shared_->mutex);
    return shared_->finished.wait_for(lock, bound, [&] { return shared_->Idle(); });
}

FileResult<bool> WriterThreadFiles::ReadEntryHead(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                                  QByteArray& bytes) const
{
    return inner_.ReadEntryHead(folder, entry, maxBytes, bytes);
}

} // namespace portena
