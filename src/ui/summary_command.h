// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The command line: "--summary [FOLDER]" writes the class summary as CSV to
// standard output and "--worksheet" a practice sheet as PDF, both without a
// window; "--help" says how.

#include <optional>

namespace portena {

// The exit status when the arguments asked for one of these; nothing when
// the program is to start its window as always. Runs before any
// QApplication exists and needs no display.
std::optional<int> RunCommandLine(int argc, char* argv[]);

} // namespace portena
