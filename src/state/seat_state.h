// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The state of the three seats. It lives as long as the program and is never
// saved; the record files are the only output.

#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

namespace portena {

class Clock;

inline constexpr int SeatCount = 3;

// Slots of the work table for question q: ten slots 10q+1 .. 10q+10.
inline constexpr int QuestionNumberSlot = 1;
inline constexpr int QuotientSlot(int q) { return 10 * q + 1; }
inline constexpr int RemainderSlot(int q) { return 10 * q + 2; }
inline constexpr int UnusedSlotA(int q) { return 10 * q + 3; }
inline constexpr int UnusedSlotB(int q) { return 10 * q + 4; }
inline constexpr int MarkSlot(int q) { return 10 * q + 6; }
inline constexpr int TryCountSlot(int q) { return 10 * q + 10; }

enum MarkCode : int { MarkOpen = 0, MarkFirstTry = 1, MarkLaterTry = 2, MarkWrongThrice = 3 };

// A right answer and a wrong one, in the record lines, on the board and in
// the result line; the marks row shows a later right answer as "△".
inline const QString RightMark = QStringLiteral("○");
inline const QString LaterMark = QStringLiteral("△");
inline const QString WrongMark = QStringLiteral("×");

// The mark of a mark code in the marks row, or "" for an open question.
QString MarkText(float code);

// The per-seat work table. It starts with the slots 0..1000 and grows when a
// long run of third wrong tries takes the question number past 99, so no
// question ever overwrites another one.
class WorkTable {
public:
    static constexpr int InitialSlots = 1001;

    float Get(int slot) const;
    void Set(int slot, float value);
    // Sets every stored slot to 0 (a new set).
    void Clear();
    int StoredSlots() const { return int(slots_.size()); }

private:
    std::vector<float> slots_ = std::vector<float>(InitialSlots, 0.0f);
};

struct Seat {
    qint16 SeatLevel = 0;
    qint16 QuestionCount = 0;
    qint16 ActiveBox = 0;          // 0 quotient box, 1 remainder box
    WorkTable SeatWork;
    QString ProblemText;
    QString LastQuotientText;
    QString LastRemainderText;
    qint16 MissedCount = 0;
    qint16 MissCounted = 0;
    qint32 StartTime = 0;
    qint32 ElapsedTime = 0;
    qint32 ProblemShownTime = 0;
    QString RecordFile;
    QString BackupFile;
    // The record file whose header this seat's latest Start wrote, so that
    // a Start retried after a failing backup does not repeat it.
    QString HeaderWrittenTo;

    int QuestionNumber() const { return int(SeatWork.Get(QuestionNumberSlot)); }
};

struct DrillState {
    qint16 CurrentSeat = 0;
    QString RecordDrive = QStringLiteral("A:\\");
    QString BackupFolder;
    std::array<Seat, SeatCount + 1> Seats{};   // index 0 is not used

    Seat& seat(int s) { return Seats.at(std::size_t(s)); }
    const Seat& seat(int s) const { return Seats.at(std::size_t(s)); }
};

// Nearest whole number, a half to the even neighbour.
qint32 RoundHalfEven(double value);


// Sets ElapsedTime of CurrentSeat from the clock. A set that ran past
// midnight counts on instead of going negative.
void UpdateElapsedTime(DrillState& state, const Clock& clock);

} // namespace portena
