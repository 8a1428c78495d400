// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/program_on_disk.h"

#include "platform/disk_files.h"
#include "ui/form1.h"
#include "ui/form2.h"

#include <QDir>
#include <QTest>

namespace portena::testing {

ProgramOnDisk::ProgramOnDisk() = default;

ProgramOnDisk::~ProgramOnDisk()
{
    TearDown();
}

// TearDown runs first, so the old window and files are gone before the old temporary folder is
// deleted.
void ProgramOnDisk::StartAfresh()
{
    TearDown();
    clock = FakeClock{};
    random = FakeRandom{};
    dialogs = FakeDialogs{};
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("program")));
}

void ProgramOnDisk::Reload()
{
    // The old viewer and window go before the file layers they use are replaced.
    viewer.reset();
    form.reset();
    disk = std::make_unique<DiskFiles>(Path(QStringLiteral("program")), Path(QStringLiteral("drives")));
    files = std::make_unique<FailingFiles>(*disk);
    // Platform is built from clock, random, files and dialogs, all members that outlive the form.
    form = std::make_unique<Form1>(Platform{clock, random, *files, dialogs});
    viewer = std::make_unique<RecordViewer>(*files, dialogs, form.get());
    // The viewer is attached before Load, so loading already has it in place.
    form->drill().SetViewer(viewer.get());
    form->Load();
    form->show();
    form->activateWindow();
    // Waiting until the window is active makes sure the test's clicks and keys reach it.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void ProgramOnDisk::TearDown()
{
    // Objects are destroyed in the reverse of their creation, users before the files they use, and
    // resetting dir last deletes the temporary folder.
    viewer.reset();
    form.reset();
    files.reset();
    disk.reset();
    dir.reset();
}

} // namespace portena::testing
