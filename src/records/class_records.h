#pragma once

// The record files of a folder read back into pupils, their sets and their
// questions. Only reads; a file or line it cannot use is counted and left
// out, never fatal.

#include "platform/platform.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace portena {

enum class Outcome { FirstTry, LaterTry, Missed, Open };

// A run of answer lines of one set with the same problem line.
struct Question {
    qint32 dividend = 0;
    qint32 divisor = 0;
    Outcome outcome = Outcome::Open;
};

// From a level-start line to the next level start, menu return or header.
struct RecordSet {
    int level = 0;
    QDate date;
    int hour = 0;
    int minute = 0;
    QList<Question> questions;
    // The question seconds of its ○ lines; kept per set rather than per
    // question, which saves an allocation for every question of a year.
    QList<qint32> rightSeconds;
};

struct Pupil {
    QString name;                 // exactly as in the header line
    QList<RecordSet> sets;        // oldest first
};

struct ClassRecords {
    QList<Pupil> pupils;          // by name, in code-point order
    int filesRead = 0;
    int unreadFiles = 0;
    int unreadLines = 0;
};

// What a summary tells of the files and lines it left out.
inline const QString UnreadText = QStringLiteral("読めなかったファイル %1・行 %2");

// Larger than any pupil's record: such a file is counted as unreadable.
inline constexpr qint64 MaxRecordFileBytes = 4 * 1024 * 1024;

// Told after every file; returning false stops the reading.
using ReadProgress = std::function<bool(int filesDone, int filesTotal)>;

// The record files ("*.rec", any case) of a folder, through the folder
// operations of files. An error when the folder cannot be listed or the
// reading was stopped. Safe to run on any thread.
FileResult<ClassRecords> ReadClassRecords(const Files& files, const Folder& folder,
                                          const ReadProgress& progress = {});

// Code-point order, which QString's own comparison (UTF-16 units) is not.
bool CodePointLess(const QString& a, const QString& b);

} // namespace portena
