// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Qt's own texts (the standard buttons, the file and print dialogs, the
// text boxes' right-click menus) and its dates and units in Japanese whatever the locale says,
// since the whole program is Japanese.

namespace portena {

// Makes Japanese the locale of every widget (the calendar's month and day
// names, the dates of the file dialog, the print dialog's millimetres) and
// installs the system's Japanese translation of Qt into the running
// application. False when the translation is not installed; Qt's texts then
// stay English.
bool LoadQtJapanese();

} // namespace portena
