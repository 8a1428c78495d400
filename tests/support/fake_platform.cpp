#include "support/fake_platform.h"

#include <QTest>

#include <cmath>

namespace portena::testing {

QString FakeClock::TimeText() const
{
    const int whole = int(std::floor(Now)) % (24 * 3600);
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600, 2, 10, QLatin1Char('0'))
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void FakeClock::Sleep(int milliseconds)
{
    ++SleepCalls;
    Now += milliseconds / 1000.0;
}

void FakeRandom::Seed(quint32 seed)
{
    LastSeed = seed;
    ++SeedCalls;
    engine_.seed(seed);
}

double FakeRandom::Next()
{
    ++Draws;
    if (!Script.empty()) {
        const double value = Script.front();
        Script.pop_front();
        return value;
    }
    return std::generate_canonical<double, 53>(engine_) * (1.0 - 1e-12);
}

bool FakeDialogs::AskYesNo(const QString& text)
{
    Questions << text;
    if (Answers.empty())
        return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void FailingFiles::FailOn(Op op, int handle, int times)
{
    rules_.append({op, handle, times});
}

QList<int> FailingFiles::OpenHandles() const
{
    QList<int> handles;
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (it.value())
            handles << it.key();
    return handles;
}

void FailingFiles::MaybeFail(Op op, int handle)
{
    for (Rule& rule : rules_) {
        if (rule.op != op || (rule.handle != 0 && rule.handle != handle) || rule.times == 0)
            continue;
        if (rule.times > 0)
            --rule.times;
        ++failures_;
        throw FileError("injected failure");
    }
}

void FailingFiles::Open(int handle, const QString& path, OpenMode mode)
{
    MaybeFail(Op::Open, handle);
    inner_.Open(handle, path, mode);
    open_[handle] = true;
}

QString FailingFiles::ReadLine(int handle)
{
    MaybeFail(Op::ReadLine, handle);
    return inner_.ReadLine(handle);
}

LinePart FailingFiles::ReadLinePart(int handle, qsizetype maxBytes)
{
    MaybeFail(Op::ReadLine, handle);
    return inner_.ReadLinePart(handle, maxBytes);
}

void FailingFiles::WriteLine(int handle, const QString& text)
{
    MaybeFail(Op::WriteLine, handle);
    inner_.WriteLine(handle, text);
}

void FailingFiles::Close(int handle)
{
    // The handle is closed underneath even when the close reports a failure,
    // as a real close(2) does.
    const bool fail = [&] {
        try {
            MaybeFail(Op::Close, handle);
            return false;
        } catch (const FileError&) {
            return true;
        }
    }();
    inner_.Close(handle);
    open_[handle] = false;
    if (fail)
        throw FileError("injected failure at close");
}

const QString& FakeControls::Known(const QString& name) const
{
    if (!IsSeatControlName(name)) {
        Unknown << name;
        QTest::qFail(qPrintable(QStringLiteral("no control named %1").arg(name)), __FILE__, __LINE__);
    }
    return name;
}

} // namespace portena::testing
