// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/record_folders.h"

#include "platform/platform.h"
#include "state/seat_state.h"

namespace portena {

namespace {
const QString DefaultRecordDrive = QStringLiteral("A:\\");
const QString ConfigurationName = QStringLiteral("RECDRV.DAT");
constexpr int RecordDriveLine = 0;
constexpr int BackupFolderLine = 1;
constexpr int FolderLines = 2;

} // namespace

void LoadRecordFolders(DrillState& state, Files& files)
{
    // A missing file or a missing line keeps the defaults.
    const QStringList lines = files.ReadSettingLines(ConfigurationName, FolderLines);
    state.RecordDrive = lines.value(RecordDriveLine, DefaultRecordDrive);
    state.BackupFolder = lines.value(BackupFolderLine);
}

} // namespace portena
