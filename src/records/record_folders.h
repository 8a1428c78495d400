// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The record folder and the backup folder, from "RECDRV.DAT" next to the
// program (or, on the real disk, in the user's configuration folder when
// there is none next to the program).

namespace portena {

class Files;
struct DrillState;

// Sets RecordDrive and BackupFolder as read, blanks and all; a missing file
// or line keeps the defaults. Never fails.
void LoadRecordFolders(DrillState& state, Files& files);

} // namespace portena
