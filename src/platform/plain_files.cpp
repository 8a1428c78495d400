#include "platform/plain_files.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace portena {

namespace {

constexpr int TmYearBase = 1900;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

int ListRegularFileNames(const QByteArray& nativeFolder, QList<QByteArray>& names)
{
    DIR* dir = ::opendir(nativeFolder.constData());
    if (dir == nullptr)
        return errno;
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
        names << QByteArray(entry->d_name);
    }
    ::closedir(dir);
    return error;
}

std::optional<QStringList> ListRegularFiles(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (native.contains('\0'))
        return std::nullopt;
    QList<QByteArray> found;
    if (ListRegularFileNames(native, found) != 0)
        return std::nullopt;
    QStringList names;
    for (const QByteArray& name : found)
        names << QFile::decodeName(name);
    return names;
}

std::optional<SmallFile> ReadSmallFile(const QString& path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0'))
        return std::nullopt;
    int fd;
    do {
        // Non-blocking so that a FIFO cannot hang the read; it is refused below.
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    const Descriptor file(fd);
    if (fd < 0)
        return std::nullopt;

    struct stat info {};
    if (::fstat(fd, &info) < 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes)
        return std::nullopt;

    SmallFile result;
    std::tm local {};
    const std::time_t modified = info.st_mtime;
    if (::localtime_r(&modified, &local) == nullptr)
        return std::nullopt;
    result.modifiedYear = local.tm_year + TmYearBase;

    // The buffer grows when the file is being written meanwhile, never past
    // one byte more than allowed, which tells a file that is too large.
    result.bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == result.bytes.size()) {
            if (got > maxBytes)
                return std::nullopt;
            result.bytes.resize(std::min<qint64>(2 * got, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, result.bytes.data() + got, std::size_t(result.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    result.bytes.truncate(got);
    return result;
}

} // namespace portena
