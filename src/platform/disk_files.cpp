#include "platform/disk_files.h"

#include "platform/cp932.h"
#include "platform/drive_paths.h"
#include "platform/plain_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
// RECDRV.DAT holds two short lines; no more of a settings file is read.
constexpr qsizetype SettingsLimit = 64 * 1024;

const QString DetailLayout = QStringLiteral("フォルダ: %1\n理由: %2");
const QString AsWrittenLayout = QStringLiteral("「%1」");
const QString NameTooLong = QStringLiteral("名前が長すぎます（%1）");
const QString LinkInTheWay = QStringLiteral("ファイルの場所にリンクがあります。リンクの先には書きません（%1）");
const QString NotAFile = QStringLiteral("ファイルの場所に、フォルダなどふつうのファイルでないものがあります。");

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

// The system's words for an error, with ours where its own would puzzle a
// teacher.
QString Reason(int error)
{
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
    case ENAMETOOLONG:
        return NameTooLong.arg(system);
    case ELOOP:
        return LinkInTheWay.arg(system);
    default:
        return system;
    }
}

[[noreturn]] void FailIn(const char* what, const QString& path, const QString& folder, const QString& reason)
{
    throw FileError(QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, reason).toStdString(),
                    DetailLayout.arg(folder, reason));
}

// The folder part of a path as the configuration wrote it, for a path that
// has no place on this file system.
QString FolderAsWritten(const QString& path)
{
    const qsizetype end = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return AsWrittenLayout.arg(end < 0 ? path : path.left(end + 1));
}

QString CleanAbsolute(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// A name that is not UTF-8 was written by an older machine in CP932.
QString DecodeFileName(const QByteArray& name)
{
    return IsUtf8(name) ? QString::fromUtf8(name) : DecodeCp932(name);
}

int OpenFlags(OpenMode mode)
{
    // Non-blocking only so that a FIFO in the folder cannot hang the open;
    // it is refused right after as not a regular file.
    constexpr int Common = O_CLOEXEC | O_NONBLOCK;
    // Every line is appended, also to a file just emptied, so two programs
    // writing one file never write over each other. A link where a record
    // belongs is refused: lines must not land wherever it points. The
    // folders above may be links.
    constexpr int Writing = Common | O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW;
    switch (mode) {
    case OpenMode::Input:
        return Common | O_RDONLY;
    case OpenMode::Output:
        return Writing | O_TRUNC;
    case OpenMode::Append:
        return Writing;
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

// A write lock on the whole file while a line goes down and, if it fails,
// is taken back, so that no other writer appends in between. fcntl locks,
// unlike flock ones, are honoured by network file systems.
class FileLock {
public:
    explicit FileLock(int fd) : fd_(fd), locked_(Set(F_WRLCK)) {}
    ~FileLock()
    {
        if (locked_)
            Set(F_UNLCK);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    bool Set(short type) const
    {
        struct flock whole {};   // start 0, length 0: all of it, however long
        whole.l_type = type;
        whole.l_whence = SEEK_SET;
        int result;
        do {
            result = ::fcntl(fd_, F_SETLKW, &whole);
        } while (result < 0 && errno == EINTR);
        return result == 0;
    }

    int fd_;
    bool locked_;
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
    TruncateTo(fd, before);
}

enum class Settings { Missing, Unreadable, Read };

Settings ReadSettingsHead(const QByteArray& native, QByteArray& head)
{
    const int fd = RetryingOpen(native, OpenFlags(OpenMode::Input));
    if (fd < 0)
        return errno == ENOENT ? Settings::Missing : Settings::Unreadable;
    struct stat info {};
    bool good = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    head.resize(SettingsLimit);
    qsizetype got = 0;
    while (good && got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, std::size_t(head.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        good = n >= 0;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    head.truncate(got);
    return good ? Settings::Read : Settings::Unreadable;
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

} // namespace

DiskFiles::DiskFiles(QString programFolder, QString drivesRoot, QString configurationFolder)
    : programFolder_(std::move(programFolder)),
      drivesRoot_(std::move(drivesRoot)),
      configurationFolder_(std::move(configurationFolder))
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

QByteArray DiskFiles::NativePath(const QString& path) const
{
    const MappedPath mapped = MapRecordPath(path, drivesRoot_, programFolder_);
    if (mapped.path.isEmpty())
        FailIn("cannot map", path, FolderAsWritten(path), mapped.refusal);
    const QByteArray native = QFile::encodeName(mapped.path);

    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 || errno != ENOENT)
        return native;
    // Only a name that the listing shows decoded from CP932 is looked for
    // in CP932; ASCII names are the same either way.
    const qsizetype slash = mapped.path.lastIndexOf(QLatin1Char('/'));
    const QString name = mapped.path.mid(slash + 1);
    QByteArray legacy;
    if (name.isEmpty() || !EncodeCp932(name, legacy) || IsUtf8(legacy))
        return native;
    const QByteArray copied = QFile::encodeName(mapped.path.left(slash + 1)) + legacy;
    return ::lstat(copied.constData(), &info) == 0 ? copied : native;
}

QString DiskFiles::FolderOf(const QString& path) const
{
    return CleanAbsolute(QFileInfo(MapDrivePath(path, drivesRoot_, programFolder_)).path());
}

void DiskFiles::FailAt(const char* what, const QString& path, int error) const
{
    FailIn(what, path, FolderOf(path), Reason(error));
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
    // Refuses a NUL too: the system would end the name there and open
    // another file, such as one named after the record folder.
    const QByteArray native = NativePath(path);

    struct stat earlier {};
    const bool existed = ::lstat(native.constData(), &earlier) == 0;
    const int fd = RetryingOpen(native, OpenFlags(mode));
    if (fd < 0)
        FailAt("cannot open", path, errno);
    struct stat info {};
    if (::fstat(fd, &info) < 0) {
        const int error = errno;
        ::close(fd);
        FailAt("cannot open", path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        FailIn("not a regular file:", path, FolderOf(path), NotAFile);
    }

    Slot fresh;
    fresh.mode = mode;
    fresh.path = path;
    fresh.fd = fd;
    fresh.open = true;
    if (mode != OpenMode::Input && !existed)
        fresh.createdAs = native;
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

    // Without a lock (a file system that keeps none) the line is written all
    // the same; the take-back still cuts nothing but its own bytes.
    const FileLock lock(slot.fd);
    struct stat info {};
    if (::fstat(slot.fd, &info) < 0)
        FailAt("cannot write", slot.path, errno);
    // Another writer removed the file as empty after its own line failed: a
    // line written here would be lost with it, so the caller opens anew.
    if (info.st_nlink == 0)
        FailAt("cannot write", slot.path, ENOENT);
    const off_t before = info.st_size;

    // The first write takes the whole line; a second one only comes after a
    // short write, to learn why the disk stopped.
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
        TakeBack(slot.fd, before, done);
        // A file this open created and nothing could be written into (a full
        // disk at Start) is not left behind empty. The lock is still held.
        struct stat now {};
        if (!slot.createdAs.isEmpty() && ::fstat(slot.fd, &now) == 0 && now.st_size == 0)
            ::unlink(slot.createdAs.constData());
        FailAt("cannot write", slot.path, error);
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
        FailAt("cannot close", path, errno);
}

QStringList DiskFiles::ListFiles(const QString& folder, const QString& pattern)
{
    EnsureDriveFolder(folder);
    const QByteArray native = NativePath(folder);
    const QString shown = CleanAbsolute(MapDrivePath(folder, drivesRoot_, programFolder_));

    QList<QByteArray> found;
    const int error = ListRegularFileNames(native, found);
    if (error != 0)
        FailIn("cannot list", folder, shown, Reason(error));

    const QRegularExpression match = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    QStringList names;
    for (const QByteArray& onDisk : found) {
        const QString name = DecodeFileName(onDisk);
        if (match.match(name).hasMatch())
            names << name;
    }

    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

QStringList DiskFiles::ReadSettingLines(const QString& name, int count)
{
    // An installed program's folder is root's: a teacher's own copy in the
    // configuration folder serves when there is none next to the program.
    for (const QString& folder : {programFolder_, configurationFolder_}) {
        if (folder.isEmpty())
            continue;
        QByteArray head;
        switch (ReadSettingsHead(QFile::encodeName(folder + QLatin1Char('/') + name), head)) {
        case Settings::Missing:
            continue;
        case Settings::Unreadable:
            return {};
        case Settings::Read:
            return FirstLines(DecodeUtf8OrCp932(head), count);
        }
    }
    return {};
}

} // namespace portena
