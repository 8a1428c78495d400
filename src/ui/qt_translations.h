// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Qt's own texts (the standard buttons, the file and print dialogs, the
// text boxes' right-click menus) in Japanese whatever the locale says,
// since the whole program is Japanese.

namespace portena {

// Installs the system's Japanese translation of Qt into the running
// application. False when it is not installed; Qt's texts then stay English.
bool LoadQtJapanese();

} // namespace portena
