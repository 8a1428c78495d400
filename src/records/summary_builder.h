// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Sums up record files one at a time. Every reading thread has a builder of
// its own; at the end the builders are merged, in any order, into the same
// summary.

#include "state/levels.h"
#include "records/class_figures.h"
#include "records/class_summary.h"
#include "records/record_format.h"
#include "records/seconds_tally.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace portena {

class SummaryBuilder {
public:
    // Only the sets of the files of these days count; the others only
    // name their pupils, so that the summary of a range lists the same
    // pupils as every range of a summary that kept days.
    // With onlyPupil, the sets of that pupil alone count; with onlyLevel,
    // those of that level alone.
    explicit SummaryBuilder(Keep keep, DateRange days = {}, std::optional<QString> onlyPupil = {},
                            std::optional<int> onlyLevel = {});

    // The bytes of one record file, written on date from the minute of the
    // day its name gives; the file's name goes into the list of lines
    // skipped. False, and nothing counted, unless IsCp932 accepts them.
    [[nodiscard]] bool AddFile(QByteArrayView bytes, QDate date, const QString& file = {}, int minuteOfDay = 0);
    void CountUnreadFile(const QString& file, const QString& reason);

    // About the bytes the counts take. Between two Compact calls it grows to
    // about twice what they need; right after one it is what they need.
    qint64 Footprint() const { return footprint_; }
    // Packs every count as tightly as it goes.
    void Compact();
    // Takes in the counts of other, which is left empty.
    void Absorb(SummaryBuilder&& other);
    ClassSummary Finish() &&;

private:
    static constexpr int NoCell = -1;

    // A pupil's counts of one level not yet packed: those of the file being
    // read, whose sets are all of one day; with Keep::Levels, of every file
    // so far.
    struct OpenCell {
        int pupil = 0;
        qint32 level = 0;
        QDate date;               // the last day
        qint32 first = 0;
        qint32 later = 0;
        qint32 missed = 0;
        SecondsTally seconds;
        std::vector<ProblemCount> problems;   // with Keep::Days
        std::vector<DivisorQuestions> divisors;   // with Keep::Days
        qint32 lastPlayed = 0;                // with Keep::Days
        qint64 footprint = 0;     // counted in the builder's
        bool touched = false;     // by the file being read
    };

    struct Pupil {
        PupilSummary summary;     // its cells packed in the order they came until compacted
        QDate lastCell;           // the date of the last cell packed, which the next one follows
        qint64 compactCells = 0;  // the cells' bytes right after they were last compacted
        std::vector<QByteArray> absorbed;        // cells packed by other builders, each whole
        std::array<int, LastLevel + 1> open;     // its open cells by level
        bool counted = true;                      // its sets count
    };

    // The lines of the question being answered.
    struct Tally {
        QByteArrayView problem;
        qint32 dividend = 0;
        qint32 divisor = 0;
        bool firstRight = false;
        bool anyRight = false;
        int wrong = 0;
        bool empty = true;
    };

    int PupilOf(QByteArrayView name);
    int AddPupil(const QString& name);
    void AddLine(const Cp932RecordLine& line);
    void Skip(const QString& reason);
    void StartSet(qint32 level);
    void EndQuestion();
    void EndSet();
    void EndFile();
    void CloseCell(int index);
    void CloseCells();
    void AppendCell(Pupil& pupil, const Cell& cell, const std::vector<SecondsCount>& seconds,
                    const std::vector<ProblemCount>& problems, const std::vector<DivisorQuestions>& divisors);
    // Counts bytes packed, and gives the freed ones back now and then.
    void Packed(qint64 bytes);
    static bool CellsOutgrown(const Pupil& pupil);
    void CompactCells(Pupil& pupil);
    // Packs the pupil's cells anew, by date and level; returns the change in
    // its footprint. Touches nothing else, so pupils may be packed side by
    // side.
    static qint64 PackCellsAnew(Pupil& pupil, Keep keep);
    // Adds the change in a pupil's footprint that change makes.
    template <class Change>
    void Changing(Pupil& pupil, Change change);
    static qint64 FootprintOf(const Pupil& pupil);
    static qint64 FootprintOf(const OpenCell& cell);

    Keep keep_;
    DateRange range_;
    std::optional<QString> onlyPupil_;
    std::optional<int> onlyLevel_;
    std::vector<Pupil> pupils_;
    QHash<QByteArray, int> byBytes_;   // a name may come in more than one form of bytes
    QHash<QString, int> byName_;
    std::vector<OpenCell> cells_;      // open ones and free ones
    std::vector<int> freeCells_;
    std::vector<int> touched_;         // the open cells the file being read added to
    int filesRead_ = 0;
    int unreadFiles_ = 0;
    int unreadLines_ = 0;
    std::vector<Skipped> skipped_;     // kept to the first MostSkippedListed as they sort
    qint64 footprint_ = 0;
    qint64 packedSinceRelease_ = 0;

    // The file being read.
    QDate date_;
    int minuteOfDay_ = 0;
    int setsInFile_ = 0;
    qint32 setPlayedAt_ = 0;               // of the set being read
    const QString* file_ = nullptr;
    int line_ = 0;
    int pupil_ = -1;
    bool outsideDays_ = false;         // the file's sets do not count
    bool passingSet_ = false;          // a set of such a file is being read
    int set_ = NoCell;                 // the open cell of the set being read
    Tally tally_;

    std::vector<SecondsCount> seconds_;   // reused to pack the open cells
    std::vector<Cp932RecordLine> held_;   // the file's lines, read before they count
};

} // namespace portena
