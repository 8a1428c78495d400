// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the commands of the command line share: their exit statuses, their
// output to the terminal and the record folder they read.

#include "platform/platform.h"
#include "platform/teacher_files.h"
#include "records/class_figures.h"

#include <QString>
#include <cstdio>
#include <expected>
#include <memory>
#include <optional>

namespace portena {

inline constexpr int CommandSucceeded = 0;
inline constexpr int CommandOutputFailed = 1;
// A wrong command line, a folder that cannot be read, a pupil not found.
inline constexpr int CommandRefused = 2;

// The text in the terminal's encoding.
void Print(std::FILE* stream, const QString& text);

// The record folder named on the command line (relative to the working
// folder), else the one RECDRV.DAT names, with the files that read it.
struct CommandFolder {
    std::unique_ptr<Files> files;
    Folder folder;
    QString written;
};

// On failure one line for the teacher. Needs an application object for the
// program's folder.
std::expected<CommandFolder, QString> MapCommandFolder(const std::optional<QString>& folderArgument);

// The record and backup files of the folders RECDRV.DAT names and of the
// folder named on the command line, which no file a command writes may
// replace. Needs an application object for the program's folder.
KeptFiles CommandKeptFiles(const std::optional<QString>& folderArgument);

// The days from --from to --to, both included, either left open; on a
// wrong date the line for the teacher.
std::expected<DateRange, QString> RangeOf(const std::optional<QString>& from, const std::optional<QString>& to);

// The line for the teacher when the folder could not be read.
QString UnreadableFolderLine(const QString& written, const FileError& error);

} // namespace portena
