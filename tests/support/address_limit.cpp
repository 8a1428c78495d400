// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/address_limit.h"

#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace portena::testing {

namespace {

// The child reports through _exit status. The parent maps 0 and 2 to their outcomes, and every
// other code to Failed.
enum ExitCode { PassedCode = 0, FailedCode = 1, ThrewCode = 2 };
constexpr qint64 BytesPerKilobyte = 1024;
constexpr std::chrono::milliseconds PollInterval{50};

// What the process maps now, from /proc; 0 when it cannot be told.
qint64 MappedBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The status file is matched whole, so the multiline option lets ^ anchor at each line. For
    // example, "VmSize:  2048 kB" gives 2048 * 1024 = 2097152 bytes.
    static const QRegularExpression vmSize(QStringLiteral("^VmSize:\\s*(\\d+) kB"),
                                           QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = vmSize.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * BytesPerKilobyte : 0;
}

} // namespace

ChildEnd RunWithAddressLimit(qint64 headroom, int watchdogSeconds, const std::function<bool()>& body)
{
    const qint64 mapped = MappedBytes();
    // Without a reading there is no base for the limit, so no child is forked.
    if (mapped == 0)
        return ChildEnd::NotStarted;
    // Flushing every stdio stream before fork keeps buffered output from being written once by
    // each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return ChildEnd::NotStarted;
    if (child == 0) {
        // The limit is absolute: the current mapping plus headroom. For example, 200 MiB mapped
        // and 64 MiB headroom cap the child at 264 MiB. Soft and hard limits are equal, so the
        // child cannot raise its own.
        const rlimit limit{rlim_t(mapped + headroom), rlim_t(mapped + headroom)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(FailedCode);
        int code = FailedCode;
        try {
            code = body() ? PassedCode : FailedCode;
        } catch (...) {
            // An allocation refused under the limit surfaces here as an exception, which is
            // reported as Threw and not as Failed.
            code = ThrewCode;
        }
        // Nothing of the parent's is torn down or flushed twice.
        ::_exit(code);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(watchdogSeconds);
    int status = 0;
    for (;;) {
        // WNOHANG keeps the wait from blocking, so the deadline can be checked between polls.
        // EINTR only retries the loop.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return ChildEnd::NotStarted;
        // A hung child is killed and then reaped with a blocking wait, so it does not stay a
        // zombie.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return ChildEnd::Hung;
        }
        std::this_thread::sleep_for(PollInterval);
    }
    // The wait asks only for ended children, so a status that is not a normal exit means a signal
    // ended the child.
    if (!WIFEXITED(status))
        return ChildEnd::Died;
    switch (WEXITSTATUS(status)) {
    case PassedCode:
        return ChildEnd::Passed;
    case ThrewCode:
        return ChildEnd::Threw;
    default:
        return ChildEnd::Failed;
    }
}

const char* Describe(ChildEnd end)
{
    switch (end) {
    case ChildEnd::Passed:
        return "passed";
    case ChildEnd::Failed:
        return "failed its checks";
    case ChildEnd::Threw:
        return "threw";
    case ChildEnd::Died:
        return "died of a signal";
    case ChildEnd::Hung:
        return "hung";
    case ChildEnd::NotStarted:
        return "could not be started";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

} // namespace portena::testing
