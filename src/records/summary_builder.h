#pragma once

// Sums up record files one at a time. Every reading thread has a builder of
// its own; at the end the builders are merged, in any order, into the same
// summary.

#include "records/class_summary.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QString>
#include <vector>

namespace portena {

class SummaryBuilder {
public:
    explicit SummaryBuilder(Keep keep);

    // The bytes of one record file, which IsCp932 accepts, written on date.
    void AddFile(QByteArrayView bytes, QDate date);
    void CountUnreadFile() { ++unreadFiles_; }

    // About the bytes the counts take. Between two Compact calls it grows to
    // about twice what they need; right after one it is what they need, and
    // no fewer files ever need more.
    qint64 Footprint() const { return footprint_; }
    // Packs every pupil's counts as tightly as they go.
    void Compact();
    // Takes in the counts of other, which is left empty.
    void Absorb(SummaryBuilder&& other);
    ClassSummary Finish() &&;

private:
    struct Pupil {
        PupilSummary summary;
        qint64 compactFootprint = 0;   // right after its last compaction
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
    void AddLine(QByteArrayView text, QDate date);
    void EndQuestion();
    void EndSet();
    void AddCell(Pupil& pupil, const LevelDay& cell, const CellCounts& counts);
    void CompactPupil(Pupil& pupil);
    static qint64 FootprintOf(const Pupil& pupil);

    Keep keep_;
    std::vector<Pupil> pupils_;
    QHash<QByteArray, int> byBytes_;   // a name may come in more than one form of bytes
    QHash<QString, int> byName_;
    int filesRead_ = 0;
    int unreadFiles_ = 0;
    int unreadLines_ = 0;
    qint64 footprint_ = 0;

    // The file being read.
    int pupil_ = -1;
    bool setOpen_ = false;
    LevelDay set_;
    CellCounts setCounts_;
    Tally tally_;

    CellCounts merged_;   // reused by compactions
};

} // namespace portena
