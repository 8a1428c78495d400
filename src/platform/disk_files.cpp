// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/disk_files.h"

#include "platform/cp932.h"
#include "platform/drive_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <expected>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace portena {

namespace {

constexpr mode_t NewFileMode = 0666;   // narrowed by the umask
constexpr qsizetype ReadChunk = 64 * 1024;
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char LineEnd[] = "\r\n";
// RECDRV.DAT holds two short lines; no more of a settings file is read.
constexpr qsizetype SettingsLimit = 64 * 1024;
constexpr int TmYearBase = 1900;

const QString NameTooLong = QStringLiteral("名前が長すぎます（%1）");
const QString LinkInTheWay = QStringLiteral("ファイルの場所にリンクがあります。リンクの先には書きません（%1）");
const QString HardLinkInTheWay =
    QStringLiteral("ファイルにほかの名前（ハードリンク）がついています。ほかの名前のファイルまで書きかえることになるので、書きません。");
const QString LockedByAnother =
    QStringLiteral("ほかのプログラムがファイルをロックしています。しばらくしてから、もう一度ためしてください。");
const QString NotAFile = QStringLiteral("ファイルの場所に、フォルダなどふつうのファイルでないものがあります。");
const QString TooLarge = QStringLiteral("ファイルが大きすぎます（%1 バイトまで）。");
const QString NoFolderGiven = QStringLiteral("フォルダが指定されていません。");

std::unexpected<FileError> Failure(const char* what, const QString& path, const QString& reason = {})
{
    const QString message = reason.isEmpty() ? QStringLiteral("%1 %2").arg(QLatin1String(what), path)
                                             : QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, reason);
    return std::unexpected(FileError(message));
}

// The system's words for an error, with ours where its own would puzzle a
// teacher.
QString Reason(int error)
{
    const QString system = SystemReason(error);
    switch (error) {
    case ENAMETOOLONG:
        return NameTooLong.arg(system);
    case ELOOP:
        return LinkInTheWay.arg(system);
    default:
        return system;
    }
}

QString CleanAbsolute(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

int OpenFlags(OpenMode mode)
{
    // Non-blocking only so that a FIFO in the folder cannot hang the open;
    // it is refused right after as not a regular file.
    constexpr int Common = O_CLOEXEC | O_NONBLOCK;
    // Every line is appended, also to a file just emptied, so two programs
    // writing one file never write over each other. A link where a record
    // belongs is refused: lines must not land wherever it points. The
    // folders above may be links. A file to be emptied is emptied only once
    // it is known to be the pupil's own, never by O_TRUNC.
    // Readable too, to look at the file's last bytes before a line goes
    // down (see TornTailEnd).
    constexpr int Writing = Common | O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW;
    return mode == OpenMode::Input ? Common | O_RDONLY : Writing;
}

UniqueFd OpenNative(const QByteArray& native, int flags)
{
    return UniqueFd(RetryOnInterrupt([&] { return ::open(native.constData(), flags, NewFileMode); }));
}

UniqueFd OpenNativeAt(int folder, const char* name, int flags)
{
    return UniqueFd(RetryOnInterrupt([&] { return ::openat(folder, name, flags, NewFileMode); }));
}

// CP932 lead bytes, in two ranges: each starts a character of two bytes. A
// part of a line must not end between the two.
constexpr unsigned char LowLeadBytesFirst = 0x81;
constexpr unsigned char LowLeadBytesLast = 0x9F;
constexpr unsigned char HighLeadBytesFirst = 0xE0;
constexpr unsigned char HighLeadBytesLast = 0xFC;
constexpr qsizetype MaxCharacterBytes = 2;

bool IsLeadByte(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    return (value >= LowLeadBytesFirst && value <= LowLeadBytesLast)
        || (value >= HighLeadBytesFirst && value <= HighLeadBytesLast);
}

// The length of the longest run of whole characters at the start of bytes.
qsizetype WholeCharacters(const QByteArray& bytes)
{
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype next = end + (IsLeadByte(bytes.at(end)) ? MaxCharacterBytes : 1);
        if (next > bytes.size())
            break;
        end = next;
    }
    return end;
}

bool IsLineEnd(char byte)
{
    return byte == CarriageReturn || byte == LineFeed;
}

// How often a lock kept by another program is asked for again: seldom
// enough to leave the processor idle, often enough to miss little of the
// moment it is let go.
constexpr auto LockPollInterval = std::chrono::milliseconds(5);

// A write lock on the whole file while a line goes down and, if it fails,
// is taken back, so that no other writer appends in between. fcntl locks,
// unlike flock ones, are honoured by network file systems. A lock that
// another program keeps is asked for again until the allowance is spent; a
// file system that keeps no locks is written without one.
class FileLock {
public:
    enum class Outcome { Held, NotKept, KeptByAnother };
    using Duration = std::chrono::steady_clock::duration;

    // What the lock waits for comes off allowance.
    FileLock(int fd, Duration& allowance) : fd_(fd), outcome_(Take(allowance)) {}
    ~FileLock()
    {
        if (outcome_ == Outcome::Held)
            Set(F_UNLCK);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool KeptByAnother() const { return outcome_ == Outcome::KeptByAnother; }

private:
    static bool KeptElsewhere() { return errno == EAGAIN || errno == EACCES; }

    Outcome Take(Duration& allowance) const
    {
        if (Set(F_WRLCK))
            return Outcome::Held;
        if (!KeptElsewhere())
            return Outcome::NotKept;
        const auto deadline = std::chrono::steady_clock::now() + allowance;
        Outcome outcome = Outcome::KeptByAnother;
        for (;;) {
            const Duration left = deadline - std::chrono::steady_clock::now();
            if (left <= Duration::zero())
                break;
            std::this_thread::sleep_for(std::min<Duration>(LockPollInterval, left));
            if (Set(F_WRLCK)) {
                outcome = Outcome::Held;
                break;
            }
            if (!KeptElsewhere()) {
                outcome = Outcome::NotKept;
                break;
            }
        }
        allowance = std::max(Duration::zero(), deadline - std::chrono::steady_clock::now());
        return outcome;
    }

    // Never waits: F_SETLKW would wait for as long as the other program
    // pleases, with every seat frozen meanwhile.
    bool Set(short type) const
    {
        struct flock whole {};   // start 0, length 0: all of it, however long
        whole.l_type = type;
        whole.l_whence = SEEK_SET;
        return RetryOnInterrupt([&] { return ::fcntl(fd_, F_SETLK, &whole); }) == 0;
    }

    int fd_;
    Outcome outcome_;
};

// Cuts a failed line's bytes off the end again, but only when the file ends
// in exactly them: had another writer appended or cut meanwhile, the size
// seen before would be stale, and cutting to it would delete that writer's
// line or stretch the file with NUL bytes.
void TakeBack(int fd, off_t before, std::size_t written)
{
    struct stat now {};
    if (written == 0 || ::fstat(fd, &now) < 0 || now.st_size != before + off_t(written))
        return;
    RetryOnInterrupt([&] { return ::ftruncate(fd, before); });
}

// What must go before a line so that it starts a line of its own: nothing
// when the file is empty or ends with CR LF; else its tail was torn (a
// writer killed mid-line, a share that took half a line), and the tail is
// ended here. The torn bytes are kept rather than cut off: cutting could
// take the line another program is appending this very moment, or the last
// evidence of what happened, while an ended fragment is one unreadable line
// that every reader already skips. A tail that ends with CR alone, torn
// between the two bytes, gets only the LF. A file that cannot be read back
// (opened by a writer without read rights) is taken as ended.
QByteArray TornTailEnd(int fd, off_t size)
{
    constexpr qsizetype EndLength = sizeof(LineEnd) - 1;
    if (size == 0)
        return {};
    char tail[EndLength] = {};
    const off_t from = std::max<off_t>(0, size - EndLength);
    const ssize_t got = RetryOnInterrupt([&] { return ::pread(fd, tail, std::size_t(size - from), from); });
    if (got <= 0)
        return {};
    const QByteArray last(tail, qsizetype(got));
    if (last.endsWith(LineEnd))
        return {};
    if (last.endsWith(CarriageReturn))
        return QByteArray(1, LineFeed);
    return QByteArray(LineEnd);
}

// Reads the open file to its end into bytes, which grows as needed but
// never past one byte more than limit, which tells a file that is too
// large. A file that gives exactly the bytes expected in one short read is
// at its end: the read that would say so is spared. Returns 0 or errno.
int ReadAll(int fd, qint64 expected, qint64 limit, QByteArray& bytes)
{
    bytes.resize(qsizetype(std::min(expected, limit) + 1));
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > limit)
                break;
            bytes.resize(qsizetype(std::min<qint64>(2 * qint64(got), limit + 1)));
        }
        const ssize_t n = RetryOnInterrupt(
            [&] { return ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got)); });
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        got += n;
        if (got == expected && got < bytes.size())
            break;
    }
    bytes.truncate(got);
    return 0;
}

// A name that could lead out of the folder names no file of it.
bool IsEntryName(const QByteArray& bytes)
{
    return !bytes.isEmpty() && !bytes.contains('\0') && !bytes.contains('/');
}

struct OpenedFile {
    UniqueFd fd;
    struct stat info {};
};

// A file of a listed folder opened for reading by the bytes of its name,
// relative to the folder's descriptor when it is held open, and known to
// be a regular file; otherwise the reason.
std::expected<OpenedFile, QString> OpenRegularEntry(int folderDescriptor, const Folder& folder,
                                                    const FolderEntry& entry)
{
    if (!IsEntryName(entry.bytes))
        return std::unexpected(Reason(ENOENT));
    OpenedFile opened;
    opened.fd = folderDescriptor >= 0
                    ? OpenNativeAt(folderDescriptor, entry.bytes.constData(), OpenFlags(OpenMode::Input))
                    : OpenNative(QFile::encodeName(folder.path) + '/' + entry.bytes, OpenFlags(OpenMode::Input));
    if (!opened.fd.valid() || ::fstat(opened.fd.get(), &opened.info) < 0)
        return std::unexpected(Reason(errno));
    if (!S_ISREG(opened.info.st_mode))
        return std::unexpected(NotAFile);
    return opened;
}

constexpr int NoFolderDescriptor = -1;

enum class Settings { Missing, Unreadable, Read };

Settings ReadSettingsHead(const QByteArray& native, QByteArray& head)
{
    const UniqueFd fd = OpenNative(native, OpenFlags(OpenMode::Input));
    if (!fd.valid())
        return errno == ENOENT ? Settings::Missing : Settings::Unreadable;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return Settings::Unreadable;
    if (ReadAll(fd.get(), SettingsLimit, SettingsLimit, head) != 0)
        return Settings::Unreadable;
    head.truncate(SettingsLimit);
    return Settings::Read;
}

// Lines end in CR LF, CR or LF.
QStringList FirstLines(const QString& text, int count)
{
    QStringList lines;
    qsizetype at = 0;
    while (lines.size() < count && at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && text.at(end) != QLatin1Char(CarriageReturn) && text.at(end) != QLatin1Char(LineFeed))
            ++end;
        lines << text.mid(at, end - at);
        at = end;
        if (at < text.size()) {
            const bool crlf = text.at(at) == QLatin1Char(CarriageReturn) && at + 1 < text.size()
                && text.at(at + 1) == QLatin1Char(LineFeed);
            at += crlf ? 2 : 1;
        }
    }
    return lines;
}

// Hands visit the name on disk of each regular file of a folder (links
// followed) until it returns false; 0, or errno when the folder cannot be
// listed whole. The folder is read through a descriptor of its own, so that
// listings on several threads do not share a place in it.
template <class Visit>
int VisitRegularFileNames(int folder, Visit visit)
{
    UniqueFd own = OpenNativeAt(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!own.valid())
        return errno;
    DIR* dir = ::fdopendir(own.get());
    if (dir == nullptr)
        return errno;
    // The listing closes the descriptor.
    (void)own.Release();
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        // The entry's own type saves a stat per file where the file system
        // gives it; a link or an unknown type is looked at through stat.
        if (entry->d_type != DT_REG) {
            struct stat info {};
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
                continue;
            if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) < 0 || !S_ISREG(info.st_mode))
                continue;
        }
        if (!visit(entry->d_name))
            break;
    }
    ::closedir(dir);
    return error;
}

// A wildcard pattern, any case. A star and a plain tail, as in "*.REC", is
// a test of the name's end: a school's folder lists its names by the
// hundred thousand.
class NameMatch {
public:
    explicit NameMatch(const QString& pattern)
    {
        const QStringView tail = QStringView(pattern).sliced(std::min<qsizetype>(1, pattern.size()));
        if (pattern.startsWith(QLatin1Char('*')) && !tail.contains(QLatin1Char('*'))
            && !tail.contains(QLatin1Char('?')) && !tail.contains(QLatin1Char('[')))
            tail_ = tail.toString();
        else
            expression_ = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    }

    bool Matches(const QString& name) const
    {
        return tail_ ? name.endsWith(*tail_, Qt::CaseInsensitive) : expression_.match(name).hasMatch();
    }

private:
    std::optional<QString> tail_;
    QRegularExpression expression_;
};

// A record folder held open by a descriptor.
class DiskHeldFolder final : public HeldFolder {
public:
    DiskHeldFolder(Folder folder, UniqueFd descriptor) : folder_(std::move(folder)), descriptor_(std::move(descriptor)) {}

    FileResult<> ListEntriesInBatches(const QString& pattern, qsizetype batchSize,
                                      const TakeEntries& take) const override
    {
        const NameMatch match(pattern);
        QList<FolderEntry> batch;
        bool taking = true;
        const auto hand = [&] {
            taking = take(batch);
            batch.clear();
            return taking;
        };
        const int error = VisitRegularFileNames(descriptor_.get(), [&](const char* onDisk) {
            QByteArray bytes(onDisk);
            QString name = DecodeFileName(bytes);
            if (!match.Matches(name))
                return true;
            batch.append(FolderEntry{std::move(bytes), std::move(name)});
            return batch.size() < batchSize || hand();
        });
        if (error != 0)
            return std::unexpected(FolderFailure("cannot list", folder_.written, folder_.path, Reason(error)));
        if (taking && !batch.isEmpty())
            hand();
        return {};
    }

    FileResult<EntryFacts> ReadEntry(const FolderEntry& entry, qint64 maxBytes, QByteArray& bytes) const override
    {
        const auto failure = [&](const QString& reason) {
            return std::unexpected(FolderFailure("cannot read", entry.name, folder_.path, reason));
        };
        const std::expected<OpenedFile, QString> opened = OpenRegularEntry(descriptor_.get(), folder_, entry);
        if (!opened)
            return failure(opened.error());
        const UniqueFd& fd = opened->fd;
        const struct stat& info = opened->info;
        if (info.st_size > maxBytes)
            return failure(TooLarge.arg(maxBytes));

        EntryFacts facts;
        std::tm local {};
        const std::time_t modified = info.st_mtime;
        if (::localtime_r(&modified, &local) == nullptr)
            return failure(Reason(EOVERFLOW));
        facts.modifiedYear = local.tm_year + TmYearBase;

        if (const int error = ReadAll(fd.get(), info.st_size, maxBytes, bytes); error != 0)
            return failure(Reason(error));
        // The file grew past the bound while it was read.
        if (bytes.size() > maxBytes)
            return failure(TooLarge.arg(maxBytes));
        return facts;
    }

private:
    Folder folder_;
    UniqueFd descriptor_;
};

} // namespace

// A name that is not UTF-8 was written by an older machine in CP932.
QString DecodeFileName(const QByteArray& name)
{
    return IsUtf8(name) ? QString::fromUtf8(name) : DecodeCp932(name);
}

QStringList SettingLines(const QByteArray& head, int count)
{
    return FirstLines(DecodeUtf8OrCp932(head), count);
}

DiskFiles::DiskFiles(QString programFolder, QString drivesRoot, QString configurationFolder,
                     QStringList systemConfigurationFolders)
    : programFolder_(std::move(programFolder)),
      drivesRoot_(std::move(drivesRoot)),
      configurationFolders_(QStringList{std::move(configurationFolder)} + systemConfigurationFolders)
{
}

void DiskFiles::BeginEvent()
{
    const std::lock_guard lock(eventMutex_);
    if (eventDepth_++ == 0)
        lockAllowance_ = LockWaitBudget;
}

void DiskFiles::EndEvent()
{
    const std::lock_guard lock(eventMutex_);
    if (eventDepth_ > 0)
        --eventDepth_;
}

DiskFiles::LockWait DiskFiles::LockAllowance()
{
    const std::lock_guard lock(eventMutex_);
    return eventDepth_ > 0 ? lockAllowance_ : LockWait(LockWaitBudget);
}

void DiskFiles::Spend(LockWait before, LockWait after)
{
    const std::lock_guard lock(eventMutex_);
    if (eventDepth_ > 0)
        lockAllowance_ = std::max(LockWait::zero(), lockAllowance_ - (before - after));
}

FileResult<DiskFiles::Slot*> DiskFiles::SlotOf(int handle)
{
    if (handle < PrimaryHandle || handle > MaxHandle)
        return Failure("bad file number for", QString::number(handle));
    return &slots_[std::size_t(handle)];
}

FileResult<DiskFiles::Slot*> DiskFiles::ReadableSlot(int handle)
{
    const FileResult<Slot*> slot = SlotOf(handle);
    if (slot && (!(*slot)->open || (*slot)->mode != OpenMode::Input))
        return Failure("not open for reading:", QString::number(handle));
    return slot;
}

void DiskFiles::EnsureDriveFolder(const QString& drivePath) const
{
    // A missing folder below the drive stays missing, as on a real disk; a
    // failure here shows up as the failure of the open or listing after it.
    const QString drive = MapDriveFolder(drivePath, drivesRoot_);
    if (!drive.isEmpty())
        QDir().mkpath(drive);
}

FileResult<QByteArray> DiskFiles::NativePath(const QString& path) const
{
    const FileResult<QString> mapped = MapRecordPath(path, drivesRoot_, programFolder_);
    if (!mapped)
        return std::unexpected(mapped.error());
    const QByteArray native = QFile::encodeName(*mapped);

    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 || errno != ENOENT)
        return native;
    // Only a name that the listing shows decoded from CP932 is looked for
    // in CP932; ASCII names are the same either way.
    const qsizetype slash = mapped->lastIndexOf(QLatin1Char('/'));
    const QString name = mapped->mid(slash + 1);
    QByteArray legacy;
    if (name.isEmpty() || !EncodeCp932(name, legacy) || IsUtf8(legacy))
        return native;
    const QByteArray copied = QFile::encodeName(mapped->left(slash + 1)) + legacy;
    return ::lstat(copied.constData(), &info) == 0 ? copied : native;
}

QString DiskFiles::FolderOf(const QString& path) const
{
    const FileResult<QString> mapped = MapRecordPath(path, drivesRoot_, programFolder_);
    return mapped ? CleanAbsolute(QFileInfo(*mapped).path()) : FolderAsWritten(path);
}

FileError DiskFiles::FailureAt(const char* what, const QString& path, int error) const
{
    return FolderFailure(what, path, FolderOf(path), Reason(error));
}

FileResult<> DiskFiles::Open(int handle, const QString& path, OpenMode mode)
{
    const FileResult<Slot*> found = SlotOf(handle);
    if (!found)
        return std::unexpected(found.error());
    Slot& slot = **found;
    // Opening a handle that is still open closes it first: a caller that
    // lost track of a handle after a failure must not lose every later line.
    // Each line was made durable when written, so nothing is lost here.
    CloseQuietly(*this, handle);

    if (mode != OpenMode::Input)
        EnsureDriveFolder(path);
    // Refuses a NUL too: the system would end the name there and open
    // another file, such as one named after the record folder.
    const FileResult<QByteArray> native = NativePath(path);
    if (!native)
        return std::unexpected(native.error());

    struct stat earlier {};
    const bool existed = ::lstat(native->constData(), &earlier) == 0;
    UniqueFd fd = OpenNative(*native, OpenFlags(mode));
    // A file the teacher made write-only is written without its tail looked at.
    if (!fd.valid() && errno == EACCES && mode != OpenMode::Input)
        fd = OpenNative(*native, (OpenFlags(mode) & ~O_RDWR) | O_WRONLY);
    if (!fd.valid())
        return std::unexpected(FailureAt("cannot open", path, errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) < 0)
        return std::unexpected(FailureAt("cannot open", path, errno));
    if (!S_ISREG(info.st_mode))
        return std::unexpected(FolderFailure("not a regular file:", path, FolderOf(path), NotAFile));
    if (mode != OpenMode::Input) {
        // A hard link planted where a record belongs leads, like a symbolic
        // one, to a file outside the folders that must not be emptied or
        // written. The files the drill makes have one name.
        if (info.st_nlink > 1)
            return std::unexpected(FolderFailure("cannot open", path, FolderOf(path), HardLinkInTheWay));
        if (mode == OpenMode::Output) {
            // Under the lock, so that no other writer's line is cut in two.
            const LockWait before = LockAllowance();
            LockWait allowance = before;
            const FileLock lock(fd.get(), allowance);
            Spend(before, allowance);
            if (lock.KeptByAnother())
                return std::unexpected(FolderFailure("cannot open", path, FolderOf(path), LockedByAnother));
            if (RetryOnInterrupt([&] { return ::ftruncate(fd.get(), 0); }) < 0)
                return std::unexpected(FailureAt("cannot open", path, errno));
        }
    }

    Slot fresh;
    fresh.mode = mode;
    fresh.path = path;
    fresh.folder = FolderOf(path);
    fresh.fd = std::move(fd);
    fresh.open = true;
    if (mode != OpenMode::Input && !existed)
        fresh.createdAs = *native;
    slot = std::move(fresh);
    return {};
}

FileResult<> DiskFiles::OpenEntry(int handle, const Folder& folder, const FolderEntry& entry)
{
    const FileResult<Slot*> found = SlotOf(handle);
    if (!found)
        return std::unexpected(found.error());
    Slot& slot = **found;
    CloseQuietly(*this, handle);
    const auto failure = [&](const QString& reason) {
        return std::unexpected(FolderFailure("cannot open", entry.name, folder.path, reason));
    };
    std::expected<OpenedFile, QString> opened = OpenRegularEntry(NoFolderDescriptor, folder, entry);
    if (!opened)
        return failure(opened.error());

    Slot fresh;
    fresh.mode = OpenMode::Input;
    fresh.path = entry.name;
    fresh.folder = folder.path;
    fresh.fd = std::move(opened->fd);
    fresh.open = true;
    slot = std::move(fresh);
    return {};
}

FileResult<bool> DiskFiles::Buffered(Slot& slot)
{
    if (slot.position < slot.buffer.size())
        return true;
    if (slot.drained)
        return false;
    slot.buffer.resize(ReadChunk);
    slot.position = 0;
    const ssize_t got = RetryOnInterrupt(
        [&] { return ::read(slot.fd.get(), slot.buffer.data(), std::size_t(ReadChunk)); });
    if (got < 0) {
        const int error = errno;
        slot.buffer.clear();
        return std::unexpected(FolderFailure("cannot read", slot.path, slot.folder, Reason(error)));
    }
    slot.buffer.resize(got);
    slot.drained = got == 0;
    return got > 0;
}

FileResult<> DiskFiles::TakeLineEnd(Slot& slot)
{
    const bool carriageReturn = slot.buffer.at(slot.position) == CarriageReturn;
    ++slot.position;
    if (!carriageReturn)
        return {};
    const FileResult<bool> more = Buffered(slot);
    if (!more)
        return std::unexpected(more.error());
    if (*more && slot.buffer.at(slot.position) == LineFeed)
        ++slot.position;
    return {};
}

FileResult<QByteArray> DiskFiles::TakeLine(Slot& slot, qsizetype limit, bool& ended)
{
    FileResult<bool> more = Buffered(slot);
    if (!more)
        return std::unexpected(more.error());
    if (!*more)
        return Failure("read past the end of", slot.path);

    QByteArray line;
    ended = true;   // the end of the file ends the last line
    while (*more) {
        const char* data = slot.buffer.constData();
        const qsizetype stop = slot.position + std::min(slot.buffer.size() - slot.position, limit - line.size());
        qsizetype end = slot.position;
        while (end < stop && !IsLineEnd(data[end]))
            ++end;
        line.append(data + slot.position, end - slot.position);
        slot.position = end;
        if (end < slot.buffer.size() && IsLineEnd(data[end])) {
            if (FileResult<> taken = TakeLineEnd(slot); !taken)
                return std::unexpected(taken.error());
            break;
        }
        if (line.size() < limit) {
            more = Buffered(slot);
            if (!more)
                return std::unexpected(more.error());
            continue;
        }
        // A character cut in two goes back whole; its first byte is the
        // last one taken from this buffer.
        const qsizetype whole = WholeCharacters(line);
        if (whole < line.size()) {
            slot.position -= line.size() - whole;
            line.truncate(whole);
            ended = false;
            break;
        }
        // A line that fits the bound exactly is a whole line.
        more = Buffered(slot);
        if (!more)
            return std::unexpected(more.error());
        if (*more) {
            ended = IsLineEnd(slot.buffer.at(slot.position));
            if (ended) {
                if (FileResult<> taken = TakeLineEnd(slot); !taken)
                    return std::unexpected(taken.error());
            }
        }
        break;
    }
    return line;
}

FileResult<QString> DiskFiles::ReadLine(int handle)
{
    const FileResult<Slot*> slot = ReadableSlot(handle);
    if (!slot)
        return std::unexpected(slot.error());
    bool ended = false;
    const FileResult<QByteArray> line = TakeLine(**slot, std::numeric_limits<qsizetype>::max(), ended);
    if (!line)
        return std::unexpected(line.error());
    return DecodeCp932(*line);
}

FileResult<LinePart> DiskFiles::ReadLinePart(int handle, qsizetype maxBytes)
{
    const FileResult<Slot*> slot = ReadableSlot(handle);
    if (!slot)
        return std::unexpected(slot.error());
    LinePart part;
    const FileResult<QByteArray> bytes = TakeLine(**slot, std::max(maxBytes, MaxCharacterBytes), part.lineEnded);
    if (!bytes)
        return std::unexpected(bytes.error());
    part.text = DecodeCp932(*bytes);
    return part;
}

FileResult<bool> DiskFiles::AtEnd(int handle)
{
    const FileResult<Slot*> slot = ReadableSlot(handle);
    if (!slot)
        return std::unexpected(slot.error());
    const FileResult<bool> more = Buffered(**slot);
    if (!more)
        return std::unexpected(more.error());
    return !*more;
}

FileResult<> DiskFiles::WriteLine(int handle, const QString& text)
{
    const FileResult<Slot*> found = SlotOf(handle);
    if (!found)
        return std::unexpected(found.error());
    Slot& slot = **found;
    if (!slot.open || slot.mode == OpenMode::Input)
        return Failure("not open for writing:", QString::number(handle));

    QByteArray bytes;
    EncodeCp932(text, bytes, true);
    bytes += LineEnd;

    const int fd = slot.fd.get();
    // Without a lock (a file system that keeps none) the line is written all
    // the same; the take-back still cuts nothing but its own bytes.
    const LockWait allowed = LockAllowance();
    LockWait allowance = allowed;
    const FileLock lock(fd, allowance);
    Spend(allowed, allowance);
    if (lock.KeptByAnother())
        return std::unexpected(FolderFailure("cannot write", slot.path, slot.folder, LockedByAnother));
    struct stat info {};
    if (::fstat(fd, &info) < 0)
        return std::unexpected(FailureAt("cannot write", slot.path, errno));
    // Another writer removed the file as empty after its own line failed: a
    // line written here would be lost with it, so the caller opens anew.
    if (info.st_nlink == 0)
        return std::unexpected(FailureAt("cannot write", slot.path, ENOENT));
    const off_t before = info.st_size;
    bytes.prepend(TornTailEnd(fd, before));

    // The first write takes the whole line; a second one only comes after a
    // short write, to learn why the disk stopped.
    std::size_t done = 0;
    int error = 0;
    while (done < std::size_t(bytes.size())) {
        const ssize_t wrote = RetryOnInterrupt(
            [&] { return ::write(fd, bytes.constData() + done, std::size_t(bytes.size()) - done); });
        if (wrote <= 0) {
            error = wrote < 0 ? errno : ENOSPC;
            break;
        }
        done += std::size_t(wrote);
    }
    if (error == 0 && ::fsync(fd) < 0)
        error = errno;
    if (error != 0) {
        // Take the line back whole: a caller that retries must neither find
        // half a line nor the same line twice.
        TakeBack(fd, before, done);
        // A file this open created and nothing could be written into (a full
        // disk at Start) is not left behind empty. The lock is still held.
        struct stat now {};
        if (!slot.createdAs.isEmpty() && ::fstat(fd, &now) == 0 && now.st_size == 0)
            ::unlink(slot.createdAs.constData());
        return std::unexpected(FailureAt("cannot write", slot.path, error));
    }
    return {};
}

FileResult<> DiskFiles::Close(int handle)
{
    const FileResult<Slot*> found = SlotOf(handle);
    if (!found)
        return std::unexpected(found.error());
    Slot& slot = **found;
    if (!slot.open)
        return {};
    UniqueFd fd = std::move(slot.fd);
    const QString path = slot.path;
    slot = Slot{};
    if (const int error = fd.Close(); error != 0)
        return std::unexpected(FailureAt("cannot close", path, error));
    return {};
}

FileResult<Folder> DiskFiles::MapFolder(const QString& written, PathBase base) const
{
    const QString baseFolder = base == PathBase::ProgramFolder ? programFolder_ : QDir::currentPath();
    // An empty first line of RECDRV.DAT puts the records beside the program,
    // where the drill writes them; an empty folder typed in a shell is a
    // slip, never the working folder.
    if (written.isEmpty()) {
        if (base == PathBase::WorkingFolder || baseFolder.isEmpty())
            return std::unexpected(FolderFailure("cannot map", written, FolderAsWritten(written), NoFolderGiven));
        return Folder{written, CleanAbsolute(baseFolder)};
    }
    const FileResult<QString> mapped = MapRecordPath(written, drivesRoot_, baseFolder);
    if (!mapped)
        return std::unexpected(mapped.error());
    EnsureDriveFolder(written);
    return Folder{written, CleanAbsolute(*mapped)};
}

FileResult<std::unique_ptr<HeldFolder>> DiskFiles::HoldFolder(const Folder& folder) const
{
    UniqueFd descriptor = OpenNative(QFile::encodeName(folder.path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!descriptor.valid())
        return std::unexpected(FolderFailure("cannot list", folder.written, folder.path, Reason(errno)));
    return std::make_unique<DiskHeldFolder>(folder, std::move(descriptor));
}

FileResult<QList<FolderEntry>> DiskFiles::ListEntries(const Folder& folder, const QString& pattern) const
{
    const FileResult<std::unique_ptr<portena::HeldFolder>> held = HoldFolder(folder);
    if (!held)
        return std::unexpected(held.error());
    constexpr qsizetype BatchSize = 1024;
    QList<FolderEntry> entries;
    const FileResult<> listed = (*held)->ListEntriesInBatches(pattern, BatchSize, [&entries](QList<FolderEntry>& batch) {
        entries.append(std::move(batch));
        return true;
    });
    if (!listed)
        return std::unexpected(listed.error());
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
        if (folded != 0)
            return folded < 0;
        return a.name != b.name ? a.name < b.name : a.bytes < b.bytes;
    });
    return entries;
}

FileResult<EntryFacts> DiskFiles::ReadEntry(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                            QByteArray& bytes) const
{
    const FileResult<std::unique_ptr<portena::HeldFolder>> held = HoldFolder(folder);
    if (!held)
        return std::unexpected(FolderFailure("cannot read", entry.name, folder.path, held.error().reason));
    return (*held)->ReadEntry(entry, maxBytes, bytes);
}

FileResult<bool> DiskFiles::ReadEntryHead(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                          QByteArray& bytes) const
{
    const auto failure = [&](const QString& reason) {
        return std::unexpected(FolderFailure("cannot read", entry.name, folder.path, reason));
    };
    const std::expected<OpenedFile, QString> opened = OpenRegularEntry(NoFolderDescriptor, folder, entry);
    if (!opened)
        return failure(opened.error());
    // One byte past the head tells whether there is more.
    if (const int error = ReadAll(opened->fd.get(), opened->info.st_size, maxBytes, bytes); error != 0)
        return failure(Reason(error));
    const bool whole = bytes.size() <= maxBytes;
    if (!whole)
        bytes.truncate(qsizetype(maxBytes));
    return whole;
}

QStringList DiskFiles::ReadSettingLines(const QString& name, int count)
{
    // An installed program's folder is root's: a teacher's own copy in the
    // configuration folder serves when there is none next to the program,
    // and the system's copy serves every user of the computer.
    for (const QString& folder : QStringList{programFolder_} + configurationFolders_) {
        if (folder.isEmpty())
            continue;
        QByteArray head;
        switch (ReadSettingsHead(QFile::encodeName(folder + QLatin1Char('/') + name), head)) {
        case Settings::Missing:
            continue;
        case Settings::Unreadable:
            return {};
        case Settings::Read:
            return SettingLines(head, count);
        }
    }
    return {};
}

} // namespace portena
