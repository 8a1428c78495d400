// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/beeper.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace portena;

namespace {
// Longer than the beeper waits for a server that does not answer.
constexpr int SettleMilliseconds = 10000;
constexpr int Backlog = 8;

// A socket that takes connections and never says a word: a hung server.
class SilentServer {
public:
    explicit SilentServer(const QByteArray& path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd_ < 0 || size_t(path.size()) >= sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path, path.constData(), path.size());
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
            && ::listen(fd_, Backlog) == 0;
    }
    ~SilentServer()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool Listening() const { return listening_; }

private:
    int fd_ = -1;
    bool listening_ = false;
};
} // namespace

class TestBeeper : public QObject {
    Q_OBJECT
private slots:
    void init();
    void fallsBackToBellWithoutServer();
    void serverThatNeverAnswersDelaysNothing();
    void silentBeeperMakesNoSound();

private:
    QTemporaryDir dir_;
};

void TestBeeper::init()
{
    QVERIFY(dir_.isValid());
    // Point the client at a socket of our own so that a sound server on the
    // machine running the tests plays no part.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir_.filePath(QStringLiteral("no-server"))));
}

void TestBeeper::fallsBackToBellWithoutServer()
{
    Beeper beeper;
    beeper.Beep();
    QTRY_COMPARE_WITH_TIMEOUT(beeper.RangBell(), 1, SettleMilliseconds);
    QCOMPARE(beeper.PlayedThroughServer(), 0);

    // The next beep tries again rather than giving up for good.
    beeper.Beep();
    QTRY_COMPARE_WITH_TIMEOUT(beeper.RangBell(), 2, SettleMilliseconds);

    // Going away in the middle of a beep joins the worker cleanly.
    beeper.Beep();
}

void TestBeeper::serverThatNeverAnswersDelaysNothing()
{
    const QByteArray socket = QFile::encodeName(dir_.filePath(QStringLiteral("silent")));
    SilentServer server(socket);
    QVERIFY(server.Listening());
    qputenv("PULSE_SERVER", "unix:" + socket);
    {
        Beeper beeper;
        for (int i = 0; i < 3; ++i)
            beeper.Beep();
        QTRY_COMPARE_WITH_TIMEOUT(beeper.RangBell(), 1, SettleMilliseconds);
        QCOMPARE(beeper.PlayedThroughServer(), 0);
    }
    {
        // Destroyed while the worker still waits for the server.
        Beeper beeper;
        beeper.Beep();
        QTest::qWait(50);
    }
}

void TestBeeper::silentBeeperMakesNoSound()
{
    Beeper beeper(true);
    beeper.Beep();
    QTest::qWait(50);
    beeper.SetSilent(false);
    beeper.Beep();
    QTRY_COMPARE_WITH_TIMEOUT(beeper.RangBell(), 1, SettleMilliseconds);
    beeper.SetSilent(true);
    beeper.Beep();
    QTest::qWait(50);
    QCOMPARE(beeper.RangBell(), 1);
}

QTEST_MAIN(TestBeeper)
#include "tst_beeper.moc"
