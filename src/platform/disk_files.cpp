#include "platform/disk_files.h"

#include "platform/cp932.h"
#include "platform/drive_paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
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
    fresh.fd = fd;
    fresh.open = true;
    slot = std::move(fresh);
}

bool DiskFiles::Buffered(Slot& slot)
{
    if (slot.position < slot.buffer.size())
        return true;
    if (slot.drained)
        return false;
    slot.buffer.resize(ReadChunk);
    slot.position = 0;
    ssize_t got;
    do {
        got = ::read(slot.fd, slot.buffer.data(), std::size_t(ReadChunk));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        const int error = errno;
        slot.buffer.clear();
        Fail("cannot read", slot.path, error);
    }
    slot.buffer.resize(got);
    slot.drained = got == 0;
    return got > 0;
}

void DiskFiles::TakeLineEnd(Slot& slot)
{
    const bool carriageReturn = slot.buffer.at(slot.position) == CarriageReturn;
    ++slot.position;
    if (carriageReturn && Buffered(slot) && slot.buffer.at(slot.position) == LineFeed)
        ++slot.position;
}

QByteArray DiskFiles::TakeLine(Slot& slot, qsizetype limit, bool& ended)
{
    if (!Buffered(slot))
        Fail("read past the end of", slot.path);

    QByteArray line;
    ended = true;   // the end of the file ends the last line
    while (Buffered(slot)) {
        const char* data = slot.buffer.constData();
        const qsizetype stop = slot.position + std::min(slot.buffer.size() - slot.position, limit - line.size());
        qsizetype end = slot.position;
        while (end < stop && !IsLineEnd(data[end]))
            ++end;
        line.append(data + slot.position, end - slot.position);
        slot.position = end;
        if (end < slot.buffer.size() && IsLineEnd(data[end])) {
            TakeLineEnd(slot);
            break;
        }
        if (line.size() < limit)
            continue;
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
        if (Buffered(slot)) {
            ended = IsLineEnd(slot.buffer.at(slot.position));
            if (ended)
                TakeLineEnd(slot);
        }
        break;
    }
    return line;
}

QString DiskFiles::ReadLine(int handle)
{
    bool ended = false;
    return DecodeCp932(TakeLine(ReadableSlot(handle), std::numeric_limits<qsizetype>::max(), ended));
}

LinePart DiskFiles::ReadLinePart(int handle, qsizetype maxBytes)
{
    LinePart part;
    const QByteArray bytes = TakeLine(ReadableSlot(handle), std::max(maxBytes, MaxCharacterBytes), part.lineEnded);
    part.text = DecodeCp932(bytes);
    return part;
}

bool DiskFiles::AtEnd(int handle)
{
    return !Buffered(ReadableSlot(handle));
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
