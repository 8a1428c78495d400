// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the summary's tables show, row by row: the window and its printout
// build them alike.

#include "records/class_figures.h"
#include "records/class_levels.h"
#include "ui/summary/summary_table_model.h"

#include <QStringList>

namespace portena {

inline const QString LevelReachedTitle = QStringLiteral("%1問以上の最高レベル").arg(LevelReachedQuestions);
inline const QString ProblemTitle = QStringLiteral("問題");
inline const QString TimesTitle = QStringLiteral("回数");
inline const QString DivisorTitle = QStringLiteral("わる数");

QStringList ClassTitles();
// With wholes, every pupil's overview of every day, in the summary's
// order: the rows of a long range come mostly from them.
QList<SummaryRow> ClassRows(const ClassSummary& summary, const DateRange& range = {},
                            const std::vector<PupilOverview>* wholes = nullptr);

// Every level with counted questions, then 全体.
QStringList LevelTitles();
QList<SummaryRow> LevelRows(const PupilSummary& pupil, const DateRange& range = {});

QStringList TroubleTitles();
QList<SummaryRow> TroubleRows(const QList<TroubleProblem>& problems);
QList<SummaryRow> TroubleRows(const PupilSummary& pupil, const DateRange& range = {});
// The class's problems of one level (or all) in the range, most often
// missed or right only later first.
QList<SummaryRow> ClassTroubleRows(const ClassSummary& summary, int level, const DateRange& range = {});

// One row per pupil: the name, つまずき where the pupil is stuck, and each
// level's first-try rate with its questions on a colour from red to green.
inline const QString StuckText = QStringLiteral("つまずき");
// "つまずき L6": the mark names its level, whose cell is outlined.
inline const QString StuckMarkText = StuckText + QStringLiteral(" L%1");
inline const QString StuckLegend = QStringLiteral("つまずき：期間中最後にしたレベルで %1 問以上、1 回目の正答率が %2% 未満")
                                       .arg(StuckQuestions)
                                       .arg(StuckRatePercent);
inline constexpr int StuckColumn = 1;
inline constexpr int FirstLevelColumn = 2;
QStringList ClassLevelTitles();
QList<SummaryRow> ClassLevelRows(const ClassSummary& summary, const DateRange& range = {});
// The colour of a first-try rate, red at 0 % to green at 100 %.
QColor RateColor(int tenths);

// Lowest first-try rate first; divisors of few questions after, greyed.
inline const QString FewDivisorsLegend =
    QStringLiteral("%1 問未満のわる数は、あとに灰色で示します").arg(TrustedDivisorQuestions);
QStringList DivisorTitles();
QList<SummaryRow> DivisorRows(const ClassSummary& summary, int level, const DateRange& range = {});

// The first and last day with counted questions; empty without any.
DateRange RecordedDays(const ClassSummary& summary);

// "レベル3", or 全体 for all levels.
QString LevelName(int level);

} // namespace portena
