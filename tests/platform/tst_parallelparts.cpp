// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/parallel_parts.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

using namespace portena;

// Checks MapParts: each part runs exactly once with its result at its own index, and with two or
// more usable processors two parts run at the same time.
class TestParallelParts : public QObject {
    Q_OBJECT
private slots:
    void everyPartOnceInOrder_data();
    void everyPartOnceInOrder();
    void partsRunAtOnce();
};

void TestParallelParts::everyPartOnceInOrder_data()
{
    QTest::addColumn<int>("parts");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("many more than processors") << 1000;
}

void TestParallelParts::everyPartOnceInOrder()
{
    QFETCH(int, parts);
    // One atomic counter per part, since parts may run on other threads; atomics cannot be copied,
    // so the vector is sized at construction.
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(parts));
    const std::vector<std::size_t> results = MapParts(std::size_t(parts), [&](std::size_t part) {
        ++runs[part];
        return part * part;
    });
    QCOMPARE(results.size(), std::size_t(parts));
    for (std::size_t part = 0; part < results.size(); ++part) {
        QCOMPARE(runs[part].load(), 1);
        // Part 3 must give 9 at index 3, so results stay in part order whatever order the parts
        // finish in.
        QCOMPARE(results[part], part * part);
    }
}

// With two processors two parts run at once: each waits for the other to
// start, which parts run one after another never would.
void TestParallelParts::partsRunAtOnce()
{
    if (UsableProcessors() < 2)
        QSKIP("one processor: the parts run one after another");
    std::mutex mutex;
    std::condition_variable started;
    int running = 0;
    const std::vector<int> metAnother = MapParts(2, [&](std::size_t) {
        std::unique_lock lock(mutex);
        ++running;
        started.notify_all();
        // Returns 1 once both parts have started. Run one after another, the first part would wait
        // the full 30 seconds with running at 1 and return 0, and the second would see 2 and
        // return 1, giving {0, 1}.
        return int(started.wait_for(lock, std::chrono::seconds(30), [&] { return running == 2; }));
    });
    QCOMPARE(metAnother, std::vector<int>({1, 1}));
}

QTEST_GUILESS_MAIN(TestParallelParts)
#include "tst_parallelparts.moc"
