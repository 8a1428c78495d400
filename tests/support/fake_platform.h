// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Fakes of the platform for tests: a clock that moves only when told (and by
// every Sleep), a scripted random source, message boxes answered from a
// queue, and a file layer that fails at a chosen operation.

#include "drill/controls.h"
#include "platform/platform.h"

#include <QHash>
#include <QTest>
#include <QList>
#include <QMutex>
#include <QWaitCondition>
#include <QStringList>
#include <deque>
#include <memory>
#include <mutex>
#include <random>

namespace portena::testing {

// The value of a result the test expects to succeed; a failure fails the
// running test with its message.
template <class T>
T Must(FileResult<T> result)
{
    if (!result) {
        QTest::qFail(qPrintable(result.error().message), __FILE__, __LINE__);
        return T{};
    }
    return std::move(*result);
}

inline void Must(FileResult<> result)
{
    if (!result)
        QTest::qFail(qPrintable(result.error().message), __FILE__, __LINE__);
}

class FakeClock final : public Clock {
public:
    // Seconds since midnight, with a fraction.
    double Now = 10 * 3600 + 25 * 60 + 33;
    int MonthValue = 3;
    int DayValue = 14;
    int SleepCalls = 0;

    void SetTime(int hours, int minutes, double seconds) { Now = hours * 3600 + minutes * 60 + seconds; }
    void Advance(double seconds) { Now += seconds; }

    QString TimeText() const override;
    int Month() const override { return MonthValue; }
    int Day() const override { return DayValue; }
    double SecondsSinceMidnight() const override { return Now; }
    void Sleep(int milliseconds) override;
};

// Hands out the scripted values first, then a seeded Mersenne Twister.
class FakeRandom final : public RandomSource {
public:
    std::deque<double> Script;
    quint32 LastSeed = 0;
    int SeedCalls = 0;
    int Draws = 0;

    void Seed(quint32 seed) override;
    double Next() override;

private:
    std::mt19937 engine_{1};
};

class FakeDialogs final : public Dialogs {
public:
    QStringList Messages;       // every MessageOk and WaitWhile text, in order
    QList<MessageContext> Contexts;   // the seat and detail of each
    QStringList Questions;      // every AskYesNo text
    std::deque<bool> Answers;   // answers to AskYesNo; No when empty
    int Beeps = 0;
    int QuitCalls = 0;

    using Dialogs::MessageOk;
    void MessageOk(const QString& text, const MessageContext& context) override
    {
        Messages << text;
        Contexts << context;
    }
    bool AskYesNo(const QString& text) override;
    // Waits in real time, as the files waited for are real.
    bool WaitWhile(const QString& text, std::chrono::seconds bound, const std::function<bool()>& pending) override;
    void Beep() override { ++Beeps; }
    void Quit() override { ++QuitCalls; }
};

// The one fake of the file layer: real files underneath (a layer given, or
// a DiskFiles over an empty temporary folder of its own), with chosen
// operations failing. Every call it does not fail goes to the layer
// underneath, so a test runs the program's own reader and writer.
class FailingFiles final : public Files {
public:
    enum class Op { Open, ReadLine, WriteLine, Close, MapFolder, ListEntries, ReadEntry };

    explicit FailingFiles(Files& inner);
    // Over "program", "drives" and "configuration" folders, all empty, in a
    // temporary folder that lives as long as this.
    FailingFiles();
    ~FailingFiles() override;

    // Fails the operation on the handle (0: any handle) for the next `times`
    // calls (negative: always).
    void FailOn(Op op, int handle, int times = -1);
    // Holds every call of the operation, as a stalled share does, until
    // Release; a call held on the test's own thread would never return.
    void Stall(Op op);
    // Holds only the calls on files whose path holds pathPart, as a share
    // that stops answering holds its own folder's files only.
    void StallPaths(Op op, const QString& pathPart);
    // Lets the calls held by StallPaths(…, pathPart) go on; other stalls stay.
    void ReleasePaths(const QString& pathPart);
    void Release();
    void Heal()
    {
        const QMutexLocker locked(&rulesMutex_);
        rules_.clear();
    }
    int Failures() const
    {
        const QMutexLocker locked(&rulesMutex_);
        return failures_;
    }
    QList<int> OpenHandles() const;

    void BeginEvent() override { inner_.BeginEvent(); }
    void EndEvent() override { inner_.EndEvent(); }
    FileResult<> Open(int handle, const QString& path, OpenMode mode) override;
    // Fails as Open does.
    FileResult<> OpenEntry(int handle, const Folder& folder, const FolderEntry& entry) override;
    FileResult<QString> ReadLine(int handle) override;
    FileResult<bool> AtEnd(int handle) override { return inner_.AtEnd(handle); }
    // Fails as ReadLine does.
    FileResult<LinePart> ReadLinePart(int handle, qsizetype maxBytes) override;
    FileResult<> WriteLine(int handle, const QString& text) override;
    FileResult<> Close(int handle) override;
    QString ProgramFolder() const override { return inner_.ProgramFolder(); }
    QStringList ReadSettingLines(const QString& name, int count) override
    {
        return inner_.ReadSettingLines(name, count);
    }
    FileResult<Folder> MapFolder(const QString& written, PathBase base) const override;
    FileResult<QList<FolderEntry>> ListEntries(const Folder& folder, const QString& pattern) const override;
    // Holding fails as ListEntries does; the held folder's operations fail
    // as ListEntries and ReadEntry do.
    FileResult<std::unique_ptr<HeldFolder>> HoldFolder(const Folder& folder) const override;
    FileResult<EntryFacts> ReadEntry(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                     QByteArray& bytes) const override;
    // Fails as ReadEntry does.
    FileResult<bool> ReadEntryHead(const Folder& folder, const FolderEntry& entry, qint64 maxBytes,
                                   QByteArray& bytes) const override;
    bool WritesPending() const override { return inner_.WritesPending(); }
    bool WritesPending(const QString& path) const override { return inner_.WritesPending(path); }
    bool WaitForWrites(std::chrono::milliseconds bound) override { return inner_.WaitForWrites(bound); }

private:
    struct Rule {
        Op op;
        int handle;
        int times;
    };
    struct OwnDisk;
    // Waits while the operation is stalled, then tells whether a rule fails
    // this call, and counts it. The folder operations may come from any
    // thread.
    bool Fails(Op op, int handle) const;
    bool Stalled(Op op, int handle) const;

    std::unique_ptr<OwnDisk> own_;
    Files& inner_;
    mutable QMutex rulesMutex_;
    mutable QWaitCondition released_;
    QList<Op> stalled_;
    QList<std::pair<Op, QString>> stalledPaths_;
    QHash<int, QString> paths_;   // what each handle was opened on
    mutable QList<Rule> rules_;
    QHash<int, bool> open_;
    mutable int failures_ = 0;
};

// Controls kept in a map, for the logic without any widget. A name that is
// no control the handlers use fails the running test, as a misspelt name
// would do nothing in the window.
class FakeControls final : public Controls {
public:
    struct Control {
        QString text;
        QColor back{255, 255, 255};
        bool visible = true;
        int left = 0;
        int top = 0;
        bool value = false;
    };
    QHash<QString, Control> Items;
    QString Focused;

    Control& operator[](const QString& name) { return Items[Known(name)]; }

    QString Text(const QString& name) const override { return Items.value(Known(name)).text; }
    void SetText(const QString& name, const QString& text) override { Items[Known(name)].text = text; }
    void SetBackColor(const QString& name, const QColor& color) override { Items[Known(name)].back = color; }
    QColor BackColor(const QString& name) const override { return Items.value(Known(name)).back; }
    void SetVisible(const QString& name, bool visible) override { Items[Known(name)].visible = visible; }
    bool IsVisible(const QString& name) const override { return Items.value(Known(name)).visible; }
    void Move(const QString& name, int left, int top) override
    {
        Control& control = Items[Known(name)];
        control.left = left;
        control.top = top;
    }
    bool Value(const QString& name) const override { return Items.value(Known(name)).value; }
    void SetFocus(const QString& name) override { Focused = Known(name); }

    // Names that were asked for but name no control; the test fails on the first.
    mutable QStringList Unknown;

private:
    const QString& Known(const QString& name) const;
};

} // namespace portena::testing
