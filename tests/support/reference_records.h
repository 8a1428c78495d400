// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The figures as they were drawn before the summary counted as it read: from
// every set and question of a folder kept (record_sets.h). Slow and greedy,
// and simple enough to trust: the summary's figures are checked against it.

#include "platform/platform.h"
#include "records/class_figures.h"
#include "records/record_sets.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace portena::testing::reference {

using portena::Outcome;
using portena::Question;
using portena::RecordSet;
using Pupil = portena::PupilSets;
using ClassRecords = portena::RecordSets;

inline FileResult<ClassRecords> ReadClassRecords(const Files& files, const Folder& folder)
{
    return ReadRecordSets(files, folder);
}

struct Figures {
    int first = 0;
    int later = 0;
    int missed = 0;
    QList<qint32> rightSeconds;
    QDate lastDate;

    int Questions() const { return first + later + missed; }
    std::optional<int> FirstTryRateTenths() const;
    std::optional<int> MedianSecondsTenths() const;
    void Add(const RecordSet& set);
};

Figures FiguresOf(const Pupil& pupil, int level = AllLevels, const DateRange& range = {});
std::optional<int> HighestLevelReached(const Pupil& pupil, const DateRange& range = {});

struct DayFigures {
    QDate date;
    Figures figures;
};
QList<DayFigures> FiguresByDay(const Pupil& pupil, const DateRange& range = {});
QList<TroubleProblem> TroubleProblems(const Pupil& pupil, const DateRange& range = {});
QList<TroubleProblem> ClassTroubleProblems(const ClassRecords& records, int level = AllLevels,
                                           const DateRange& range = {});
QList<DivisorFigures> FiguresByDivisor(const ClassRecords& records, int level = AllLevels,
                                       const DateRange& range = {});

QByteArray SummaryCsv(const ClassRecords& records);

} // namespace portena::testing::reference
