// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The record files of a folder summed up: for each pupil, level and day the
// questions by outcome, the seconds of the ○ lines counted per whole second
// and the problems missed or right only later; for the class, the questions
// per level, day and divisor and the problems per level and day. Nothing of a file is kept
// beyond what it adds to these counts, so memory grows with pupils and days,
// never with files. The counts are packed in bytes, as small numbers mostly
// are: a school year of a thousand pupils takes a few tens of megabytes.

#include "state/levels.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace portena {

// How finely a reading keeps its counts.
enum class Keep {
    // Per pupil and level: the table of every pupil's levels, and the CSV.
    Levels,
    // Per pupil, level and day, with divisors and problems: every view of
    // the summary window, over any range of days.
    Days,
};

struct SecondsCount {
    qint32 seconds = 0;
    qint32 count = 0;
};

struct ProblemCount {
    qint32 dividend = 0;
    qint32 divisor = 0;
    qint32 later = 0;
    qint32 missed = 0;
};

// A pupil's questions of one divisor in a cell.
struct DivisorQuestions {
    qint32 divisor = 0;
    qint32 questions = 0;
    qint32 first = 0;
};

// The class's questions of one level and day with one divisor.
struct DivisorCount {
    QDate date;
    qint32 level = 0;
    qint32 divisor = 0;
    qint32 questions = 0;
    qint32 first = 0;
};

// The class's problems of one level and day missed or right only later,
// packed: a school's year holds millions of them.
struct DayProblems {
    QDate date;
    qint32 level = 0;
    QByteArray packed;        // read with Problems

    std::vector<ProblemCount> Problems() const;
};

// A pupil's sets of one level on one day; with Keep::Levels, of every day,
// dated by the last of them. An open question (no ○ and fewer than three
// wrong tries) counts nowhere; every ○ line counts its seconds.
struct Cell {
    QDate date;
    qint32 level = 0;
    qint32 first = 0;
    qint32 later = 0;
    qint32 missed = 0;
    QByteArrayView seconds;   // packed; read with AddSeconds
    // The problems missed or right only later, packed by problem; read with
    // AddProblems. Kept with Keep::Days only.
    QByteArrayView problems;
    // The questions by divisor, packed; read with AddDivisors. Kept with
    // Keep::Days only.
    QByteArrayView divisors;
    // When its last set that counted a question was played on its date, as
    // PlayedAt gives it: of two cells of one date, the later is that of the
    // level played last. Kept with Keep::Days only.
    qint32 lastPlayed = 0;
};

// A set's place in its day: the minute of its file's Start, then its place
// in the file.
inline constexpr qint32 SetsAMinute = 1024;
constexpr qint32 PlayedAt(int minuteOfDay, int setInFile)
{
    return minuteOfDay * SetsAMinute + std::min(setInFile, SetsAMinute - 1);
}

// Whether a cell's sets end after those of another.
inline bool PlayedLater(const Cell& a, const Cell& b)
{
    return std::pair(a.date, a.lastPlayed) > std::pair(b.date, b.lastPlayed);
}

struct PupilSummary {
    QString name;             // exactly as in the header line
    QByteArray cells;         // packed, by date and then level; with Keep::Levels by level

    // Tells take each cell in order.
    template <class Take>
    void ForEachCell(Take take) const;
};

// A file or a line the summary left out, and why.
struct Skipped {
    QString file;
    int line = 0;             // from 1; 0 for the whole file
    QString reason;

    // Two files may have one name, in UTF-8 and in CP932 bytes: the reason
    // decides between them, so that the list is the same in any order.
    friend bool operator<(const Skipped& a, const Skipped& b)
    {
        return std::tie(a.file, a.line, a.reason) < std::tie(b.file, b.line, b.reason);
    }
};

// The skipped files and lines listed by name, at most this many; the
// counts count them all.
inline constexpr std::size_t MostSkippedListed = 1000;

struct ClassSummary {
    Keep keep = Keep::Levels;
    QList<PupilSummary> pupils;            // by name, in code-point order
    std::vector<DivisorCount> divisors;    // by date, level and divisor
    std::vector<DayProblems> problems;     // by date and level
    int filesRead = 0;
    int unreadFiles = 0;
    int unreadLines = 0;
    std::vector<Skipped> skipped;          // by file and line, the first MostSkippedListed
};

// What a summary tells of the files and lines it left out.
inline const QString UnreadText = QStringLiteral("読めなかったファイル %1・行 %2");

// Why a file or a line was left out.
inline const QString NotARecordFileName = QStringLiteral("名前が「名前_MMDD_HHMM.REC」の形ではありません。");
inline const QString NoSuchDate = QStringLiteral("名前の月日がありえない日付です。");
inline const QString NotCp932 = QStringLiteral("Shift_JIS として読めないバイトがあります。");
inline const QString LevelBeforeHeader = QStringLiteral("名前の行より前にレベルの行があります。");
inline const QString AnswerOutsideSet = QStringLiteral("レベルの行より前に答えの行があります。");
inline const QString UnknownLine = QStringLiteral("記録の行の形ではありません。");

// Appends the counts of packed seconds to out, sorted by seconds.
void AddSeconds(QByteArrayView packed, std::vector<SecondsCount>& out);
// Appends packed problems (of a cell, or of a day's DayProblems) to out,
// sorted by problem.
void AddProblems(QByteArrayView packed, std::vector<ProblemCount>& out);

// Appends a cell's packed divisors to out, sorted by divisor.
void AddDivisors(QByteArrayView packed, std::vector<DivisorQuestions>& out);

// Adds up problems counted many times over: those the levels draw in a
// table, any other apart.
class ProblemTally {
public:
    void Add(const ProblemCount& problem);
    void Add(QByteArrayView cellProblems);
    // The sums by problem; the tally is empty again.
    std::vector<ProblemCount> Take();

private:
    struct Sums {
        qint32 later = 0;
        qint32 missed = 0;
    };
    // The table is cut into blocks of dividends, each made zeroed when
    // first counted in: a selection touches a few of them, never the whole
    // table of every problem the levels can draw.
    static constexpr int BlockDividends = 64;
    static constexpr int BlockSize = BlockDividends * (LargestDivisor + 1);
    std::vector<std::unique_ptr<Sums[]>> blocks_;
    Sums& SumsAt(qint32 at);
    std::vector<qint32> touched_;    // the places in the table counted
    std::vector<ProblemCount> others_;
    std::vector<ProblemCount> unpacked_;
};

// The class's questions per date, level and divisor, added up from the
// pupils' cells, in that order.
std::vector<DivisorCount> ClassDivisors(const QList<PupilSummary>& pupils);

// The class's problems of each day and level from first to last (either
// may be left out), added up from the pupils' cells, by date and level.
std::vector<DayProblems> ClassDayProblems(const QList<PupilSummary>& pupils, QDate first = {}, QDate last = {});

// The packed forms, for the builder. Each list must be sorted by its first
// members and free of repeats.
void PackCell(const Cell& cell, const std::vector<SecondsCount>& seconds, const std::vector<ProblemCount>& problems,
              const std::vector<DivisorQuestions>& divisors, QDate& previous, QByteArray& out);
// With its seconds, problems and divisors as they are packed already.
void PackCell(const Cell& cell, QDate& previous, QByteArray& out);
QByteArray PackProblems(const std::vector<ProblemCount>& problems);
std::vector<ProblemCount> UnpackProblems(QByteArrayView packed);

// Reads one cell from packed, which it moves past; previous is the date of
// the cell before. False at the end or where the bytes are no cell.
bool UnpackCell(QByteArrayView& packed, QDate& previous, Cell& cell);

// Tells take each cell packed in cells, in order.
template <class Take>
void ForEachCell(QByteArrayView cells, Take take)
{
    QDate previous;
    Cell cell;
    while (UnpackCell(cells, previous, cell))
        take(cell);
}

template <class Take>
void PupilSummary::ForEachCell(Take take) const
{
    portena::ForEachCell(cells, take);
}

// Sorts a list by its first members and adds up their repeats.
void Settle(std::vector<SecondsCount>& seconds);
void Settle(std::vector<ProblemCount>& problems);
void Settle(std::vector<DivisorCount>& divisors);
void Settle(std::vector<DivisorQuestions>& divisors);

// Code-point order, which QString's own comparison (UTF-16 units) is not.
bool CodePointLess(const QString& a, const QString& b);

} // namespace portena
