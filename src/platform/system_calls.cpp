// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/system_calls.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <sched.h>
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

void ReleaseFreeMemory()
{
    malloc_trim(0);
}

} // namespace portena
