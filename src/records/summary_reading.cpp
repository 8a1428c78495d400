// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/summary_reading.h"

#include "platform/cp932.h"
#include "platform/drive_paths.h"
#include "platform/system_calls.h"
#include "records/record_format.h"
#include "records/summary_builder.h"

#include <QList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

namespace portena {

namespace {

const QString RecordPattern = QLatin1Char('*') + RecordFileExtension;
const QString StoppedMessage = QStringLiteral("stopped");
const QString TooBigReason = QStringLiteral("記録が多すぎて、まとめきれません（%1 MB まで）。");
constexpr qint64 BytesPerMegabyte = 1024 * 1024;
// Entries listed and handed to a reading thread at a time.
constexpr qsizetype BatchSize = 64;
// Batches listed ahead of the reading threads, per thread, when no progress
// needs the total.
constexpr std::size_t BatchesAhead = 2;
constexpr std::size_t WholeFolderAhead = std::numeric_limits<std::size_t>::max();
// A thread's part of the counts may pass the budget by this fraction of it.
constexpr qint64 PartSlack = 8;
// How often the calling thread tells the progress while it waits.
constexpr std::chrono::milliseconds ProgressStep(20);

// Files read and waiting to be summed up, at most, beside those being read:
// a few per reading thread, so that none waits for the summing.
constexpr std::size_t ReadAheadPerReader = 2;

int ThreadCount(const ReadOptions& options)
{
    if (options.threads > 0)
        return options.threads;
    return std::clamp(UsableProcessors(), 1, MaxReadingThreads);
}

// Threads that only read, beside those that sum up: none unless more files
// are to be read at once than there are threads.
int ReaderCount(const ReadOptions& options, const Folder& folder, int threads)
{
    const int inFlight = options.readsInFlight > 0 ? options.readsInFlight
                         : OnNetworkFileSystem(folder.path) ? NetworkReadsInFlight
                                                             : threads;
    return inFlight > threads ? inFlight : 0;
}

qint64 BudgetOf(const ReadOptions& options)
{
    if (options.budgetBytes > 0)
        return options.budgetBytes;
    return options.keep == Keep::Days ? DaysBudgetBytes : LevelsBudgetBytes;
}

FileError TooBig(const Folder& folder, qint64 budget)
{
    return FolderFailure("too big to summarise", folder.written, folder.path, TooBigReason.arg(budget / BytesPerMegabyte));
}

// A file's bytes as read, into builder.
void AddRead(SummaryBuilder& builder, const QString& file, const RecordFileName& name, int modifiedYear,
             QByteArrayView bytes)
{
    const QDate date(modifiedYear, name.month, name.day);
    if (!date.isValid()) {
        builder.CountUnreadFile(file, NoSuchDate);
        return;
    }
    if (!builder.AddFile(bytes, date, file, name.MinuteOfDay()))
        builder.CountUnreadFile(file, NotCp932);
}

// Tells the progress on the calling thread, and remembers a stop.
class Teller {
public:
    explicit Teller(const ReadProgress& progress) : progress_(progress) {}

    bool Tell(int done, int total)
    {
        told_ = Clock::now();
        if (!stopped_ && progress_)
            stopped_ = !progress_(done, std::max(done, total));
        return !stopped_;
    }

    // Only when a step has passed since the last time.
    bool NowAndThen(int done, int total)
    {
        return Clock::now() - told_ < ProgressStep ? !stopped_ : Tell(done, total);
    }

    bool Stopped() const { return stopped_; }

private:
    using Clock = std::chrono::steady_clock;
    const ReadProgress& progress_;
    Clock::time_point told_ = Clock::now();
    bool stopped_ = false;
};

// A file read by a reader, on its way to be summed up.
struct ReadFile {
    FolderEntry entry;
    FileResult<EntryFacts> facts;
    QByteArray bytes;
};

// The batches between the listing on the calling thread and the reading
// threads, each of which sums up its files in a builder of its own. With
// readers, these read the files, many at once, and the reading threads
// take the bytes from them. With listAhead, the listing never waits for
// the reading: its count is the progress's total, soon whole.
class Reading {
public:
    Reading(const HeldFolder& folder, const ReadOptions& options, int threads, int readers, bool listAhead,
            std::function<bool()> tell)
        : folder_(folder),
          budget_(BudgetOf(options)),
          ahead_(listAhead ? WholeFolderAhead : BatchesAhead * std::size_t(std::max(threads, readers))),
          readAhead_(ReadAheadPerReader * std::size_t(readers)),
          tell_(std::move(tell)),
          withReaders_(readers > 0),
          busy_(threads + readers),
          readers_(readers)
    {
        builders_.reserve(std::size_t(threads));
        for (int i = 0; i < threads; ++i)
            builders_.emplace_back(options.keep, options.days, options.onlyPupil, options.onlyLevel);
    }

    // On the calling thread: waits for room for the batch. False once the
    // reading stops.
    bool Hand(QList<FolderEntry>& batch)
    {
        std::unique_lock lock(mutex_);
        while (batches_.size() >= ahead_ && !stop_)
            WaitAndTell(lock);
        if (stop_)
            return false;
        batches_.push_back(std::move(batch));
        changed_.notify_all();
        lock.unlock();
        // A listing that never waits is told as it goes, and may be stopped.
        if (!tell_()) {
            Stop();
            return false;
        }
        return true;
    }

    // On the calling thread, after the listing: waits for the reading
    // threads to finish.
    void Drain()
    {
        std::unique_lock lock(mutex_);
        listed_ = true;
        changed_.notify_all();
        while (busy_ > 0)
            WaitAndTell(lock);
    }

    void Stop()
    {
        const std::lock_guard lock(mutex_);
        StopLocked();
    }

    void Work(std::size_t index)
    {
        SummaryBuilder& builder = builders_[index];
        if (withReaders_) {
            while (std::optional<ReadFile> file = NextRead()) {
                SumUp(file->entry, file->facts, file->bytes, builder);
                Counted(builder);
            }
        } else {
            QByteArray bytes;
            while (std::optional<QList<FolderEntry>> batch = Next()) {
                for (const FolderEntry& entry : *batch) {
                    if (stop_.load(std::memory_order_relaxed))
                        break;
                    if (ParseRecordFileName(entry.name)) {
                        const FileResult<EntryFacts> facts = folder_.ReadEntry(entry, MaxRecordFileBytes, bytes);
                        SumUp(entry, facts, bytes, builder);
                    } else {
                        SumUp(entry, {}, {}, builder);
                    }
                    Counted(builder);
                }
            }
        }
        const std::lock_guard lock(mutex_);
        --busy_;
        changed_.notify_all();
    }

    // On a reader's thread: reads the files of the batches and hands them
    // over, as many files held as there is room for.
    void Read()
    {
        while (std::optional<QList<FolderEntry>> batch = Next()) {
            for (FolderEntry& entry : *batch) {
                if (stop_.load(std::memory_order_relaxed))
                    break;
                ReadFile file{std::move(entry), EntryFacts{}, {}};
                // A name that is no record's is left out unread.
                if (ParseRecordFileName(file.entry.name))
                    file.facts = folder_.ReadEntry(file.entry, MaxRecordFileBytes, file.bytes);
                if (!HandRead(std::move(file)))
                    break;
            }
        }
        const std::lock_guard lock(mutex_);
        --busy_;
        --readers_;
        changed_.notify_all();
    }

    int Done() const { return done_.load(std::memory_order_relaxed); }
    bool TooBigFolder() const { return tooBig_; }
    qint64 Budget() const { return budget_; }
    std::vector<SummaryBuilder>& Builders() { return builders_; }

private:
    void StopLocked()
    {
        stop_ = true;
        changed_.notify_all();
    }

    // Tells the progress now and then while it waits; a stop it is told
    // stops the reading.
    void WaitAndTell(std::unique_lock<std::mutex>& lock)
    {
        changed_.wait_for(lock, ProgressStep);
        lock.unlock();
        const bool going = tell_();
        lock.lock();
        if (!going)
            StopLocked();
    }

    void Counted(SummaryBuilder& builder)
    {
        done_.fetch_add(1, std::memory_order_relaxed);
        if (!WithinBudget(builder)) {
            tooBig_ = true;
            Stop();
        }
    }

    bool HandRead(ReadFile file)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || read_.size() < readAhead_; });
        if (stop_)
            return false;
        read_.push_back(std::move(file));
        changed_.notify_all();
        return true;
    }

    // A file read, until the readers are done and every file handed over
    // is taken.
    std::optional<ReadFile> NextRead()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || readers_ == 0 || !read_.empty(); });
        if (stop_ || read_.empty())
            return std::nullopt;
        ReadFile file = std::move(read_.front());
        read_.pop_front();
        changed_.notify_all();
        return file;
    }

    std::optional<QList<FolderEntry>> Next()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || listed_ || !batches_.empty(); });
        if (stop_ || batches_.empty())
            return std::nullopt;
        QList<FolderEntry> batch = std::move(batches_.front());
        batches_.pop_front();
        changed_.notify_all();
        return batch;
    }

    // A file that is no record's by its name was not read.
    static void SumUp(const FolderEntry& entry, const FileResult<EntryFacts>& read, const QByteArray& bytes,
                      SummaryBuilder& builder)
    {
        const std::optional<RecordFileName> name = ParseRecordFileName(entry.name);
        if (!name) {
            builder.CountUnreadFile(entry.name, NotARecordFileName);
            return;
        }
        if (!read) {
            const FileError& error = read.error();
            builder.CountUnreadFile(entry.name, error.reason.isEmpty() ? error.message : error.reason);
            return;
        }
        AddRead(builder, entry.name, *name, read->modifiedYear, bytes);
    }

    // Packed anew when it has grown to twice the budget. Beyond the budget
    // even then (and a little more, as packing a part of the files may take
    // a few bytes more than packing them all), the whole folder is, whatever
    // was read first; the merged counts are held to the budget itself.
    bool WithinBudget(SummaryBuilder& builder) const
    {
        if (builder.Footprint() <= 2 * budget_)
            return true;
        builder.Compact();
        return builder.Footprint() <= budget_ + budget_ / PartSlack;
    }

    const HeldFolder& folder_;
    const qint64 budget_;
    const std::size_t ahead_;
    const std::size_t readAhead_;
    const std::function<bool()> tell_;
    const bool withReaders_;
    std::vector<SummaryBuilder> builders_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QList<FolderEntry>> batches_;
    std::deque<ReadFile> read_;
    bool listed_ = false;
    int busy_;
    int readers_;   // still reading
    // Set under the mutex, read by the reading threads between files.
    std::atomic<bool> stop_{false};
    std::atomic<bool> tooBig_{false};
    std::atomic<int> done_{0};
};

} // namespace

FileResult<ClassSummary> ReadClassSummary(const Files& files, const Folder& folder, const ReadOptions& options,
                                          const ReadProgress& progress)
{
    const FileResult<std::unique_ptr<HeldFolder>> held = files.HoldFolder(folder);
    if (!held)
        return std::unexpected(held.error());
    const HeldFolder& entries = **held;
    Teller teller(progress);
    // The folder is listed once. For a progress the listing runs ahead of
    // the reading, so that its count, the total, is soon that of the whole
    // folder: until the listing ends the total grows with it.
    std::atomic<int> listedCount{0};
    std::atomic<bool> listing{true};
    const int threads = ThreadCount(options);
    const int readers = ReaderCount(options, folder, threads);
    std::function<int()> total;
    Reading reading(entries, options, threads, readers, bool(progress),
                    [&] { return teller.NowAndThen(reading.Done(), total()); });
    // Never all done while the listing goes on.
    total = [&] { return listing.load() ? std::max(listedCount.load(), reading.Done() + 1) : listedCount.load(); };
    std::vector<std::jthread> workers;
    workers.reserve(std::size_t(threads + readers));
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&reading, i] { reading.Work(std::size_t(i)); });
    for (int i = 0; i < readers; ++i)
        workers.emplace_back([&reading] { reading.Read(); });
    const FileResult<> listed = entries.ListEntriesInBatches(RecordPattern, BatchSize, [&](QList<FolderEntry>& batch) {
        listedCount += int(batch.size());
        return reading.Hand(batch);
    });
    listing = false;
    if (!listed)
        reading.Stop();
    reading.Drain();
    workers.clear();

    if (!listed)
        return std::unexpected(listed.error());
    if (reading.TooBigFolder())
        return std::unexpected(TooBig(folder, reading.Budget()));
    // The last word, when every file is read.
    if (teller.Stopped() || !teller.Tell(reading.Done(), total()))
        return std::unexpected(FileError(StoppedMessage));

    // The threads' allocations are free now in part; merging the counts
    // would otherwise take new pages beside them.
    ReleaseFreeMemory();
    std::vector<SummaryBuilder>& builders = reading.Builders();
    SummaryBuilder& merged = builders.front();
    for (std::size_t i = 1; i < builders.size(); ++i)
        merged.Absorb(std::move(builders[i]));
    merged.Compact();
    if (merged.Footprint() > reading.Budget())
        return std::unexpected(TooBig(folder, reading.Budget()));
    ClassSummary summary = std::move(merged).Finish();
    ReleaseFreeMemory();
    return summary;
}

ClassSummary SummaryOfFiles(const QList<RecordFileBytes>& files, const ReadOptions& options)
{
    std::vector<SummaryBuilder> builders;
    const int parts = std::max(options.threads, 1);
    for (int i = 0; i < parts; ++i)
        builders.emplace_back(options.keep, options.days);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const RecordFileBytes& file = files.at(i);
        SummaryBuilder& builder = builders[std::size_t(i % parts)];
        if (const std::optional<RecordFileName> name = ParseRecordFileName(file.name))
            AddRead(builder, file.name, *name, file.modifiedYear, file.bytes);
        else
            builder.CountUnreadFile(file.name, NotARecordFileName);
    }
    SummaryBuilder& merged = builders.front();
    for (std::size_t i = 1; i < builders.size(); ++i)
        merged.Absorb(std::move(builders[i]));
    merged.Compact();
    return std::move(merged).Finish();
}

} // namespace portena
