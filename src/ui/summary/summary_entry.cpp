// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/summary_window.h"
#include "ui/summary_module.h"

// The one symbol the module shows; the program looks it up by name.
extern "C" Q_DECL_EXPORT QDialog* portena_create_summary(const portena::Files& files,
                                                          const portena::Folder& folder, QWidget* parent)
{
    return new portena::SummaryWindow(files, folder, parent);
}

// Checks that the entry point matches what the program calls.
static_assert(std::is_same_v<decltype(&portena_create_summary), portena::CreateSummaryFunction>);
