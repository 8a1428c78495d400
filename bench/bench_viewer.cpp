// Figures of the record viewer: listing a crowded record folder, reading a
// large record file, and putting its text into the viewer's text box.

#include "records/viewer_logic.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "ui/form2.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace portena;

namespace {

constexpr int Runs = 5;
constexpr int FolderFiles = 10000;
constexpr qsizetype RecordBytes = 5 * 1024 * 1024;

double MedianMilliseconds(const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Report(const char* what, double milliseconds)
{
    std::printf("%-52s median of %d: %9.2f ms\n", what, Runs, milliseconds);
    std::fflush(stdout);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Record lines as the drill writes them, to about the given size.
QByteArray ManyLines(qsizetype size)
{
    QByteArray line;
    EncodeCp932(QStringLiteral("'738 ÷ 6 = ','123',○,35,12'"), line);
    line += "\r\n";
    QByteArray bytes;
    bytes.reserve(size + line.size());
    while (bytes.size() < size)
        bytes += line;
    return bytes;
}

QByteArray OneLine(qsizetype size)
{
    return QByteArray(size, 'x') + "\r\n";
}

} // namespace

int main(int argc, char* argv[])
{
    // Measured without a display unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString folder = dir.path() + QLatin1Char('/');
    QDir(folder).mkdir(QStringLiteral("crowded"));
    const QString crowded = folder + QStringLiteral("crowded/");
    for (int i = 0; i < FolderFiles; ++i) {
        const QString name = QStringLiteral("せいと%1_0314_1025").arg(i, 5, 10, QLatin1Char('0'));
        WriteFile(crowded + name + (i % 2 ? QStringLiteral(".REC") : QStringLiteral(".dat")), "x\r\n");
    }
    WriteFile(folder + QStringLiteral("lines.REC"), ManyLines(RecordBytes));
    WriteFile(folder + QStringLiteral("oneline.REC"), OneLine(RecordBytes));

    DiskFiles files(dir.path(), dir.filePath(QStringLiteral("drives")));
    Form2 form;
    form.Load();
    form.show();
    QCoreApplication::processEvents();

    std::printf("record viewer, %d files in the folder (half .REC), records of %lld bytes\n", FolderFiles,
                static_cast<long long>(RecordBytes));
    QStringList names;
    Report("list the crowded folder", MedianMilliseconds([&] { names = ListRecordFiles(files, crowded); }));
    Report("fill File1 with the names", MedianMilliseconds([&] { form.SetFileNames(names); }));

    for (const char* record : {"lines.REC", "oneline.REC"}) {
        const QString path = folder + QLatin1String(record);
        QString text;
        const QByteArray label = QByteArray(record);
        Report(("read " + label).constData(), MedianMilliseconds([&] { text = ReadRecordText(files, path); }));
        Report(("replace Text1 with it and paint, " + label).constData(), MedianMilliseconds([&] {
                   form.SetText(QString());
                   QCoreApplication::processEvents();
                   form.SetText(text);
                   form.repaint();
                   QCoreApplication::processEvents();
               }));
    }
    return 0;
}
