// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The command line parsed, never run: the first byte picks a command from
// Commands, the rest are its arguments, cut at NUL bytes as the system
// hands them to main. A request parsed holds values the commands can use.
// A new command goes into Commands, with its checks in CheckRequest.

#include "fuzz_support.h"

#include "state/levels.h"
#include "ui/summary_command.h"

using namespace portena;
using namespace portena::fuzz;

namespace {

const char* const Commands[] = {"--summary", "--worksheet", "", "--report"};
constexpr int CommandCount = int(std::size(Commands));

void CheckRange(const DateRange& range)
{
    Require(!range.first.isValid() || !range.last.isValid() || range.first <= range.last, "a range that ends first");
}

void CheckRequest(const CommandLine& command)
{
    Require(!std::holds_alternative<StartDrill>(command), "arguments that start the drill");
    if (const auto* refused = std::get_if<UsageError>(&command))
        Require(!refused->reason.isEmpty(), "a refusal without a reason");
    if (const auto* summary = std::get_if<SummaryRequest>(&command))
        CheckRange(summary->range);
    if (const auto* sheet = std::get_if<WorksheetRequest>(&command)) {
        Require(!sheet->level || IsLevel(*sheet->level), "no such level");
        Require(sheet->level || sheet->pupil, "a sheet of no level and no pupil");
        Require(!sheet->pupil || !sheet->pupil->isEmpty(), "a pupil without a name");
        Require(sheet->count >= FewestSheetProblems && sheet->count <= MostSheetProblems, "a count out of bounds");
        Require(!sheet->output.isEmpty(), "a sheet without a file");
        CheckRange(sheet->range);
    }
    if (const auto* report = std::get_if<ReportRequest>(&command)) {
        Require(!report->pupil || !report->pupil->isEmpty(), "a pupil without a name");
        Require(!report->output.isEmpty(), "a report without a file");
        CheckRange(report->range);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    QStringList arguments{QStringLiteral("portena")};
    const QString command = QString::fromLocal8Bit(Commands[data[0] % CommandCount]);
    if (!command.isEmpty())
        arguments << command;
    for (const QByteArray& argument : BytesOf(data + 1, size - 1).split('\0'))
        arguments << QString::fromLocal8Bit(argument);
    CheckRequest(ParseCommandLine(arguments));
    return 0;
}
