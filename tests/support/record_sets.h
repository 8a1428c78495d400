// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The record files of a folder read back into pupils, their sets and their
// questions, every one of them kept: the tests' reference, simple and
// greedy, that the summary's cells are checked against. Only reads; a file
// or line it cannot use is counted and left out, never fatal.

#include "platform/platform.h"

#include <QDate>
#include <QList>
#include <QString>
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
    QList<qint32> rightSeconds;   // of its ○ lines
    int placeInFile = 0;          // from 0, among the file's level starts after a header
};

struct PupilSets {
    QString name;                 // exactly as in the header line
    QList<RecordSet> sets;        // oldest first
};

struct RecordSets {
    QList<PupilSets> pupils;      // by name, in code-point order
    int filesRead = 0;
    int unreadFiles = 0;
    int unreadLines = 0;
};

// The record files ("*.rec", any case) of a folder, one after the other in
// the order of their names; with onlyPupil, only the sets of the pupil of
// that name. An error when the folder cannot be listed.
FileResult<RecordSets> ReadRecordSets(const Files& files, const Folder& folder,
                                      const std::optional<QString>& onlyPupil = {});

} // namespace portena
