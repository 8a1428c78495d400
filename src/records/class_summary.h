#pragma once

// The record files of a folder summed up: for each pupil, level and day the
// questions by outcome, the seconds of the ○ lines counted per whole second,
// the questions per divisor and the problems missed or right only later.
// Nothing of a file is kept beyond what it adds to these counts, so memory
// grows with pupils and days, never with files.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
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

// A pupil's sets of one level on one day; with Keep::Levels, of every day,
// dated by the last of them.
struct LevelDay {
    QDate date;
    qint32 level = 0;
    // Where its counts begin in the pupil's packed counts; they end where
    // the next cell's begin.
    quint32 countsAt = 0;
};

struct SecondsCount {
    qint32 seconds = 0;
    qint32 count = 0;
};

struct DivisorCount {
    qint32 divisor = 0;
    qint32 questions = 0;
    qint32 first = 0;
};

struct ProblemCount {
    qint32 dividend = 0;
    qint32 divisor = 0;
    qint32 later = 0;
    qint32 missed = 0;
};

// The counts of cells. An open question (no ○ and fewer than three wrong
// tries) counts nowhere; every ○ line counts its seconds.
struct CellCounts {
    qint32 first = 0;
    qint32 later = 0;
    qint32 missed = 0;
    std::vector<SecondsCount> seconds;
    std::vector<DivisorCount> divisors;
    std::vector<ProblemCount> problems;

    void Clear();
    // Sorts each list by its first members and adds up their repeats.
    void Settle();
};

struct PupilSummary {
    QString name;                  // exactly as in the header line
    std::vector<LevelDay> cells;   // by date, then level; with Keep::Levels by level
    QByteArray packed;             // the cells' counts, back to back

    // Add the counts of cells[i] to counts, all of them or one part; the
    // lists then hold repeats and lose their order until settled.
    void AddCounts(std::size_t i, CellCounts& counts) const;
    void AddOutcomes(std::size_t i, CellCounts& counts) const;   // first, later and missed
    void AddSeconds(std::size_t i, CellCounts& counts) const;
    void AddDivisors(std::size_t i, CellCounts& counts) const;
    void AddProblems(std::size_t i, CellCounts& counts) const;
    QByteArrayView PackedCounts(std::size_t i) const;
};

struct ClassSummary {
    Keep keep = Keep::Levels;
    QList<PupilSummary> pupils;    // by name, in code-point order
    int filesRead = 0;
    int unreadFiles = 0;
    int unreadLines = 0;
};

// What a summary tells of the files and lines it left out.
inline const QString UnreadText = QStringLiteral("読めなかったファイル %1・行 %2");

// Appends settled counts to packed, in the form AddCounts reads.
void PackCounts(const CellCounts& counts, QByteArray& packed);

// Code-point order, which QString's own comparison (UTF-16 units) is not.
bool CodePointLess(const QString& a, const QString& b);

} // namespace portena
