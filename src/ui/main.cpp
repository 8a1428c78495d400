// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/disk_files.h"
#include "platform/drive_paths.h"
#include "platform/system_platform.h"
#include "platform/writer_thread_files.h"
#include "ui/beeper.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_translations.h"
#include "ui/summary_command.h"
#include "ui/summary_module.h"

#include <QApplication>
#include <QThreadPool>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A summary's reading, told to stop, ends after the files it is reading.
constexpr std::chrono::milliseconds ReadingsEndWithin{200};

} // namespace

int main(int argc, char* argv[])
{
    // The commands ("--summary", "--worksheet", "--report", "--help") need no display.
    if (const std::optional<int> status = portena::RunCommandLine(argc, argv))
        return *status;

    QApplication app(argc, argv);
    portena::LoadQtJapanese();
    QApplication::setApplicationName(QStringLiteral("ポルテナ"));
    QApplication::setDesktopFileName(QStringLiteral(PORTENA_APP_ID));

    portena::SystemClock clock;
    portena::MersenneRandom random;
    // The records' writing runs off the window's thread: a share that stops
    // answering must not freeze every seat.
    portena::WriterThreadFiles files(
        std::make_unique<portena::DiskFiles>(QCoreApplication::applicationDirPath(), portena::DefaultDrivesRoot()));
    portena::Beeper beeper;
    portena::QtDialogs dialogs([&beeper] { beeper.Beep(); });
    // The window shows its board at once; it creates its controls and loads
    // on the next turn of the event loop after that first paint.
    portena::Form1 form(portena::Platform{clock, random, files, dialogs}, portena::Form1::Construction::BoardFirst);
    portena::RecordViewer viewer(files, dialogs, &form);
    form.drill().SetViewer(&viewer);
    portena::SummaryModule summaries;
    viewer.SetSummaryOpener([&](const QString& recordDrive, QWidget* over) {
        summaries.ShowForRecordDrive(files, dialogs, recordDrive, over, form.drill().State().BackupFolder);
    });
    dialogs.SetParentWindow(&form);
    form.move(0, 0);
    form.show();
    const int status = app.exec();

    // A thread held by a share that stopped answering (a line given up on,
    // a listing, a reading) cannot be stopped, and destroying what it uses
    // would let it run on freed memory when the share answers: the program
    // then ends at once. Lines reported written are on the disk already.
    // Otherwise every thread has ended, the writer's too, as usual.
    if (files.WritesPending() || viewer.ListingUnderway()
        || !QThreadPool::globalInstance()->waitForDone(int(ReadingsEndWithin.count()))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
