// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the commands of the command line share: their exit statuses, their
// output to the terminal and the record folder they read.

#include "platform/platform.h"
#include "platform/teacher_files.h"
#include "records/class_figures.h"
#include "records/class_summary.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <expected>
#include <iterator>
#include <memory>
#include <optional>

namespace portena {

inline constexpr int CommandSucceeded = 0;
inline constexpr int CommandOutputFailed = 1;
// A wrong command line, a folder that cannot be read, a pupil not found.
inline constexpr int CommandRefused = 2;

// The text in the terminal's encoding.
void Print(std::FILE* stream, const QString& text);

// The arguments of an application object for a command: the offscreen
// platform, which gives fonts for a PDF and the program's folder for
// RECDRV.DAT without a display. Made, it keeps Qt's notes on its
// surroundings (such as a missing runtime folder) off standard error,
// which carries the command's own lines.
struct OffscreenArguments {
    OffscreenArguments();

    char programName[sizeof("portena")] = "portena";
    char platformOption[sizeof("-platform")] = "-platform";
    char platform[sizeof("offscreen")] = "offscreen";
    char* argv[4] = {programName, platformOption, platform, nullptr};
    int argc = int(std::size(argv)) - 1;   // without the closing null
};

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

// --pupil and --output as the commands take them: a name that is not empty
// (none when not given), a file that is named; otherwise the line for the
// teacher.
std::expected<std::optional<QString>, QString> PupilOption(const std::optional<QString>& pupil);
std::expected<QString, QString> OutputOption(const std::optional<QString>& output);

// The line for the teacher when the folder could not be read.
QString UnreadableFolderLine(const QString& written, const FileError& error);

// The line for the teacher when the pupil has no records in the period.
QString NoRecordsLine(const QString& name);

// The name a teacher typed, as it is compared with the records' names:
// full- and half-width forms made one (NFKC), every blank left out.
QString ComparableName(const QString& name);

// Which of names the typed name means: the same name, else the one name
// that is the same set aside blanks and width (「石田　ゆい」 and 「石田ゆい」
// mean 石田 ゆい). Otherwise the line for the teacher, naming the closest
// names when none matches and every match when several do.
std::expected<QString, QString> MatchPupil(const QStringList& names, const QString& typed);

// The folder read as the summary window reads it (Keep::Days), the sets of
// the pupil alone counted, with the pupil's name as the records write it;
// or the line for the teacher.
struct PupilRecords {
    ClassSummary summary;
    QString name;
};
std::expected<PupilRecords, QString> ReadPupilRecords(const CommandFolder& folder, const QString& typed);

} // namespace portena
