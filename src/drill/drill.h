// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The event handlers of the main window. Each runs to completion on the one
// user-interface thread; the widgets only forward their clicks here.

#include "records/record_files.h"
#include "state/seat_state.h"
#include "platform/platform.h"

#include <array>
#include <chrono>
#include <optional>

namespace portena {

class Board;
class Controls;

// The record viewer window, as the main window's handler sees it.
class RecordViewerHost {
public:
    virtual ~RecordViewerHost() = default;
    // Lists the folder, empties the text and shows the viewer modally.
    // Returns false, showing nothing, when the folder cannot be listed.
    virtual bool Open(const QString& recordDrive) = 0;
    // Lines of this run that a backup copy let go, for the teacher to see.
    virtual void SetBackupLinesMissed(int lines) = 0;
};

inline const QString FloppyMessage = QStringLiteral("データ記録用フロッピーディスクをセットしてください。");
// Label5 of a seat whose line is still on its way to a share.
inline const QString WritingCaption = QStringLiteral("きろくを書いています…\nすこし まってね");
inline const QString EmptyAnswerMessage = QStringLiteral("こたえをタイプしてください。");
inline const QString QuitQuestion =
    QStringLiteral("「ポルテナ」を終わります。\rみなさん　おわりましたか？");

// The longest that quitting waits for a line still on its way to a share
// that stopped answering; a line not down by then was never reported written.
inline constexpr std::chrono::seconds QuitWaitForWrites{15};
// A close handed over with the last line is done within this; only a share
// that stopped answering keeps the teacher waiting, told so.
inline constexpr std::chrono::milliseconds QuitWaitUntold{50};
// "%1": the seconds left.
inline const QString WritesPendingMessage =
    QStringLiteral("記録をまだ書きこんでいます。\r書き終わるまで待ってから終わります（あと%1秒）。");

inline constexpr int DigitsPerSeat = 10;
inline constexpr int DigitKeyCount = SeatCount * DigitsPerSeat;

class Drill {
public:
    static constexpr int MaxWriteAttempts = AnswerRecord::MaxAttempts;

    Drill(Platform platform, Board& board, Controls& controls);

    void SetViewer(RecordViewerHost* viewer) { viewer_ = viewer; }

    // Form1 Load, after the window has been sized and placed.
    void Load();

    void Command19_Click(int index);                 // Start
    void LevelButton_Click(int level, int index);    // the level table's buttons
    void Command18_Click(int index);                 // menu from the problem page
    void Command2_Click(int index);                  // leave the result page
    void Command10_Click(int index);                 // leave the all-correct page
    void Command20_Click();                          // record viewer
    void Command8_Click(int index);                  // quit
    void Command5_Click(int index);                  // answer check
    void Command6_Click(int index);                  // digit keys 0..29
    void Command7_Click(int index);                  // erase
    void Command11_Click(int index);                 // point
    void Command15_Click(int index);                 // previous answer
    void Text1_Click(int index);
    void Text3_Click(int index);
    void Picture8_Click(int index);
    // Run every few tenths of a second: a seat whose line was given up on
    // goes on once nothing is on its way in its record file's folder any
    // more, as after its own write (landed: done; else written now, or
    // failed as any write fails). Other folders' shares are not waited for.
    void ResolveWaitingSeats();
    // The seat's line is on its way: the seat says so and takes no event.
    bool Waiting(int index) const { return !waitingFor_[std::size_t(index)].isEmpty(); }

    // Lines of this run that the primary copy took and a backup copy let go:
    // the backup is behind by that many.
    int BackupLinesMissed() const { return backupLinesMissed_; }

    DrillState& State() { return state_; }
    const DrillState& State() const { return state_; }

    // Seat and digit of a digit key, or {0, -1} outside 0..29.
    struct DigitKey {
        int seat;
        int digit;
    };
    static DigitKey DigitKeyOf(int index);
    static int DigitKeyIndex(int seat, int digit);

private:
    // What an answer check wrote and what it goes on with.
    struct CheckedAnswer {
        QString line;
        QString quotientText;
        QString remainderText;
        bool right = false;
        int question = 0;
        int tryNumber = 0;
    };
    // An event of a seat whose line was given up on while the share had
    // not answered: it may land later. The seat's next click that writes is
    // this event again, with the same line, whichever button it was, until
    // it succeeds; the layer underneath answers a line that landed meanwhile
    // without writing it twice. The seat stayed as it was, so the pupil's
    // retry is this same event.
    struct GivenUpEvent {
        enum class Kind { Start, LevelStart, Check, Menu };
        Kind kind = Kind::Start;
        QString text;                  // the line; for a Start, the name
        QString recordFile;            // a Start's record file
        int level = 0;                 // a level start's level and time
        qint32 startTime = 0;
        bool primaryWritten = false;   // a level start's line is in the primary copy
        CheckedAnswer answer;
    };

    // Runs the seat's given-up event again; false when it has none.
    bool RetryGivenUp(int index);
    void StartSeat(int index, const QString& name, const QString& recordFile);
    void StartLevel(int index, GivenUpEvent event);
    void FinishCheck(int index, AnswerRecord& record, const CheckedAnswer& answer);
    // line: the menu-return line of a given-up menu action, written again.
    bool MenuAction(int index, const QString& line = {});
    // Keeps the event for the seat's next click when its failure may land
    // later. The seat waits for it only when the record file's line was
    // given up on: a backup copy given up on is a failed backup copy, as
    // the seat flow has it, and holds no seat.
    void Remember(int index, const FileError& error, GivenUpEvent event, bool recordLineGivenUp);
    void CountBackupLetGo();
    // file: the record file whose folder the seat waits for; empty: none.
    void SetWaiting(int index, const QString& file);
    // A click that writes, on a waiting seat: runs its event again once
    // nothing is on its way in the folder it waits for, else does nothing.
    // True when the seat waited.
    bool TakeWaitingClick(int index);
    void AppendToActiveBox(int seat, const QString& character);
    void SetActiveBox(int seat, int box);
    void RightAnswer(int index, int q, int tryNumber);
    void WrongAnswer(int index, int q, int tryNumber);
    void PrintMark(int seat, const QString& mark);
    void FlashVerdict(int seat);
    void ShowResultPage(int seat, int q);

    Platform platform_;
    Board& board_;
    Controls& controls_;
    RecordViewerHost* viewer_ = nullptr;
    DrillState state_;
    std::array<std::optional<GivenUpEvent>, SeatCount> givenUp_;
    int backupLinesMissed_ = 0;
    std::array<QString, SeatCount> waitingFor_;
};

} // namespace portena
