// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The built program run as a separate process, the way a teacher runs it
// from a terminal: without any display.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace portena::testing {

struct ProgramRun {
    int status = -1;   // -1: it did not end by itself in time
    QByteArray out;
    QByteArray err;
};

// Runs the program in the working folder (the test's own when empty) with
// no display in its environment, and XDG_DATA_HOME set when dataHome is given.
ProgramRun RunWithoutDisplay(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
                             const QString& dataHome = {});

} // namespace portena::testing
