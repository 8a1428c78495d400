#include "platform/disk_files.h"

#include "platform/cp932.h"
#include "platform/drive_paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace portena {

namespace {

constexpr mode_t NewFileMode = 0666;   // narrowed by the umask
constexpr qsizetype ReadChunk = 64 * 1024;
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char LineEnd[] = "\r\n";

[[noreturn]] void Fail(const char* what, const QString& path, int error)
{
    throw FileError(QStringLiteral("%1 %2: %3")
                        .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(error)))
                        .toStdString());
}

[[noreturn]] void Fail(const char* what, const QString& path)
{
    throw FileError(QStringLiteral("%1 %2").arg(QLatin1String(what), path).toStdString());
}

int OpenFlags(OpenMode mode)
{
    // Non-blocking only so that a FIFO in the folder cannot hang the open;
    // it is refused right after as not a regular file.
    constexpr int Common = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
    case OpenMode::Input:
        return Common | O_RDONLY;
    case OpenMode::Output:
        return Common | O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::Append:
        return Common | O_WRONLY | O_CREAT | O_APPEND;
    }
    return Common | O_RDONLY;
}

int RetryingOpen(const QByteArray& native, int flags)
{
    int fd;
    do {
        fd = ::open(native.constData(), flags, NewFileMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Returns errno of a failed read, or 0.
int ReadAll(int fd, QByteArray& content)
{
    content.clear();
    for (;;) {
        const qsizetype old = content.size();
        content.resize(old + ReadChunk);
        const ssize_t got = ::read(fd, content.data() + old, std::size_t(ReadChunk));
        const int error = got < 0 ? errno : 0;
        content.resize(old + std::max<ssize_t>(got, 0));
        if (error == EINTR)
            continue;
        if (got <= 0)
            return error;
    }
}

void TruncateTo(int fd, off_t length)
{
    while (::ftruncate(fd, length) < 0 && errno == EINTR) {
    }
}

} // namespace

DiskFiles::DiskFiles(QString programFolder, QString drivesRoot)
    : programFolder_(std::move(programFolder)), drivesRoot_(std::move(drivesRoot))
{
}

DiskFiles::~DiskFiles()
{
    for (Slot& slot : slots_)
        if (slot.fd >= 0)
            ::close(slot.fd);
}

DiskFiles::Slot& DiskFiles::SlotOf(int handle)
{
    if (handle < PrimaryHandle || handle > BackupHandle)
        Fail("bad file number for", QString::number(handle));
    return slots_[std::size_t(handle)];
}

DiskFiles::Slot& DiskFiles::ReadableSlot(int handle)
{
    Slot& slot = SlotOf(handle);
    if (!slot.open || slot.mode != OpenMode::Input)
        Fail("not open for reading:", QString::number(handle));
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

void DiskFiles::Open(int handle, const QString& path, OpenMode mode)
{
    Slot& slot = SlotOf(handle);
    // Opening a handle that is still open closes it first: a caller that
    // lost track of a handle after a failure must not lose every later line.
    // Each line was made durable when written, so nothing is lost here.
    if (slot.open) {
        try {
            Close(handle);
        } catch (const FileError&) {
        }
    }

    if (mode != OpenMode::Input)
        EnsureDriveFolder(path);
    const QByteArray native = QFile::encodeName(MapDrivePath(path, drivesRoot_));
    if (native.isEmpty())
        Fail("cannot open an empty path", path);
    // The system would end the name at the NUL and open another file, such
    // as one named after the record folder.
    if (native.contains('\0'))
        Fail("cannot open a path holding a NUL:", path);

    const int fd = RetryingOpen(native, OpenFlags(mode));
    if (fd < 0)
        Fail("cannot open", path, errno);
    struct stat info {};
    if (::fstat(fd, &info) < 0) {
        const int error = errno;
        ::close(fd);
        Fail("cannot open", path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        Fail("not a regular file:", path);
    }

    Slot fresh;
    fresh.mode = mode;
    fresh.path = path;
    if (mode == OpenMode::Input) {
        const int error = ReadAll(fd, fresh.content);
        ::close(fd);
        if (error != 0)
            Fail("cannot read", path, error);
    } else {
        fresh.fd = fd;
    }
    fresh.open = true;
    slot = std::move(fresh);
}

QString DiskFiles::ReadLine(int handle)
{
    Slot& slot = ReadableSlot(handle);
    const QByteArray& content = slot.content;
    if (slot.position >= content.size())
        Fail("read past the end of", slot.path);

    qsizetype end = slot.position;
    while (end < content.size() && content.at(end) != CarriageReturn && content.at(end) != LineFeed)
        ++end;
    const QByteArray line = content.mid(slot.position, end - slot.position);

    qsizetype next = end;
    if (next < content.size()) {
        const bool crlf = content.at(next) == CarriageReturn && next + 1 < content.size()
            && content.at(next + 1) == LineFeed;
        next += crlf ? 2 : 1;
    }
    slot.position = next;
    return DecodeCp932(line);
}

bool DiskFiles::AtEnd(int handle)
{
    const Slot& slot = ReadableSlot(handle);
    return slot.position >= slot.content.size();
}

void DiskFiles::WriteLine(int handle, const QString& text)
{
    Slot& slot = SlotOf(handle);
    if (!slot.open || slot.mode == OpenMode::Input)
        Fail("not open for writing:", QString::number(handle));

    QByteArray bytes;
    EncodeCp932(text, bytes, true);
    bytes += LineEnd;

    struct stat info {};
    if (::fstat(slot.fd, &info) < 0)
        Fail("cannot write", slot.path, errno);
    const off_t before = info.st_size;

    std::size_t done = 0;
    int error = 0;
    while (done < std::size_t(bytes.size())) {
        const ssize_t wrote = ::write(slot.fd, bytes.constData() + done, std::size_t(bytes.size()) - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            error = wrote < 0 ? errno : ENOSPC;
            break;
        }
        done += std::size_t(wrote);
    }
    if (error == 0 && ::fsync(slot.fd) < 0)
        error = errno;
    if (error != 0) {
        // Take the line back whole: a caller that retries must neither find
        // half a line nor the same line twice.
        TruncateTo(slot.fd, before);
        Fail("cannot write", slot.path, error);
    }
}

void DiskFiles::Close(int handle)
{
    Slot& slot = SlotOf(handle);
    if (!slot.open)
        return;
    const int fd = std::exchange(slot.fd, -1);
    const QString path = slot.path;
    slot = Slot{};
    // close(2) frees the descriptor even when it reports a failure; EINTR
    // is no failure of the data on Linux.
    if (fd >= 0 && ::close(fd) < 0 && errno != EINTR)
        Fail("cannot close", path, errno);
}

QStringList DiskFiles::ListFiles(const QString& folder, const QString& pattern)
{
    EnsureDriveFolder(folder);
    const QString mapped = MapDrivePath(folder, drivesRoot_);
    const QByteArray native = QFile::encodeName(mapped.isEmpty() ? QStringLiteral(".") : mapped);

    DIR* dir = ::opendir(native.constData());
    if (dir == nullptr)
        Fail("cannot list", folder, errno);

    const QRegularExpression match = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    QStringList names;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) < 0 || !S_ISREG(info.st_mode))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (match.match(name).hasMatch())
            names << name;
    }
    ::closedir(dir);
    if (error != 0)
        Fail("cannot list", folder, error);

    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

} // namespace portena
