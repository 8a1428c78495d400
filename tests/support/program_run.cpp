// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/program_run.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace portena::testing {

namespace {
// Sixty seconds for the program to exit on its own.
constexpr int ProcessMilliseconds = 60000;
} // namespace

ProgramRun RunWithoutDisplay(const QString& program, const QStringList& arguments, const QString& workingFolder,
                             const QString& dataHome)
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing these variables leaves the program no display to connect to and no forced platform
    // plugin, as in a plain terminal.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    if (!dataHome.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    // A timeout or a crash returns status -1 with empty out and err.
    if (!process.waitForFinished(ProcessMilliseconds) || process.exitStatus() != QProcess::NormalExit)
        return run;
    // The exit code is read only after a normal exit, when it is the code the program itself
    // returned.
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace portena::testing
