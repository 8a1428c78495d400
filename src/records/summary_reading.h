// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reads the record files of a folder into a ClassSummary: a few threads
// each read a file whole, sum it up and drop it. Only reads; a file or line
// it cannot use is counted and left out, never fatal.

#include "platform/platform.h"
#include "records/class_figures.h"
#include "records/class_summary.h"

#include <QString>
#include <functional>
#include <optional>

namespace portena {

// Larger than any pupil's record: such a file is counted as unreadable.
inline constexpr qint64 MaxRecordFileBytes = 4 * 1024 * 1024;

// Told now and then on the calling thread, and once at the end; returning
// false stops the reading.
using ReadProgress = std::function<bool(int filesDone, int filesTotal)>;

// Threads that sum up at once, whatever the processor has.
inline constexpr int MaxReadingThreads = 4;
// Files read at once from a network or FUSE file system, so that the round
// trips of their opens overlap; each holds at most MaxRecordFileBytes.
inline constexpr int NetworkReadsInFlight = 32;

// What the counts may take before a folder is too big to summarise, which
// also bounds the memory of the reading: each reading thread may hold twice
// as much before it packs its counts. A school year of a thousand pupils
// takes about an eighth of the first and, with its counts by divisor, half
// of the second.
inline constexpr qint64 LevelsBudgetBytes = 8 * 1024 * 1024;
inline constexpr qint64 DaysBudgetBytes = 128 * 1024 * 1024;

struct ReadOptions {
    Keep keep = Keep::Levels;
    int threads = 0;          // none: one per processor the process may use, up to MaxReadingThreads
    // Files read at once; none: NetworkReadsInFlight on a network file
    // system, else one per thread. Beyond the threads, threads of their own
    // read the files and hand the bytes over.
    int readsInFlight = 0;
    qint64 budgetBytes = 0;   // none: the budget of keep
    // Only the sets of these days count (SummaryBuilder): the figures of
    // the range, as a summary that kept days draws them, in less memory.
    DateRange days{};
    // Only the sets of the pupil of this name count; the others are only
    // named: a pupil's practice sheet needs no one else's cells.
    std::optional<QString> onlyPupil{};
    // Only the sets of this level count, the others only name their
    // pupils: a class's practice sheet of a level needs no other level.
    // With either, the class's problems (ClassSummary::problems) are left
    // out.
    std::optional<int> onlyLevel{};
};

// The record files ("*.rec", any case) of a folder, through the folder
// operations of files. An error when the folder cannot be listed, holds
// more than the budget, or the reading was stopped. The summary is the same
// whatever the order in which the files are read. Safe to run on any
// thread.
FileResult<ClassSummary> ReadClassSummary(const Files& files, const Folder& folder, const ReadOptions& options = {},
                                          const ReadProgress& progress = {});

// A record file as a listing and a read give it.
struct RecordFileBytes {
    QString name;
    int modifiedYear = 0;
    QByteArray bytes;
};

// The summary of files already read, each taken as ReadClassSummary takes
// a file it has read, dealt to options.threads parts in turn (one when
// none) that are merged at the end, on the calling thread.
ClassSummary SummaryOfFiles(const QList<RecordFileBytes>& files, const ReadOptions& options = {});

} // namespace portena
