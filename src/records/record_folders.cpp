#include "records/record_folders.h"

#include "platform/platform.h"
#include "state/seat_state.h"

namespace portena {

namespace {
const QString DefaultRecordDrive = QStringLiteral("A:\\");
const QString ConfigurationName = QStringLiteral("RECDRV.DAT");

} // namespace

void LoadRecordFolders(DrillState& state, Files& files)
{
    state.RecordDrive = DefaultRecordDrive;
    state.BackupFolder.clear();
    // A missing file or a missing line keeps what was read so far.
    try {
        files.Open(Files::PrimaryHandle, files.ProgramFolder() + QLatin1Char('/') + ConfigurationName,
                   OpenMode::Input);
        state.RecordDrive = files.ReadLine(Files::PrimaryHandle);
        state.BackupFolder = files.ReadLine(Files::PrimaryHandle);
    } catch (const FileError&) {
    }
    CloseQuietly(files, Files::PrimaryHandle);
}

} // namespace portena
