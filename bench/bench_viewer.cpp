// Figures of the record viewer: listing a crowded record folder, reading a
// large record file, and putting its text into the viewer's text box.

#include "records/viewer_logic.h"
#include "ui/widgets/form2.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using namespace portena;

namespace {

constexpr int Runs = 5;
constexpr int FolderFiles = 10000;
constexpr qsizetype RecordBytes = 5 * 1024 * 1024;

// Real files, read-only, paths as they stand.
class ReadOnlyFiles final : public Files {
public:
    void Open(int handle, const QString& path, OpenMode) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FileError("cannot open");
        open_[handle] = {file.readAll(), 0};
    }
    QString ReadLine(int handle) override
    {
        Slot& slot = open_.at(handle);
        const qsizetype lineFeed = slot.bytes.indexOf('\n', slot.pos);
        const qsizetype next = lineFeed < 0 ? slot.bytes.size() : lineFeed + 1;
        qsizetype end = lineFeed < 0 ? slot.bytes.size() : lineFeed;
        if (end > slot.pos && slot.bytes[end - 1] == '\r')
            --end;
        const QString line = decoder_(QByteArrayView(slot.bytes).sliced(slot.pos, end - slot.pos));
        slot.pos = next;
        return line;
    }
    bool AtEnd(int handle) override { return open_.at(handle).pos >= open_.at(handle).bytes.size(); }
    void WriteLine(int, const QString&) override { throw FileError("read only"); }
    void Close(int handle) override { open_.erase(handle); }
    QString ProgramFolder() const override { return {}; }
    QStringList ListFiles(const QString& folder, const QString& pattern) override
    {
        const QDir dir(folder);
        if (!dir.exists())
            throw FileError("no such folder");
        return dir.entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    }

private:
    struct Slot {
        QByteArray bytes;
        qsizetype pos = 0;
    };
    std::map<int, Slot> open_;
    QStringDecoder decoder_{QStringDecoder::Utf8};
};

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
    const QByteArray line = QStringLiteral("'738 ÷ 6 = ','123',○,35,12'\r\n").toUtf8();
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

    ReadOnlyFiles files;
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
