#include "ui/core/disk_files.h"
#include "ui/core/drive_paths.h"
#include "ui/core/system_platform.h"
#include "ui/widgets/form1.h"
#include "ui/widgets/qt_dialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    portena::SystemClock clock;
    portena::MersenneRandom random;
    portena::DiskFiles files(QCoreApplication::applicationDirPath(), portena::DefaultDrivesRoot());
    portena::QtDialogs dialogs;
    portena::Form1 form(portena::Platform{clock, random, files, dialogs});
    dialogs.SetParentWindow(&form);
    form.Load();
    form.show();
    return app.exec();
}
