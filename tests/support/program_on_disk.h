// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program as a pupil starts it, over real files in a temporary folder:
// RECDRV.DAT goes in its "program" folder and the drive letters in its
// "drives" folder. Every file operation passes through FailingFiles, so a
// test can make one fail; the clock, random source and dialogs are fakes.
// Test classes that restart the program on the same files derive from it.

#include "support/fake_platform.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace portena {
class DiskFiles;
class Form1;
class RecordViewer;
} // namespace portena

namespace portena::testing {

class ProgramOnDisk {
protected:
    ProgramOnDisk();
    ~ProgramOnDisk();

    // A new temporary folder with an empty "program" folder, fresh fakes
    // and no window.
    void StartAfresh();
    // Starts the program again on the same folders, as a restart does: a
    // new window and viewer, loaded, shown and active.
    void Reload();
    // Closes the window and the files, then removes the temporary folder.
    void TearDown();
    QString Path(const QString& relative) const { return dir->filePath(relative); }

    std::unique_ptr<QTemporaryDir> dir;
    FakeClock clock;
    FakeRandom random;
    FakeDialogs dialogs;
    std::unique_ptr<DiskFiles> disk;
    std::unique_ptr<FailingFiles> files;
    std::unique_ptr<Form1> form;
    std::unique_ptr<RecordViewer> viewer;
};

} // namespace portena::testing
