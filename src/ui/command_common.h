#pragma once

// What the commands of the command line share: their exit statuses, their
// output to the terminal and the record folder they read.

#include "records/class_records.h"

#include <QString>
#include <cstdio>
#include <expected>
#include <optional>

namespace portena {

inline constexpr int CommandSucceeded = 0;
inline constexpr int CommandOutputFailed = 1;
// A wrong command line, a folder that cannot be read, a pupil not found.
inline constexpr int CommandRefused = 2;

// The text in the terminal's encoding.
void Print(std::FILE* stream, const QString& text);

// The record folder named on the command line (relative to the working
// folder), else the one RECDRV.DAT names; on failure one line for the
// teacher. Needs an application object for the program's folder.
std::expected<ClassRecords, QString> ReadCommandFolder(const std::optional<QString>& folderArgument);

} // namespace portena
