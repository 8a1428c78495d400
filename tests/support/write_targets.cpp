// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/write_targets.h"

#include "support/files_on_disk.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace portena::testing {

namespace {
// Helpers for tests that write to unusual targets on POSIX systems. They make a FIFO, a socket or
// a character device node at a path, describe what a path holds, read permission bits and the mode
// new files get, and mount a small tmpfs that can be filled until it runs out of space. TinyDisk
// mounts in its constructor and detaches in its destructor. mknod and mount usually need root,
// which IsRoot lets a test check first. The helpers report failure as false or a sentinel value.
const char* const TinyDiskOptions = "size=256k";
constexpr int NullMajor = 1;
constexpr int NullMinor = 3;
constexpr std::size_t FillChunk = 4096;
} // namespace

bool IsRoot()
{
    return ::geteuid() == 0;
}

QString PathState(const QString& path)
{
    // lstat describes a link itself instead of following it. A regular file is shown by its octal
    // permission bits and its contents in hex, so states before and after a write can be compared
    // as text.
    struct stat facts {};
    if (::lstat(QFile::encodeName(path).constData(), &facts) < 0)
        return QStringLiteral("missing");
    if (S_ISLNK(facts.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    // Device nodes also show st_rdev.
    if (!S_ISREG(facts.st_mode))
        return QStringLiteral("kind %1 device %2").arg(facts.st_mode & S_IFMT, 0, 8).arg(facts.st_rdev);
    return QStringLiteral("file %1 ").arg(facts.st_mode & 07777, 0, 8)
           + QString::fromLatin1(ReadFileBytes(path).toHex());
}

QStringList FolderNames(const QString& folder)
{
    // Hidden and system entries are included, sorted by name.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool MakeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

bool MakeSocket(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The address is zeroed, so a path shorter than sun_path keeps a terminating NUL; a longer
    // path gives false.
    if (std::size_t(native.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // Binding creates the socket file; closing the descriptor afterwards leaves the file at the
    // path.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

bool MakeNullDevice(const QString& path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(NullMajor, NullMinor)) == 0;
}

unsigned ModeOf(const QString& path)
{
    struct stat facts {};
    // unsigned(-1) stands for a missing path.
    if (::lstat(QFile::encodeName(path).constData(), &facts) < 0)
        return unsigned(-1);
    return facts.st_mode & 07777;
}

unsigned NewFileMode()
{
    // The umask can only be read by setting it, so it is set to 0 and then restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

TinyDisk::TinyDisk(const QString& folder, Mode mode) : folder_(folder)
{
    const unsigned long flags = mode == Mode::ReadOnly ? MS_RDONLY : 0;
    QDir().mkpath(folder);
    // On failure mounted_ stays false, and the destructor then leaves the folder alone.
    mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags, TinyDiskOptions) == 0;
}

TinyDisk::~TinyDisk()
{
    // MNT_DETACH unmounts even while files on the disk are still open.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool TinyDisk::Fill() const
{
    // O_EXCL makes a second Fill on the same disk fail, because the filler file is already there.
    const int fd = ::open(QFile::encodeName(QDir(folder_).filePath(QStringLiteral("filler"))).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray chunk(qsizetype(FillChunk), 'x');
    ssize_t written = 0;
    // Writes until write returns 0 or -1. The disk counts as full only if the failure was ENOSPC,
    // and errno is read before close can change it.
    do {
        written = ::write(fd, chunk.constData(), chunk.size());
    } while (written > 0);
    const bool full = written < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

} // namespace portena::testing
