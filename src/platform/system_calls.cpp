// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/system_calls.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <sched.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

namespace portena {

int UniqueFd::Close()
{
    const int fd = std::exchange(fd_, -1);
    if (fd < 0 || ::close(fd) == 0 || errno == EINTR)
        return 0;
    return errno;
}

QString SystemReason(int error)
{
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    const char* ours = nullptr;
    switch (error) {
    case ENOENT:
        ours = "フォルダかファイルがありません";
        break;
    case EACCES:
    case EPERM:
        ours = "使う権限がありません";
        break;
    case ENOTDIR:
        ours = "フォルダでないものがパスの途中にあります";
        break;
    case ENOSPC:
    case EDQUOT:
        ours = "ディスクがいっぱいです";
        break;
    case EROFS:
        ours = "書きこみが禁止されています";
        break;
    case EIO:
        ours = "ディスクの読み書きに失敗しました";
        break;
    default:
        return system;
    }
    // The system's own words stay beside ours for whoever looks further.
    return QStringLiteral("%1（%2）").arg(QString::fromUtf8(ours), system);
}

int UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1U, std::thread::hardware_concurrency());
}

bool OnNetworkFileSystem(const QString& path)
{
    // statfs's f_type of the file systems whose every open goes over a
    // network or through a process (linux/magic.h and the file systems'
    // own sources).
    constexpr std::array<unsigned long, 10> NetworkTypes{
        0x6969,        // NFS
        0x517B,        // SMB
        0xFF534D42,    // CIFS
        0xFE534D42,    // SMB2
        0x65735546,    // FUSE (sshfs, SMB and WebDAV mounts of a desktop)
        0x01021997,    // 9P
        0x00C36400,    // Ceph
        0x5346414F,    // AFS
        0x6B414653,    // kAFS
        0x47504653,    // GPFS
    };
    struct statfs facts {};
    if (RetryOnInterrupt([&] { return statfs(QFile::encodeName(path).constData(), &facts); }) != 0)
        return false;
    return std::ranges::find(NetworkTypes, static_cast<unsigned long>(facts.f_type)) != NetworkTypes.end();
}

void ReleaseFreeMemory()
{
    malloc_trim(0);
}

} // namespace portena
