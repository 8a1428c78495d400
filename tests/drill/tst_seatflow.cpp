// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// A whole lesson on the real main window: clicks on the real controls, a
// fake clock and random source, message boxes answered by the fake, and
// record files in a temporary folder.

#include "drill/show_next_problem.h"
#include "support/fake_platform.h"
#include "support/files_on_disk.h"
#include "support/lesson.h"
#include "support/program_on_disk.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "ui/form1.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace portena;

namespace {
// Drives whole drill lessons through the real main window by clicking its named controls. It then
// checks page visibility, seat state, fake dialog output and the record files read back from disk.
// Every test starts from a fresh program folder: init calls StartAfresh and Reload, and cleanup
// calls TearDown. A seat is first started with a name, then given a level, and only then answered;
// tests that skip a step check the refusal. Write failures come from files->FailOn and are cleared
// with Heal, and record drive lines only take effect after writeRecDrv is followed by Reload.
const QString Taro = QStringLiteral("たろう");
const QString Hanako = QStringLiteral("はなこ");
// Record name that Taro's seat writes under the fake clock's starting time of 10:25:33, as the
// level line in wholeSetAllRightAtFirstTry shows.
const QString TaroRecord = QStringLiteral("たろう_0314_1025.REC");
} // namespace

// The members used unqualified below (form, dir, clock, random, dialogs, files) and the
// StartAfresh, Reload and TearDown steps are reached through the privately inherited ProgramOnDisk
// base.
class TestSeatFlow : public QObject, private testing::ProgramOnDisk {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadSeedsFromMinutesAndSeconds();
    void startNeedsAName();
    void startDefaultsToEightQuestions();
    void startRejectsUnsafeNames();
    void startFailsWithoutRecordFolder();
    void wholeSetAllRightAtFirstTry();
    void wrongThenRightCountsOneMiss();
    void thirdWrongTryOnLastQuestionGoesOn();
    void emptyQuotientBoxAsksForAnAnswer();
    void recordsTotalAndQuestionSeconds();
    void answerTexts_data();
    void answerTexts();
    void seatsDoNotDisturbEachOther();
    void keypadTypesIntoItsOwnSeat_data();
    void keypadTypesIntoItsOwnSeat();
    void eraseAndPreviousAnswer();
    void boxClicksSwitchTheActiveBox();
    void primaryFailureLeavesTheSeatAsItWas();
    void retryWritesEachLineOnce();
    void backupFailingAloneDoesNotStopTheCheck();
    void levelStartClearsTheWholeSet();
    void quitAsksFirst();

private:
    // Helpers take 1-based seat numbers, as Seat and State().seat use them, and turn them into
    // control indices one lower, so seat 1 drives controls such as Command5(0).
    void click(const QString& name);
    void start(int seat, const QString& name, int questions = 5);
    void chooseLevel(int seat, int level);
    void typeDigits(int seat, const QString& digits);
    void answer(int seat, bool right);
    void writeRecDrv(const QStringList& lines);
    QStringList lines(const QString& relativePath) const;
    // Returns a reference into the live drill state, so tests may write fields such as MissedCount
    // directly to set up a case.
    Seat& seat(int s) { return form->drill().State().seat(s); }
    QString text(const QString& name) const { return form->Text(name); }

};

// Reload must follow StartAfresh so the form is built against the fresh folder; building it also
// seeds the random source from the clock.
void TestSeatFlow::init()
{
    StartAfresh();
    Reload();
}

void TestSeatFlow::cleanup()
{
    TearDown();
}

// The drive list is read only when the form is built, so every caller follows this with Reload.
void TestSeatFlow::writeRecDrv(const QStringList& recDrvLines)
{
    testing::WriteRecDrv(dir->filePath(QStringLiteral("program")), recDrvLines);
}

void TestSeatFlow::click(const QString& name)
{
    testing::ClickControl(*form, name);
}

void TestSeatFlow::start(int s, const QString& name, int questions)
{
    testing::StartSeat(*form, s, name, questions);
}

void TestSeatFlow::chooseLevel(int s, int level)
{
    testing::ChooseLevel(*form, s, level);
}

void TestSeatFlow::typeDigits(int s, const QString& digits)
{
    testing::TypeDigits(*form, s, digits);
}

// TypeAnswer fills the seat's boxes with a right or wrong answer; the Command5 click then submits
// that answer for checking.
void TestSeatFlow::answer(int s, bool right)
{
    testing::TypeAnswer(*form, s, right);
    click(ControlName("Command5", s - 1));
}

// Reads a record under drives/A and returns its lines. A missing file gives an empty list, and a
// file without a final CR LF gives one marker line so comparisons fail visibly. Otherwise,
// "a\r\nb\r\n" splits to a, b and an empty tail, which removeLast drops.
QStringList TestSeatFlow::lines(const QString& relativePath) const
{
    QFile file(dir->filePath(QStringLiteral("drives/A/") + relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.endsWith("\r\n"))
        return {QStringLiteral("<no CR LF at the end>")};
    QStringList result = DecodeCp932(bytes).split(QStringLiteral("\r\n"));
    result.removeLast();
    return result;
}

// The seed is minutes times 100 plus seconds, and the hour is ignored: 10:25:33 gives 2533,
// 0:00:00 gives 0, and 9:00:07 gives 7.
void TestSeatFlow::loadSeedsFromMinutesAndSeconds()
{
    QCOMPARE(random.LastSeed, 2533u);
    clock.SetTime(0, 0, 0);
    Reload();
    QCOMPARE(random.LastSeed, 0u);
    clock.SetTime(9, 0, 7);
    Reload();
    QCOMPARE(random.LastSeed, 7u);
}

// Starting with an empty name does nothing visible: the start page stays, no message appears, and
// drives/A is either absent or empty.
void TestSeatFlow::startNeedsAName()
{
    click(QStringLiteral("Command19(0)"));
    QVERIFY(form->IsVisible(QStringLiteral("Picture8(0)")));
    QVERIFY(dialogs.Messages.isEmpty());
    QVERIFY(!QDir(dir->filePath(QStringLiteral("drives/A"))).exists() ||
            QDir(dir->filePath(QStringLiteral("drives/A"))).isEmpty());
}

// Seat 2's name box holds two blanks and its count is left unset. The seat still starts with 8
// questions, and the blanks are kept untrimmed in both the file name and the header. Seat 1's
// start page is untouched.
void TestSeatFlow::startDefaultsToEightQuestions()
{
    qobject_cast<QLineEdit*>(form->control(QStringLiteral("Text2(1)")))->setText(QStringLiteral("  "));
    click(QStringLiteral("Command19(1)"));
    QVERIFY(!form->IsVisible(QStringLiteral("Picture8(1)")));
    QVERIFY(form->IsVisible(QStringLiteral("Picture8(0)")));
    QCOMPARE(seat(2).QuestionCount, qint16(8));
    QCOMPARE(lines(QStringLiteral("  _0314_1025.REC")), QStringList{QStringLiteral("ポルテナ '  '")});
}

// A name with a parent-folder step is refused with the floppy message. No file appears directly in
// drives or one level above drives/A.
void TestSeatFlow::startRejectsUnsafeNames()
{
    start(1, QStringLiteral("../x"));
    QCOMPARE(dialogs.Messages, QStringList{FloppyMessage});
    QVERIFY(form->IsVisible(QStringLiteral("Picture8(0)")));
    QCOMPARE(seat(1).QuestionCount, qint16(0));
    QDir drives(dir->filePath(QStringLiteral("drives")));
    QVERIFY(drives.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("drives/x_0314_1025.REC"))));
}

// A drive line that points at a missing folder fails the start with the same message and leaves no
// file handle open.
void TestSeatFlow::startFailsWithoutRecordFolder()
{
    writeRecDrv({dir->filePath(QStringLiteral("missing")) + QLatin1Char('/')});
    Reload();
    start(1, Taro);
    QCOMPARE(dialogs.Messages, QStringList{FloppyMessage});
    QVERIFY(form->IsVisible(QStringLiteral("Picture8(0)")));
    QVERIFY(files->OpenHandles().isEmpty());
}

// Five first-try answers give one beep each and five MarkFirstTry marks. The result page comes up
// without the Picture7 page, and the level menu is ready beneath it.
void TestSeatFlow::wholeSetAllRightAtFirstTry()
{
    start(1, Taro, 5);
    QVERIFY(form->IsVisible(QStringLiteral("Picture5(0)")));
    chooseLevel(1, 3);
    QVERIFY(!form->IsVisible(QStringLiteral("Picture5(0)")));
    for (const char* control : {"Text1", "Text3", "Command5", "Picture6"})
        QVERIFY(form->IsVisible(ControlName(control, 0)));
    for (int q = 1; q <= 5; ++q) {
        QCOMPARE(seat(1).QuestionNumber(), q);
        answer(1, true);
    }
    for (int q = 1; q <= 5; ++q)
        QCOMPARE(seat(1).SeatWork.Get(MarkSlot(q)), float(MarkFirstTry));
    QVERIFY(form->IsVisible(QStringLiteral("Picture9(0)")));
    QVERIFY(!form->IsVisible(QStringLiteral("Picture7(0)")));
    QVERIFY(form->IsVisible(QStringLiteral("Picture5(0)")));
    QCOMPARE(dialogs.Beeps, 5);

    const QStringList record = lines(TaroRecord);
    // The record has one header, one level start line, one line per answer and one menu return
    // line.
    QCOMPARE(record.size(), 1 + 1 + 5 + 1);
    QCOMPARE(record[0], QStringLiteral("ポルテナ 'たろう'"));
    QCOMPARE(record[1], QStringLiteral("レベル03,'スタート','10:25:33'"));
    for (int i = 2; i < 7; ++i)
        QVERIFY2(record[i].contains(QStringLiteral("',○,")), qPrintable(record[i]));
    QVERIFY(record[7].startsWith(QStringLiteral("レベル01,'メニューへもどる','")));

    // Closing the result page with Command10 writes nothing more to the record.
    click(QStringLiteral("Command10(0)"));
    QVERIFY(!form->IsVisible(QStringLiteral("Picture9(0)")));
    QCOMPARE(lines(TaroRecord).size(), record.size());
}

// A wrong try empties the quotient box and makes it active again while the question number stays
// put. Two wrong tries followed by a right one mark the question MarkLaterTry.
void TestSeatFlow::wrongThenRightCountsOneMiss()
{
    start(1, Taro, 5);
    chooseLevel(1, 5);
    answer(1, false);
    QCOMPARE(seat(1).QuestionNumber(), 1);
    QCOMPARE(text(QStringLiteral("Text1(0)")), QString());
    QCOMPARE(form->BackColor(QStringLiteral("Text1(0)")), ActiveBoxColor);
    answer(1, false);
    answer(1, true);
    QCOMPARE(seat(1).SeatWork.Get(MarkSlot(1)), float(MarkLaterTry));
    for (int q = 2; q <= 5; ++q)
        answer(1, true);
    QVERIFY(form->IsVisible(QStringLiteral("Picture7(0)")));
    // The summary counts five questions as four ○ and one ×, the × standing for the question that
    // needed later tries.
    QCOMPARE(text(QStringLiteral("Label2(0)")), QStringLiteral("出題数(5) ○○○○×"));

    const QStringList record = lines(TaroRecord);
    // Wrong tries record only the quotient. The right try at index 4 records the quotient joined
    // to the remainder with ･･･, since level 5 answers carry a remainder.
    QVERIFY(record[2].contains(QStringLiteral("',×,")));
    QVERIFY2(!record[2].contains(QStringLiteral("･･･")), qPrintable(record[2]));
    QVERIFY2(record[4].contains(QStringLiteral("･･･")), qPrintable(record[4]));
    QVERIFY(record.last().startsWith(QStringLiteral("レベル01,'メニューへもどる','")));

    // Command2 closes the Picture7 page and resets the seat's missed count to zero.
    click(QStringLiteral("Command2(0)"));
    QVERIFY(!form->IsVisible(QStringLiteral("Picture7(0)")));
    QCOMPARE(seat(1).MissedCount, qint16(0));
}

// After four right answers, three wrong tries on question 5 mark it MarkWrongThrice and move the
// seat to question 6 instead of ending. One more answer finishes a set that has grown from 5 to 6
// questions.
void TestSeatFlow::thirdWrongTryOnLastQuestionGoesOn()
{
    start(2, Hanako, 5);
    chooseLevel(2, 7);
    for (int q = 1; q <= 4; ++q)
        answer(2, true);
    for (int i = 0; i < 3; ++i)
        answer(2, false);
    QCOMPARE(seat(2).SeatWork.Get(MarkSlot(5)), float(MarkWrongThrice));
    QCOMPARE(seat(2).QuestionNumber(), 6);
    QVERIFY(!form->IsVisible(QStringLiteral("Picture7(1)")));
    answer(2, true);
    QVERIFY(form->IsVisible(QStringLiteral("Picture7(1)")));
    QCOMPARE(text(QStringLiteral("Label2(1)")), QStringLiteral("出題数(6) ○○○○○×"));
}

// Only the remainder box holds a digit. The check shows EmptyAnswerMessage and counts no try. Both
// texts are kept, and only the header and level lines are in the record, with no handle left open.
void TestSeatFlow::emptyQuotientBoxAsksForAnAnswer()
{
    start(1, Taro);
    chooseLevel(1, 1);
    click(QStringLiteral("Text3(0)"));
    typeDigits(1, QStringLiteral("4"));
    click(QStringLiteral("Command5(0)"));
    QCOMPARE(dialogs.Messages, QStringList{EmptyAnswerMessage});
    QCOMPARE(seat(1).SeatWork.Get(TryCountSlot(1)), 0.0f);
    QCOMPARE(text(QStringLiteral("Text3(0)")), QStringLiteral("4"));
    QCOMPARE(lines(TaroRecord).size(), 2);
    QVERIFY(files->OpenHandles().isEmpty());
    // The remainder box stays active after the message, as the pupil left it.
    QCOMPARE(seat(1).ActiveBox, qint16(1));
    // With the box cleared and the quotient box clicked, the same question still counts its right
    // answer as the first try.
    form->SetText(QStringLiteral("Text3(0)"), QString());
    click(QStringLiteral("Text1(0)"));
    answer(1, true);
    QCOMPARE(seat(1).SeatWork.Get(MarkSlot(1)), float(MarkFirstTry));
}

void TestSeatFlow::recordsTotalAndQuestionSeconds()
{
    start(1, Taro);
    clock.SetTime(11, 0, 0);
    chooseLevel(1, 1);
    // The flash waits for two changes of the time text, so a check at
    // 38.5 seconds puts the next problem up at 40.
    clock.SetTime(11, 0, 38.5);
    answer(1, true);
    QCOMPARE(seat(1).ProblemShownTime, 40);
    clock.SetTime(11, 0, 52);
    answer(1, false);
    clock.SetTime(11, 1, 1);
    answer(1, true);
    const QStringList record = lines(TaroRecord);
    // 52 is the seconds since the level start at 11:00:00, and 12 is 52 minus the shown time of
    // 40. At 11:01:01 this gives 61 and 61 - 40 = 21, so the wrong try did not restart the
    // question's clock.
    QVERIFY2(record[3].endsWith(QStringLiteral(",×,52,12'")), qPrintable(record[3]));
    QVERIFY2(record[4].endsWith(QStringLiteral(",○,61,21'")), qPrintable(record[4]));
}

// The expected quotient is forced to 12 in every row. A leading zero or a trailing point passes,
// but any digit after a point fails. A typed remainder 0 is recorded with ･･･. A wrong answer
// records only its quotient, and blanks are recorded exactly as typed.
void TestSeatFlow::answerTexts_data()
{
    QTest::addColumn<QString>("quotient");
    QTest::addColumn<QString>("remainder");
    QTest::addColumn<int>("expectedRemainder");
    QTest::addColumn<QString>("recorded");

    // Expected quotient 12.
    QTest::newRow("12") << "12" << "" << 0 << "'12',○,";
    QTest::newRow("012") << "012" << "" << 0 << "'012',○,";
    QTest::newRow("12 with a point") << "12." << "" << 0 << "'12.',○,";
    QTest::newRow("12.0 rejected") << "12.0" << "" << 0 << "'12.0',×,";
    QTest::newRow("1.20 rejected") << "1.20" << "" << 0 << "'1.20',×,";
    QTest::newRow(".12 rejected") << ".12" << "" << 0 << "'.12',×,";
    QTest::newRow("remainder 0 typed") << "12" << "0" << 0 << "'12･･･0',○,";
    QTest::newRow("empty remainder, 2 expected") << "12" << "" << 2 << "'12',×,";
    QTest::newRow("remainder 2") << "12" << "2" << 2 << "'12･･･2',○,";
    QTest::newRow("wrong keeps only the quotient") << "13" << "2" << 2 << "'13',×,";
    QTest::newRow("blanks inside") << " 1 2 " << " 2" << 2 << "' 1 2 ･･･ 2',○,";
}

// The expected values for question 1 are written straight into the seat's work slots, overriding
// the generated problem, before the boxes are filled and checked.
void TestSeatFlow::answerTexts()
{
    QFETCH(QString, quotient);
    QFETCH(QString, remainder);
    QFETCH(int, expectedRemainder);
    QFETCH(QString, recorded);

    start(1, Taro);
    chooseLevel(1, 8);
    seat(1).SeatWork.Set(QuotientSlot(1), 12.0f);
    seat(1).SeatWork.Set(RemainderSlot(1), float(expectedRemainder));
    form->SetText(QStringLiteral("Text1(0)"), quotient);
    form->SetText(QStringLiteral("Text3(0)"), remainder);
    click(QStringLiteral("Command5(0)"));
    const QStringList record = lines(TaroRecord);
    QCOMPARE(record.size(), 3);
    QVERIFY2(record[2].contains(recorded), qPrintable(record[2]));
    // A right answer moves the seat to question 2, where ProblemText already holds the next
    // problem, so the prefix check applies only when the seat is still on question 1.
    QVERIFY(record[2].startsWith(QLatin1Char('\'') + seat(1).ProblemText + QStringLiteral("','")) ||
            seat(1).QuestionNumber() == 2);
}

// Starting seat 2's level 30 seconds later leaves the level, start time and first quotient of
// seats 1 and 3 unchanged.
void TestSeatFlow::seatsDoNotDisturbEachOther()
{
    start(1, Taro);
    start(2, Hanako);
    start(3, QStringLiteral("じろう"));
    chooseLevel(1, 2);
    chooseLevel(3, 4);
    const qint32 seat1Start = seat(1).StartTime;
    const float seat3Quotient = seat(3).SeatWork.Get(QuotientSlot(1));
    clock.Advance(30);
    chooseLevel(2, 6);
    QCOMPARE(seat(1).SeatLevel, qint16(2));
    QCOMPARE(seat(3).SeatLevel, qint16(4));
    QCOMPARE(seat(1).StartTime, seat1Start);
    QCOMPARE(seat(3).SeatWork.Get(QuotientSlot(1)), seat3Quotient);
    QCOMPARE(seat(1).QuestionNumber(), 1);

    answer(1, true);
    // Command18(1) returns seat 2 to its menu, and CurrentSeat then names seat 2. Seat 2's level
    // menu shows while seat 1 stays on its problem. Each seat's record ends with its own last
    // action.
    click(QStringLiteral("Command18(1)"));
    QCOMPARE(form->drill().State().CurrentSeat, qint16(2));
    QVERIFY(form->IsVisible(QStringLiteral("Picture5(1)")));
    QVERIFY(!form->IsVisible(QStringLiteral("Picture5(0)")));
    QVERIFY(lines(QStringLiteral("はなこ_0314_1025.REC")).last().startsWith(QStringLiteral("レベル01,'メニューへもどる'")));
    QVERIFY(lines(TaroRecord).last().contains(QStringLiteral(",○,")));
    answer(3, true);
    QCOMPARE(form->drill().State().CurrentSeat, qint16(3));
}

// Seat 1's keypad runs digits 0 to 9 upwards from index 0. Seats 2 and 3 run downwards: a digit
// there is 19 or 29 minus the index, so index 15 gives 19 - 15 = 4.
void TestSeatFlow::keypadTypesIntoItsOwnSeat_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("digit");
    QTest::newRow("seat 1 first") << 0 << 1 << "0";
    QTest::newRow("seat 1 last") << 9 << 1 << "9";
    QTest::newRow("seat 2 leftmost") << 19 << 2 << "0";
    QTest::newRow("seat 2 rightmost") << 10 << 2 << "9";
    QTest::newRow("seat 2 middle") << 15 << 2 << "4";
    QTest::newRow("seat 3 leftmost") << 29 << 3 << "0";
    QTest::newRow("seat 3 rightmost") << 20 << 3 << "9";
}

// Every seat is started and put on level 1 so that all the keypads are live. Only the chosen
// seat's quotient box is seeded with 1, and only that box gains the digit.
void TestSeatFlow::keypadTypesIntoItsOwnSeat()
{
    QFETCH(int, index);
    QFETCH(int, seat);
    QFETCH(QString, digit);
    for (int s = 1; s <= SeatCount; ++s) {
        start(s, QStringLiteral("p%1").arg(s));
        chooseLevel(s, 1);
    }
    form->SetText(ControlName("Text1", seat - 1), QStringLiteral("1"));
    click(ControlName("Command6", index));
    for (int s = 1; s <= SeatCount; ++s)
        QCOMPARE(text(ControlName("Text1", s - 1)), s == seat ? QStringLiteral("1") + digit : QString());
}

// Command15 with no earlier answer leaves the quotient box empty.
void TestSeatFlow::eraseAndPreviousAnswer()
{
    start(1, Taro);
    chooseLevel(1, 5);
    click(QStringLiteral("Command15(0)"));
    QCOMPARE(text(QStringLiteral("Text1(0)")), QString());
    typeDigits(1, QStringLiteral("77"));
    click(QStringLiteral("Text3(0)"));
    typeDigits(1, QStringLiteral("1"));
    // Command7 empties both boxes but keeps the remainder box active (ActiveBox 1, as in the empty
    // quotient test), so the quotient box has to be clicked before typing again.
    click(QStringLiteral("Command7(0)"));
    QCOMPARE(text(QStringLiteral("Text1(0)")), QString());
    QCOMPARE(text(QStringLiteral("Text3(0)")), QString());
    QCOMPARE(seat(1).ActiveBox, qint16(1));

    click(QStringLiteral("Text1(0)"));
    typeDigits(1, QStringLiteral("99"));
    click(QStringLiteral("Text3(0)"));
    typeDigits(1, QStringLiteral("8"));
    click(QStringLiteral("Command5(0)"));   // 99 is never right at level 5
    QCOMPARE(text(QStringLiteral("Text1(0)")), QString());
    // After a wrong check has emptied the quotient box, Command15 brings back both texts of that
    // wrong answer.
    click(QStringLiteral("Command15(0)"));
    QCOMPARE(text(QStringLiteral("Text1(0)")), QStringLiteral("99"));
    QCOMPARE(text(QStringLiteral("Text3(0)")), QStringLiteral("8"));
}

void TestSeatFlow::boxClicksSwitchTheActiveBox()
{
    start(1, Taro);
    chooseLevel(1, 1);
    // Clicking a box swaps the active and inactive colours and sends keypad digits only to that
    // box.
    click(QStringLiteral("Text3(0)"));
    QCOMPARE(form->BackColor(QStringLiteral("Text3(0)")), ActiveBoxColor);
    QCOMPARE(form->BackColor(QStringLiteral("Text1(0)")), InactiveBoxColor);
    typeDigits(1, QStringLiteral("5"));
    QCOMPARE(text(QStringLiteral("Text3(0)")), QStringLiteral("5"));
    QCOMPARE(text(QStringLiteral("Text1(0)")), QString());

    // A menu return and a new level give the quotient box back.
    click(QStringLiteral("Command18(0)"));
    chooseLevel(1, 2);
    typeDigits(1, QStringLiteral("3"));
    QCOMPARE(text(QStringLiteral("Text1(0)")), QStringLiteral("3"));
    QCOMPARE(form->BackColor(QStringLiteral("Text1(0)")), ActiveBoxColor);

    // Clicking seat 2's start picture puts keyboard focus in its Text2 box.
    click(QStringLiteral("Picture8(1)"));
    QCOMPARE(QApplication::focusWidget(), form->control(QStringLiteral("Text2(1)")));
}

void TestSeatFlow::primaryFailureLeavesTheSeatAsItWas()
{
    start(1, Taro);
    chooseLevel(1, 3);
    typeDigits(1, QStringLiteral("12"));
    // Every open of the primary copy fails, so the check is tried Drill::MaxWriteAttempts times.
    // It then gives up with no message, no beep and no try counted. The previous answer stays
    // empty, the typed 12 is kept, and every handle is closed.
    files->FailOn(testing::FailingFiles::Op::Open, Files::PrimaryHandle);
    const int beepsBefore = dialogs.Beeps;
    click(QStringLiteral("Command5(0)"));
    QCOMPARE(files->Failures(), Drill::MaxWriteAttempts);
    QVERIFY(dialogs.Messages.isEmpty());
    QCOMPARE(dialogs.Beeps, beepsBefore);
    QCOMPARE(seat(1).SeatWork.Get(TryCountSlot(1)), 0.0f);
    QCOMPARE(seat(1).LastQuotientText, QString());
    QCOMPARE(text(QStringLiteral("Text1(0)")), QStringLiteral("12"));
    QVERIFY(files->OpenHandles().isEmpty());

    // The medium is back: the same click works, as the question's first try.
    files->Heal();
    click(QStringLiteral("Command5(0)"));
    QCOMPARE(seat(1).SeatWork.Get(TryCountSlot(1)), 1.0f);
    QCOMPARE(lines(TaroRecord).size(), 3);

    // The menu action gives up silently and leaves the problem page.
    files->FailOn(testing::FailingFiles::Op::Open, Files::PrimaryHandle);
    click(QStringLiteral("Command18(0)"));
    QVERIFY(!form->IsVisible(QStringLiteral("Picture5(0)")));
    QVERIFY(dialogs.Messages.isEmpty());

    // A level start reports it.
    files->Heal();
    // This second menu click succeeds now that the medium is healed, which puts the level menu up
    // for the failing level start below.
    click(QStringLiteral("Command18(0)"));
    files->FailOn(testing::FailingFiles::Op::WriteLine, Files::PrimaryHandle);
    chooseLevel(1, 4);
    QCOMPARE(dialogs.Messages, QStringList{FloppyMessage});
    QVERIFY(form->IsVisible(QStringLiteral("Picture5(0)")));
    // The failed level start keeps the level menu showing and closes its handles.
    QVERIFY(files->OpenHandles().isEmpty());
}

void TestSeatFlow::retryWritesEachLineOnce()
{
    // Two drive lines give a primary record on A and a backup on B.
    writeRecDrv({QStringLiteral("A:\\"), QStringLiteral("B:\\")});
    Reload();
    start(1, Taro);
    chooseLevel(1, 1);
    // The primary write fails twice and the backup write once before both succeed. The primary
    // record still holds three lines, and the backup, named after the pupil alone, holds the same
    // lines.
    files->FailOn(testing::FailingFiles::Op::WriteLine, Files::PrimaryHandle, 2);
    files->FailOn(testing::FailingFiles::Op::WriteLine, Files::BackupHandle, 1);
    answer(1, false);
    QCOMPARE(seat(1).SeatWork.Get(TryCountSlot(1)), 1.0f);
    const QStringList record = lines(TaroRecord);
    QCOMPARE(record.size(), 3);
    QFile backup(dir->filePath(QStringLiteral("drives/B/たろう.dat")));
    QVERIFY(backup.open(QIODevice::ReadOnly));
    const QStringList backupLines = DecodeCp932(backup.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(backupLines, record);
}

void TestSeatFlow::backupFailingAloneDoesNotStopTheCheck()
{
    writeRecDrv({QStringLiteral("A:\\"), QStringLiteral("B:\\")});
    Reload();
    start(1, Taro, 5);
    chooseLevel(1, 2);
    // Only the backup fails to open. The answer is still accepted, the seat moves on, and the
    // primary record gains its line without any message.
    files->FailOn(testing::FailingFiles::Op::Open, Files::BackupHandle);
    answer(1, true);
    QCOMPARE(seat(1).QuestionNumber(), 2);
    QCOMPARE(lines(TaroRecord).size(), 3);
    QVERIFY(files->OpenHandles().isEmpty());
    QVERIFY(dialogs.Messages.isEmpty());

    // At the end of the set the menu line reaches the primary copy, and the
    // level menu lies ready beneath the result page, not the finished problem.
    for (int q = 2; q <= 5; ++q)
        answer(1, true);
    QVERIFY(form->IsVisible(QStringLiteral("Picture9(0)")));
    QVERIFY(form->IsVisible(QStringLiteral("Picture5(0)")));
    QVERIFY(lines(TaroRecord).last().startsWith(QStringLiteral("レベル01,'メニューへもどる','")));
    QVERIFY(files->OpenHandles().isEmpty());
}

void TestSeatFlow::levelStartClearsTheWholeSet()
{
    start(1, Taro);
    chooseLevel(1, 1);
    // A mark far into the set and a missed count of 4 are planted directly. Starting the same
    // level again clears both and goes back to question 1.
    seat(1).SeatWork.Set(MarkSlot(150), float(MarkWrongThrice));
    seat(1).MissedCount = 4;
    click(QStringLiteral("Command18(0)"));
    chooseLevel(1, 1);
    QCOMPARE(seat(1).SeatWork.Get(MarkSlot(150)), 0.0f);
    QCOMPARE(seat(1).MissedCount, qint16(0));
    QCOMPARE(seat(1).QuestionNumber(), 1);
}

void TestSeatFlow::quitAsksFirst()
{
    // The fake answers its questions in order: the first click is refused and quits nothing, and
    // the second is accepted and quits once. The prompt is matched exactly, including its \r
    // break.
    dialogs.Answers = {false, true};
    click(QStringLiteral("Command8(0)"));
    QCOMPARE(dialogs.Questions, QStringList{QStringLiteral("「ポルテナ」を終わります。\rみなさん　おわりましたか？")});
    QCOMPARE(dialogs.QuitCalls, 0);
    click(QStringLiteral("Command8(0)"));
    QCOMPARE(dialogs.QuitCalls, 1);
}

QTEST_MAIN(TestSeatFlow)
#include "tst_seatflow.moc"
