// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up time of the main window against a bare window of the same size:
// from the creation of the QApplication until the window has been shown and
// painted for the first time, and from the launch of the process until
// then. Each run is a fresh process, so font and picture loading count as
// they do for a pupil starting the program. A bare window with one Japanese
// label shows what loading the fonts alone costs. "form" is the window built
// whole before it is shown; "program" is the window as the program shows
// it, its board first and its controls right after, also timed until those
// are painted; its time from launch runs until then, as a child reports
// when it is done.
//
//   bench_startup [runs]                            median and range per window
//   bench_startup --child bare|label|form|program   one run, prints its phases in ms

#include "support/fake_platform.h"
#include "board/fonts.h"
#include "ui/form1.h"
#include "ui/qt_translations.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace portena;
using Stopwatch = std::chrono::steady_clock;

namespace {

constexpr int DefaultRuns = 5;

// Notes when any widget has been painted; a whole window is painted in one
// go, so the loop that saw the first paint returns when it is done.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

double Ms(Stopwatch::time_point from, Stopwatch::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void WaitForPaint(PaintWatch& watch)
{
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

void ShowAndWaitForPaint(QWidget& window, PaintWatch& watch)
{
    window.show();
    WaitForPaint(watch);
}

int Child(int argc, char* argv[], const QString& which)
{
    const auto start = Stopwatch::now();
    QApplication app(argc, argv);
    PaintWatch watch;
    app.installEventFilter(&watch);
    const auto appReady = Stopwatch::now();

    testing::FakeClock clock;
    testing::FakeRandom random;
    // No record folder configuration.
    testing::FailingFiles files;
    testing::FakeDialogs dialogs;
    Stopwatch::time_point built;
    Stopwatch::time_point loaded;
    Stopwatch::time_point complete;
    if (which == QLatin1String("program")) {
        // As the program starts: Qt's Japanese texts first.
        LoadQtJapanese();
        Form1 form(Platform{clock, random, files, dialogs}, Form1::Construction::BoardFirst);
        built = Stopwatch::now();
        loaded = built;
        form.show();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const auto boardShown = Stopwatch::now();
        while (!form.HasControls())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        watch.painted = false;
        WaitForPaint(watch);
        complete = Stopwatch::now();
        std::printf("%.2f %.2f %.2f %.2f %.2f %.2f\n", Ms(start, boardShown), Ms(start, appReady),
                    Ms(appReady, built), Ms(built, loaded), Ms(loaded, boardShown), Ms(start, complete));
        return 0;
    }
    if (which == QLatin1String("form")) {
        Form1 form(Platform{clock, random, files, dialogs});
        built = Stopwatch::now();
        form.Load();
        loaded = Stopwatch::now();
        ShowAndWaitForPaint(form, watch);
    } else {
        QWidget window;
        window.setFixedSize(Form1::OuterWidth, Form1::OuterHeight);
        window.setWindowTitle(QStringLiteral("bare"));
        if (which == QLatin1String("label")) {
            auto* label = new QLabel(QStringLiteral("ここを使う人は、名前をタイプしてください。"), &window);
            label->setFont(MakeFont(Face::PMincho, 35, true));
            label->adjustSize();
        }
        built = Stopwatch::now();
        loaded = built;
        ShowAndWaitForPaint(window, watch);
    }
    const auto shown = Stopwatch::now();
    std::printf("%.2f %.2f %.2f %.2f %.2f %.2f\n", Ms(start, shown), Ms(start, appReady), Ms(appReady, built),
                Ms(built, loaded), Ms(loaded, shown), Ms(start, shown));
    return 0;
}

struct Run {
    double launched, total, app, construct, load, paint, complete;
};

Run RunChild(const QString& program, const QString& which)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    const auto launch = Stopwatch::now();
    child.start(program, {QStringLiteral("--child"), which});
    child.waitForReadyRead(-1);
    Run r{};
    r.launched = Ms(launch, Stopwatch::now());
    child.waitForFinished(-1);
    QTextStream out(child.readAllStandardOutput());
    out >> r.total >> r.app >> r.construct >> r.load >> r.paint >> r.complete;
    return r;
}

double Median(const std::vector<Run>& runs, double Run::*field)
{
    std::vector<double> values;
    for (const Run& r : runs)
        values.push_back(r.*field);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(const char* name, const std::vector<Run>& runs)
{
    const auto [low, high] = std::minmax_element(runs.begin(), runs.end(),
                                                 [](const Run& a, const Run& b) { return a.total < b.total; });
    const auto [launchLow, launchHigh] = std::minmax_element(
        runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.launched < b.launched; });
    std::printf("%-6s from QApplication: median %6.1f ms, range %6.1f .. %6.1f   from launch: median %6.1f ms, "
                "range %6.1f .. %6.1f\n",
                name, Median(runs, &Run::total), low->total, high->total, Median(runs, &Run::launched),
                launchLow->launched, launchHigh->launched);
    std::printf("       phases (medians): QApplication %.1f, construct %.1f, Load %.1f, show and paint %.1f ms; "
                "all controls painted %.1f ms from QApplication\n",
                Median(runs, &Run::app), Median(runs, &Run::construct), Median(runs, &Run::load),
                Median(runs, &Run::paint), Median(runs, &Run::complete));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return Child(argc, argv, QString::fromLatin1(argv[2]));

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : DefaultRuns;
    const char* const kinds[] = {"bare", "label", "form", "program"};
    std::vector<Run> results[std::size(kinds)];
    // Interleaved, so that a slow moment of the machine hits every kind alike.
    for (int i = 0; i < runs; ++i) {
        for (std::size_t k = 0; k < std::size(kinds); ++k)
            results[k].push_back(RunChild(QCoreApplication::applicationFilePath(), QLatin1String(kinds[k])));
    }
    std::printf("start-up until the first paint is done, %d fresh processes each (offscreen)\n", runs);
    for (std::size_t k = 0; k < std::size(kinds); ++k)
        Report(kinds[k], results[k]);
    const std::vector<Run>& bare = results[0];
    for (std::size_t k = 2; k < std::size(kinds); ++k) {
        std::printf("%s / bare (medians): %.2f from QApplication, %.2f from launch\n", kinds[k],
                    Median(results[k], &Run::total) / Median(bare, &Run::total),
                    Median(results[k], &Run::launched) / Median(bare, &Run::launched));
    }
    return 0;
}
