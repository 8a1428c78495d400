// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill/drill.h"

#include "board/board.h"
#include "drill/show_next_problem.h"
#include "problems/answers.h"
#include "state/levels.h"
#include "records/record_files.h"
#include "records/record_folders.h"
#include "records/record_format.h"
#include "drill/controls.h"
#include "drill/show_next_problem.h"

#include <algorithm>

namespace portena {

namespace {

// These values are kept in Seat::ActiveBox. AppendToActiveBox types into the remainder box for any
// value other than QuotientBox.
constexpr int QuotientBox = 0;
constexpr int RemainderBox = 1;
// The question counts that Option1, Option2 and Option3 choose in StartSeat.
constexpr int QuestionsIfFive = 5;
constexpr int QuestionsIfEight = 8;
constexpr int QuestionsIfTen = 10;

// Where the verdict mark goes, left of the problem line of the seat's panel.
constexpr int MarkX = 65;
// FillRect includes both corners, so the cover is a square 27 pixels wide starting at the mark's
// position.
constexpr int MarkCoverSize = 26;
const QColor MarkColor{255, 0, 0};

// How often the flash looks at the clock: often enough to end within a few
// milliseconds of the second changing, seldom enough to leave the processor idle.
constexpr int FlashPollMilliseconds = 10;

// The seed is the minutes and seconds of the time text "HH:MM:SS".
constexpr int MinutesPosition = 3;
// "09:41:27" gives "4127" and so the seed 4127; seeds therefore range from 0 to 5959, and the hour
// plays no part.
constexpr int SecondsPosition = 6;
constexpr int FieldLength = 2;

// A question gets this many tries.
constexpr int MaxTries = 3;

bool IsSeatIndex(int index) { return index >= 0 && index < SeatCount; }

QString Name(SeatControl control, int index) { return ControlName(control, index); }


} // namespace

Drill::Drill(Platform platform, Board& board, Controls& controls)
    : platform_(platform), board_(board), controls_(controls)
{
}

// Index covers the keys of every seat in turn. An index out of range returns seat 0, which
// Command6_Click ignores.
Drill::DigitKey Drill::DigitKeyOf(int index)
{
    if (index < 0 || index >= DigitKeyCount)
        return {0, -1};
    const int seatIndex = index / DigitsPerSeat;
    const int position = index % DigitsPerSeat;
    // Seats 2 and 3 number their keys from right to left.
    const int digit = seatIndex == 0 ? position : DigitsPerSeat - 1 - position;
    return {seatIndex + 1, digit};
}

// This is the inverse of DigitKeyOf and does no range check on seat or digit.
int Drill::DigitKeyIndex(int seat, int digit)
{
    const int seatIndex = seat - 1;
    return seatIndex * DigitsPerSeat + (seatIndex == 0 ? digit : DigitsPerSeat - 1 - digit);
}

// The random source is seeded before the record folders load, so every problem of the run comes
// from this seed.
void Drill::Load()
{
    const QString time = platform_.clock.TimeText();
    const QString seedText = time.mid(MinutesPosition, FieldLength) + time.mid(SecondsPosition, FieldLength);
    platform_.random.Seed(seedText.toUInt());
    LoadRecordFolders(state_, platform_.files);
}

// An empty name box does nothing. A click on a waiting seat is taken by TakeWaitingClick, and a
// remembered event is retried in place of a new start, so the name typed now is not used then.
void Drill::Command19_Click(int index)
{
    if (!IsSeatIndex(index))
        return;
    const QString name = controls_.Text(Name(SeatControl::Text2, index));
    if (name.isEmpty())
        return;
    if (TakeWaitingClick(index))
        return;
    const FileEvent event(platform_.files);
    if (!RetryGivenUp(index))
        StartSeat(index, name, {});
}

// The seat's number is its index plus one.
void Drill::StartSeat(int index, const QString& name, const QString& recordFile)
{
    const int s = index + 1;
    if (const FileResult<> created = CreateSeatRecords(state_, s, name, platform_.clock, platform_.files, recordFile);
        !created) {
        const Seat& seat = state_.seat(s);
        // The record line counts as given up only when the header was not written to the file the
        // seat now names.
        Remember(index, created.error(), {GivenUpEvent::Kind::Start, name, seat.RecordFile, 0, 0, false, {}},
                 seat.HeaderWrittenTo != seat.RecordFile);
        platform_.dialogs.MessageOk(FloppyMessage, {s, created.error().detail});
        return;
    }
    givenUp_[std::size_t(index)].reset();
    controls_.SetVisible(Name(SeatControl::Picture8, index), false);
    Seat& seat = state_.seat(s);
    // With no option button chosen, QuestionCount keeps its earlier value.
    if (controls_.Value(Name(SeatControl::Option1, index)))
        seat.QuestionCount = QuestionsIfFive;
    else if (controls_.Value(Name(SeatControl::Option2, index)))
        seat.QuestionCount = QuestionsIfEight;
    else if (controls_.Value(Name(SeatControl::Option3, index)))
        seat.QuestionCount = QuestionsIfTen;
}

void Drill::LevelButton_Click(int level, int index)
{
    Q_ASSERT_X(IsLevel(level), "LevelButton_Click", "a button of no level");
    if (!IsSeatIndex(index) || TakeWaitingClick(index))
        return;
    const FileEvent event(platform_.files);
    if (RetryGivenUp(index))
        return;
    GivenUpEvent start;
    start.kind = GivenUpEvent::Kind::LevelStart;
    start.level = level;
    // The start time and the line are fixed here and carried in the event, so a later retry writes
    // the original moment.
    start.startTime = RoundHalfEven(platform_.clock.SecondsSinceMidnight());
    start.text = LevelStartLine(level, platform_.clock.TimeText());
    StartLevel(index, std::move(start));
}

void Drill::StartLevel(int index, GivenUpEvent event)
{
    const int s = index + 1;
    Seat& seat = state_.seat(s);
    // CurrentSeat and the level are set before the append: AppendRecordLine and ShowNextProblem
    // work on them, and a retry through the same event sets them again.
    state_.CurrentSeat = qint16(s);
    seat.SeatLevel = qint16(event.level);
    seat.StartTime = event.startTime;
    if (const FileResult<> appended = AppendRecordLine(state_, s, event.text, platform_.files,
                                                       BackupRule::MustSucceed, &event.primaryWritten);
        !appended) {
        const QString detail = appended.error().detail;
        // When the primary copy got the line, only the backup failed, and the seat is not put to
        // waiting.
        const bool recordLineGivenUp = !event.primaryWritten;
        Remember(index, appended.error(), std::move(event), recordLineGivenUp);
        platform_.dialogs.MessageOk(FloppyMessage, {s, detail});
        return;
    }
    givenUp_[std::size_t(index)].reset();
    // A new set: nothing of an earlier set, however long, may leak into it.
    seat.SeatWork.Clear();
    // The missed count starts again with the set, as ShowResultPage reads it at the end.
    seat.MissedCount = 0;
    ShowNextProblem(state_, board_, controls_, platform_.clock, platform_.random);
    for (const SeatControl control :
         {SeatControl::Text1, SeatControl::Text3, SeatControl::Command5, SeatControl::Picture6})
        controls_.SetVisible(Name(control, index), true);
    controls_.SetVisible(Name(SeatControl::Picture5, index), false);
}

bool Drill::MenuAction(int index, const QString& line)
{
    const int s = index + 1;
    state_.CurrentSeat = qint16(s);
    // A retry passes the line it remembered, so it keeps its first time text; a new action stamps
    // the current time.
    const QString text = line.isEmpty() ? MenuReturnLine(platform_.clock.TimeText()) : line;
    // With the line safe in the primary copy, a failing backup must not keep
    // the level menu away: at the end of a set the finished problem would
    // lie open beneath the result page, to be answered a second time.
    bool backupLetGo = false;
    if (const FileResult<> appended =
            AppendRecordLine(state_, s, text, platform_.files, BackupRule::MayFail, nullptr, &backupLetGo);
        !appended) {
        // The backup copy may fail here, so only the record file's line
        // fails the action.
        Remember(index, appended.error(), {GivenUpEvent::Kind::Menu, text, {}, 0, 0, false, {}}, true);
        // On failure the level menu stays hidden and the remembered event can put it up later.
        return false;
    }
    givenUp_[std::size_t(index)].reset();
    if (backupLetGo)
        CountBackupLetGo();
    controls_.SetVisible(Name(SeatControl::Picture5, index), true);
    return true;
}

void Drill::CountBackupLetGo()
{
    // The count is kept even with no viewer, and Command20_Click hands it over when the viewer
    // opens.
    ++backupLinesMissed_;
    if (viewer_)
        viewer_->SetBackupLinesMissed(backupLinesMissed_);
}

void Drill::Remember(int index, const FileError& error, GivenUpEvent event, bool recordLineGivenUp)
{
    // An error that cannot land later keeps no event, so the seat's next click starts afresh.
    if (!error.mayLandLater)
        return;
    givenUp_[std::size_t(index)] = std::move(event);
    if (recordLineGivenUp)
        SetWaiting(index, state_.seat(index + 1).RecordFile);
}

void Drill::SetWaiting(int index, const QString& file)
{
    waitingFor_[std::size_t(index)] = file;
    // An empty file name ends the waiting and hides Label5.
    controls_.SetVisible(Name(SeatControl::Label5, index), !file.isEmpty());
}

bool Drill::TakeWaitingClick(int index)
{
    // Whenever the seat was waiting, the click is used up: while writes are still pending it is
    // ignored; otherwise the waiting ends and the remembered event is retried instead of the
    // click's own action.
    if (!Waiting(index))
        return false;
    if (platform_.files.WritesPending(waitingFor_[std::size_t(index)]))
        return true;
    SetWaiting(index, {});
    const FileEvent event(platform_.files);
    RetryGivenUp(index);
    return true;
}

void Drill::ResolveWaitingSeats()
{
    // Seats whose writes are still pending stay waiting.
    for (int index = 0; index < SeatCount; ++index)
        TakeWaitingClick(index);
}

bool Drill::RetryGivenUp(int index)
{
    // A copy is taken because the handlers called below reset or replace this entry.
    const std::optional<GivenUpEvent> event = givenUp_[std::size_t(index)];
    if (!event)
        return false;
    // True is returned whenever an event existed, even when the retry fails and the handler
    // remembers it again.
    switch (event->kind) {
    case GivenUpEvent::Kind::Start:
        StartSeat(index, event->text, event->recordFile);
        break;
    case GivenUpEvent::Kind::LevelStart:
        StartLevel(index, *event);
        break;
    case GivenUpEvent::Kind::Check: {
        state_.CurrentSeat = qint16(index + 1);
        // Elapsed time is brought up to date for the record, while the answer line keeps the times
        // it was built with. If the primary copy does not open, the event stays for the next
        // click.
        UpdateElapsedTime(state_, platform_.clock);
        AnswerRecord record(state_, index + 1, platform_.files);
        if (record.OpenPrimary())
            FinishCheck(index, record, event->answer);
        break;
    }
    case GivenUpEvent::Kind::Menu:
        MenuAction(index, event->text);
        break;
    }
    return true;
}

void Drill::Command18_Click(int index)
{
    if (!IsSeatIndex(index) || TakeWaitingClick(index))
        return;
    const FileEvent event(platform_.files);
    // With nothing to retry, the menu action writes a fresh line.
    if (!RetryGivenUp(index))
        MenuAction(index);
}

void Drill::Command2_Click(int index)
{
    if (!IsSeatIndex(index))
        return;
    controls_.SetVisible(Name(SeatControl::Picture7, index), false);
    // The missed count is cleared with the end-of-set page.
    state_.seat(index + 1).MissedCount = 0;
}

void Drill::Command10_Click(int index)
{
    if (IsSeatIndex(index))
        controls_.SetVisible(Name(SeatControl::Picture9, index), false);
}

void Drill::Command20_Click()
{
    if (!viewer_)
        return;
    viewer_->SetBackupLinesMissed(backupLinesMissed_);
    viewer_->Open(state_.RecordDrive);
}

void Drill::Command8_Click(int)
{
    if (!platform_.dialogs.AskYesNo(QuitQuestion))
        return;
    // Lines reported written are down already; a line given up on may still
    // land, and is given the time to, with the window painting.
    Files& files = platform_.files;
    // The first wait shows nothing; only writes still pending after it bring up the painting wait.
    // The program quits in either case.
    if (!files.WaitForWrites(QuitWaitUntold))
        platform_.dialogs.WaitWhile(WritesPendingMessage, QuitWaitForWrites, [&files] { return files.WritesPending(); });
    platform_.dialogs.Quit();
}

void Drill::Command5_Click(int index)
{
    if (!IsSeatIndex(index) || TakeWaitingClick(index))
        return;
    const int s = index + 1;
    // The ten attempts and the menu action at the end of a set share one
    // wait for locks.
    const FileEvent event(platform_.files);
    if (RetryGivenUp(index))
        return;
    Seat& seat = state_.seat(s);
    state_.CurrentSeat = qint16(s);
    UpdateElapsedTime(state_, platform_.clock);
    // Both times come from one reading of the elapsed time, taken before the record opens.
    const int totalSeconds = seat.ElapsedTime;
    const int questionSeconds = seat.ElapsedTime - seat.ProblemShownTime;

    AnswerRecord record(state_, s, platform_.files);
    if (!record.OpenPrimary())
        return;
    const QString quotientText = controls_.Text(Name(SeatControl::Text1, index));
    // An empty quotient gives up the opened record and asks for an answer; an empty remainder is
    // checked as it stands.
    if (quotientText.isEmpty()) {
        record.Abandon();
        platform_.dialogs.MessageOk(EmptyAnswerMessage, {s, {}});
        return;
    }
    const QString remainderText = controls_.Text(Name(SeatControl::Text3, index));
    const int q = seat.QuestionNumber();
    // The stored try count plus one, so a question's first check is try 1.
    const int tryNumber = int(seat.SeatWork.Get(TryCountSlot(q))) + 1;
    const bool right = IsRightAnswer(quotientText, remainderText, seat.SeatWork.Get(QuotientSlot(q)),
                                     seat.SeatWork.Get(RemainderSlot(q)));
    FinishCheck(index, record,
                {CheckedAnswer{CheckedAnswerLine(seat.ProblemText, quotientText, remainderText, right, totalSeconds,
                                                 questionSeconds),
                               quotientText, remainderText, right, q, tryNumber}});
}

void Drill::FinishCheck(int index, AnswerRecord& record, const CheckedAnswer& answer)
{
    const int s = index + 1;
    // On a failed write the seat stays as it was. Only a line that may still land is remembered,
    // with the seat waiting on its record file.
    if (!record.Write(answer.line)) {
        // The seat stays as it was; the pupil can check again.
        if (record.MayLandLater()) {
            givenUp_[std::size_t(index)] = GivenUpEvent{GivenUpEvent::Kind::Check, {}, {}, 0, 0, false, answer};
            SetWaiting(index, state_.seat(s).RecordFile);
        }
        return;
    }
    givenUp_[std::size_t(index)].reset();
    if (record.BackupLetGo())
        CountBackupLetGo();
    Seat& seat = state_.seat(s);
    SetActiveBox(s, QuotientBox);
    // The try count is stored only once the line is written, so a failed write does not use up a
    // try.
    seat.SeatWork.Set(TryCountSlot(answer.question), float(answer.tryNumber));
    // Kept for Command15_Click to put back.
    seat.LastQuotientText = answer.quotientText;
    seat.LastRemainderText = answer.remainderText;
    if (answer.right)
        RightAnswer(index, answer.question, answer.tryNumber);
    else
        WrongAnswer(index, answer.question, answer.tryNumber);
}

void Drill::RightAnswer(int index, int q, int tryNumber)
{
    const int s = index + 1;
    Seat& seat = state_.seat(s);
    // The mark is printed and flashed before the slot is set and before any next problem is drawn.
    PrintMark(s, RightMark);
    FlashVerdict(s);
    seat.SeatWork.Set(MarkSlot(q), float(tryNumber == 1 ? MarkFirstTry : MarkLaterTry));
    // With QuestionCount 5, questions 1 to 4 go on to the next problem; question 5 shows the
    // result page and writes the menu line.
    if (q < seat.QuestionCount) {
        ShowNextProblem(state_, board_, controls_, platform_.clock, platform_.random);
        return;
    }
    ShowResultPage(s, q);
    MenuAction(index);
}

void Drill::WrongAnswer(int index, int q, int tryNumber)
{
    const int s = index + 1;
    Seat& seat = state_.seat(s);
    PrintMark(s, WrongMark);
    // MissedCount counts questions with any wrong try, not tries: two wrong tries on one question
    // add 1.
    if (seat.MissCounted == 0) {
        ++seat.MissedCount;
        seat.MissCounted = 1;
    }
    FlashVerdict(s);
    controls_.SetText(Name(SeatControl::Text1, index), QString());
    controls_.SetText(Name(SeatControl::Text3, index), QString());
    SetActiveBox(s, QuotientBox);
    // The third wrong try marks the question wrong thrice and moves on to the next problem.
    if (tryNumber >= MaxTries) {
        seat.SeatWork.Set(MarkSlot(q), float(MarkWrongThrice));
        ShowNextProblem(state_, board_, controls_, platform_.clock, platform_.random);
    }
}

void Drill::PrintMark(int seat, const QString& mark)
{
    board_.CurrentX = MarkX;
    board_.CurrentY = SeatBandOffset(seat) + ProblemLineY;
    board_.ForeColor = MarkColor;
    // The mark is drawn in whatever FontSize the board holds at the time.
    board_.Print(mark);
}

void Drill::FlashVerdict(int seat)
{
    // The first Refresh puts the mark on screen before the beep and the wait, which block the
    // handler.
    board_.Refresh();
    platform_.dialogs.Beep();
    // The mark stays until the time text has changed twice: one to two seconds.
    Clock& clock = platform_.clock;
    // The first change may come at once, so waiting for two changes keeps the mark up for at least
    // one whole second.
    for (int change = 0; change < 2; ++change) {
        const QString before = clock.TimeText();
        while (clock.TimeText() == before)
            clock.Sleep(FlashPollMilliseconds);
    }
    const int y = SeatBandOffset(seat) + ProblemLineY;
    // The panel colour covers the mark without touching the problem line.
    board_.FillRect(MarkX, y, MarkX + MarkCoverSize, y + MarkCoverSize, PanelColor);
    board_.Refresh();
}

void Drill::ShowResultPage(int s, int q)
{
    const int index = s - 1;
    const int missed = state_.seat(s).MissedCount;
    if (missed == 0) {
        controls_.SetVisible(Name(SeatControl::Picture9, index), true);
        return;
    }
    // With q = 5 and 2 missed, this gives "出題数(5) " with three right marks and then two wrong
    // marks, grouped rather than in question order.
    const int wrong = std::min(missed, q);
    const QString result = QStringLiteral("出題数(%1) ").arg(q) + RightMark.repeated(q - wrong) +
                           WrongMark.repeated(wrong);
    controls_.SetText(Name(SeatControl::Label2, index), result);
    controls_.SetVisible(Name(SeatControl::Picture7, index), true);
}

void Drill::SetActiveBox(int seat, int box)
{
    const int index = seat - 1;
    state_.seat(seat).ActiveBox = qint16(box);
    // Only the box named by box turns pink; the other turns white.
    controls_.SetBackColor(Name(SeatControl::Text1, index), box == QuotientBox ? ActiveBoxColor : InactiveBoxColor);
    controls_.SetBackColor(Name(SeatControl::Text3, index), box == RemainderBox ? ActiveBoxColor : InactiveBoxColor);
}

void Drill::AppendToActiveBox(int seat, const QString& character)
{
    const int index = seat - 1;
    const QString box =
        Name(state_.seat(seat).ActiveBox == QuotientBox ? SeatControl::Text1 : SeatControl::Text3, index);
    // The character is added to the box's current text, with no length limit.
    controls_.SetText(box, controls_.Text(box) + character);
}

void Drill::Command6_Click(int index)
{
    const DigitKey key = DigitKeyOf(index);
    if (key.seat == 0)
        return;
    // The seat comes from the key's index, not from CurrentSeat.
    AppendToActiveBox(key.seat, QString::number(key.digit));
}

void Drill::Command7_Click(int index)
{
    if (!IsSeatIndex(index))
        return;
    // Both boxes are cleared, and the active box stays as it was.
    controls_.SetText(Name(SeatControl::Text1, index), QString());
    controls_.SetText(Name(SeatControl::Text3, index), QString());
}

void Drill::Command11_Click(int index)
{
    // A point is appended like a digit, as often as it is pressed.
    if (IsSeatIndex(index))
        AppendToActiveBox(index + 1, QStringLiteral("."));
}

void Drill::Command15_Click(int index)
{
    if (!IsSeatIndex(index))
        return;
    const Seat& seat = state_.seat(index + 1);
    // These are the texts of the seat's last written check, set in FinishCheck.
    controls_.SetText(Name(SeatControl::Text1, index), seat.LastQuotientText);
    controls_.SetText(Name(SeatControl::Text3, index), seat.LastRemainderText);
}

void Drill::Text1_Click(int index)
{
    // Clicking a box makes the keypad type into it.
    if (IsSeatIndex(index))
        SetActiveBox(index + 1, QuotientBox);
}

void Drill::Text3_Click(int index)
{
    if (IsSeatIndex(index))
        SetActiveBox(index + 1, RemainderBox);
}

void Drill::Picture8_Click(int index)
{
    // Clicking the name page moves the focus to its name box.
    if (IsSeatIndex(index))
        controls_.SetFocus(Name(SeatControl::Text2, index));
}

} // namespace portena
