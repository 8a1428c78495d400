// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/fake_platform.h"

#include "platform/disk_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace portena::testing {

QString FakeClock::TimeText() const
{
    // Whole seconds are folded into one day. Now = 37533.7 gives 37533, which is "10:25:33", and
    // 86405 gives "00:00:05".
    const int whole = int(std::floor(Now)) % (24 * 3600);
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600, 2, 10, QLatin1Char('0'))
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// No real waiting: the clock jumps by the requested time, so 1500 ms adds 1.5 s. The count lets a
// test check how often the code slept.
void FakeClock::Sleep(int milliseconds)
{
    ++SleepCalls;
    Now += milliseconds / 1000.0;
}

void FakeRandom::Seed(quint32 seed)
{
    // Seeding only reseeds the engine. Values already in Script are still handed out first.
    LastSeed = seed;
    ++SeedCalls;
    engine_.seed(seed);
}

double FakeRandom::Next()
{
    ++Draws;
    if (!Script.empty()) {
        const double value = Script.front();
        Script.pop_front();
        return value;
    }
    // The result of generate_canonical is in [0, 1]. Scaling by 1 - 1e-12 keeps every drawn value
    // strictly below 1.
    return std::generate_canonical<double, 53>(engine_) * (1.0 - 1e-12);
}

// The text goes into Messages with an empty context, as a MessageOk would. The wait polls pending
// every millisecond of real time. It returns true as soon as pending is false, even with a zero
// bound, and false once the bound passes with pending still true.
bool FakeDialogs::WaitWhile(const QString& text, std::chrono::seconds bound, const std::function<bool()>& pending)
{
    Messages << text;
    Contexts << MessageContext{};
    const auto end = std::chrono::steady_clock::now() + bound;
    while (pending()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Each question is recorded before answering. An empty queue answers No.
bool FakeDialogs::AskYesNo(const QString& text)
{
    Questions << text;
    if (Answers.empty())
        return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
}

namespace {
const QString InjectedFailure = QStringLiteral("injected failure");
const QString InjectedDetail = QStringLiteral("フォルダ: test\n理由: injected failure");

// Every injected failure carries the same message and detail, so a test can recognise it in what
// the program shows or writes.
std::unexpected<FileError> Injected()
{
    return std::unexpected(FileError(InjectedFailure, InjectedDetail, InjectedFailure));
}
} // namespace

// dir is declared before disk, so the temporary folder exists before the DiskFiles is built and is
// removed after it. Only "program" is created here.
struct FailingFiles::OwnDisk {
    QTemporaryDir dir;
    DiskFiles disk{dir.filePath(QStringLiteral("program")), dir.filePath(QStringLiteral("drives")),
                   dir.filePath(QStringLiteral("configuration")), {}};
    OwnDisk() { QDir(dir.path()).mkpath(QStringLiteral("program")); }
};

FailingFiles::FailingFiles(Files& inner) : inner_(inner) {}

// own_ is declared before inner_, so it is built first and inner_ can bind to its disk.
FailingFiles::FailingFiles() : own_(std::make_unique<OwnDisk>()), inner_(own_->disk) {}

FailingFiles::~FailingFiles() = default;

// Rules are tried in the order added, and the first one that matches decides.
void FailingFiles::FailOn(Op op, int handle, int times)
{
    const QMutexLocker locked(&rulesMutex_);
    rules_.append({op, handle, times});
}

// A handle counts as open when its last Open or OpenEntry succeeded and no Close has followed.
QList<int> FailingFiles::OpenHandles() const
{
    const QMutexLocker locked(&rulesMutex_);
    QList<int> handles;
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (it.value())
            handles << it.key();
    return handles;
}

void FailingFiles::Stall(Op op)
{
    const QMutexLocker locked(&rulesMutex_);
    stalled_.append(op);
}

void FailingFiles::StallPaths(Op op, const QString& pathPart)
{
    const QMutexLocker locked(&rulesMutex_);
    stalledPaths_.append({op, pathPart});
}

// This is called only from Fails, with rulesMutex_ held. A handle with no recorded path yields an
// empty path for the path-stall test.
bool FailingFiles::Stalled(Op op, int handle) const
{
    if (stalled_.contains(op))
        return true;
    const QString path = paths_.value(handle);
    return std::any_of(stalledPaths_.cbegin(), stalledPaths_.cend(), [&](const std::pair<Op, QString>& stall) {
        return stall.first == op && path.contains(stall.second);
    });
}

void FailingFiles::ReleasePaths(const QString& pathPart)
{
    const QMutexLocker locked(&rulesMutex_);
    // Every path stall with exactly this part is removed, whatever its operation. The wake lets
    // each waiter recheck, and waiters still stalled go back to waiting.
    stalledPaths_.removeIf([&](const std::pair<Op, QString>& stall) { return stall.second == pathPart; });
    released_.wakeAll();
}

void FailingFiles::Release()
{
    const QMutexLocker locked(&rulesMutex_);
    stalled_.clear();
    stalledPaths_.clear();
    released_.wakeAll();
}

bool FailingFiles::Fails(Op op, int handle) const
{
    QMutexLocker locked(&rulesMutex_);
    // The wait releases rulesMutex_ while blocked. The loop rechecks after each wake, because a
    // wake may come from releasing some other stall.
    while (Stalled(op, handle))
        released_.wait(&rulesMutex_);
    for (Rule& rule : rules_) {
        // A rule with handle 0 matches any handle. A call with handle 0, as the folder operations
        // make, matches only such rules. A rule whose count has reached 0 is spent.
        if (rule.op != op || (rule.handle != 0 && rule.handle != handle) || rule.times == 0)
            continue;
        // A negative count is never decremented, so that rule fails every call. For example,
        // FailOn(ReadLine, 3, 2) fails the next two reads on handle 3 and then stops.
        if (rule.times > 0)
            --rule.times;
        ++failures_;
        return true;
    }
    return false;
}

FileResult<> FailingFiles::Open(int handle, const QString& path, OpenMode mode)
{
    {
        const QMutexLocker locked(&rulesMutex_);
        // The path is recorded before Fails, so a path stall can also hold this Open itself. The
        // lock is dropped first because Fails locks the same non-recursive mutex.
        paths_[handle] = path;
    }
    if (Fails(Op::Open, handle))
        return Injected();
    FileResult<> opened = inner_.Open(handle, path, mode);
    const QMutexLocker locked(&rulesMutex_);
    // An injected failure returns before this point, so open_ is left as it was.
    open_[handle] = opened.has_value();
    return opened;
}

FileResult<> FailingFiles::OpenEntry(int handle, const Folder& folder, const FolderEntry& entry)
{
    // No path is recorded here. A path stall on this handle uses whatever path an earlier Open
    // left for it.
    if (Fails(Op::Open, handle))
        return Injected();
    FileResult<> opened = inner_.OpenEntry(handle, folder, entry);
    const QMutexLocker locked(&rulesMutex_);
    open_[handle] = opened.has_value();
    return opened;
}

FileResult<QString> FailingFiles::ReadLine(int handle)
{
    if (Fails(Op::ReadLine, handle))
        return Injected();
    return inner_.ReadLine(handle);
}

FileResult<LinePart> FailingFiles::ReadLinePart(int handle, qsizetype maxBytes)
{
    if (Fails(Op::ReadLine, handle))
        return Injected();
    return inner_.ReadLinePart(handle, maxBytes);
}

FileResult<> FailingFiles::WriteLine(int handle, const QString& text)
{
    if (Fails(Op::WriteLine, handle))
        return Injected();
    return inner_.WriteLine(handle, text);
}

FileResult<> FailingFiles::Close(int handle)
{
    // The handle is closed underneath even when the close reports a failure,
    // as a real close(2) does.
    const bool fail = Fails(Op::Close, handle);
    // The inner layer is closed even when failure is injected, and the handle is marked closed
    // either way.
    FileResult<> closed = inner_.Close(handle);
    const QMutexLocker locked(&rulesMutex_);
    open_[handle] = false;
    if (fail)
        return Injected();
    return closed;
}

FileResult<Folder> FailingFiles::MapFolder(const QString& written, PathBase base) const
{
    // Folder operations pass handle 0, so only rules given handle 0 can fail them.
    if (Fails(Op::MapFolder, 0))
        return Injected();
    return inner_.MapFolder(written, base);
}

FileResult<QList<FolderEntry>> FailingFiles::ListEntries(const Folder& folder, const QString& pattern) const
{
    if (Fails(Op::ListEntries, 0))
        return Injected();
    return inner_.ListEntries(folder, pattern);
}

namespace {

// A held folder whose operations fail where its files' rules say.
class FailingHeldFolder final : public HeldFolder {
public:
    // fails_ is handed in by HoldFolder and consults the owning FailingFiles' rules, stalls and
    // failure count.
    FailingHeldFolder(std::unique_ptr<HeldFolder> inner, std::function<bool(FailingFiles::Op)> fails)
        : inner_(std::move(inner)), fails_(std::move(fails))
    {
    }

    FileResult<> ListEntriesInBatches(const QString& pattern, qsizetype batchSize,
                                      const TakeEntries& take) const override
    {
        if (fails_(FailingFiles::Op::ListEntries))
            return Injected();
        return inner_->ListEntriesInBatches(pattern, batchSize, take);
    }

    FileResult<EntryFacts> ReadEntry(const FolderEntry& entry, qint64 maxBytes, QByteArray& bytes) const override
    {
        if (fails_(FailingFiles::Op::ReadEntry))
            return Injected();
        return inner_->ReadEntry(entry, maxBytes, bytes);
    }

private:
    std::unique_ptr<HeldFolder> inner_;
    std::function<bool(FailingFiles::Op)> fails_;
};

} // namespace

FileResult<std::unique_ptr<HeldFolder>> FailingFiles::HoldFolder(const Folder& folder) const
{
    if (Fails(Op::ListEntries, 0))
        return Injected();
    FileResult<std::unique_ptr<HeldFolder>> held = inner_.HoldFolder(folder);
    if (!held)
        return held;
    // The lambda captures this, so the held folder must not outlive this FailingFiles.
    return std::make_unique<FailingHeldFolder>(std::move(*held), [this](Op op) { return Fails(op, 0); });
}

FileResult<EntryFacts> FailingFiles::ReadEntry(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                               QByteArray& bytes) const
{
    if (Fails(Op::ReadEntry, 0))
        return Injected();
    return inner_.ReadEntry(folder, entry, maxBytes, bytes);
}

FileResult<bool> FailingFiles::ReadEntryHead(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                             QByteArray& bytes) const
{
    // ReadEntryHead shares the ReadEntry rules and stalls.
    if (Fails(Op::ReadEntry, 0))
        return Injected();
    return inner_.ReadEntryHead(folder, entry, maxBytes, bytes);
}

const QString& FakeControls::Known(const QString& name) const
{
    if (!IsSeatControlName(name)) {
        Unknown << name;
        // qFail marks the running test failed but does not leave this function, so the name is
        // still returned and the map is used as asked.
        QTest::qFail(qPrintable(QStringLiteral("no control named %1").arg(name)), __FILE__, __LINE__);
    }
    return name;
}

} // namespace portena::testing
