// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The figures as they were drawn before the summary counted as it read: from
// every set and question of a folder kept (record_sets.h). Slow and greedy,
// and simple enough to trust: the summary's figures are checked against it.

#include "platform/platform.h"
#include "problems/worksheet.h"
#include "records/class_figures.h"
#include "support/record_sets.h"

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

// The pupil's questions by divisor, ranked weakest first.
QList<DivisorFigures> PupilDivisors(const Pupil& pupil, const DateRange& range = {});
// The level of the last set within the range that counted a question.
std::optional<int> LastLevelPlayed(const Pupil& pupil, const DateRange& range = {});
// The pupil's practice sheet inputs as their sets tell them (each retry
// once a question); nothing when the pupil has no set in the range.
std::optional<PupilSheetInput> PupilSheetInputOf(const ClassRecords& records, const QString& name,
                                                 const DateRange& range = {});

QByteArray SummaryCsv(const ClassRecords& records);

} // namespace portena::testing::reference
