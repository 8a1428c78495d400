// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The class summary as a table for a spreadsheet: UTF-8 with a byte-order
// mark, CR LF, fields quoted only where they must be.

#include "records/class_figures.h"
#include "records/class_summary.h"

#include <QByteArray>
#include <QString>

namespace portena {

inline const QString NameTitle = QStringLiteral("名前");
inline const QString LevelTitle = QStringLiteral("レベル");
inline const QString QuestionsTitle = QStringLiteral("問題数");
inline const QString FirstTryTitle = QStringLiteral("1回目で正解");
inline const QString LaterTryTitle = QStringLiteral("あとで正解");
inline const QString MissedTitle = QStringLiteral("まちがい");
inline const QString FirstTryRateTitle = QStringLiteral("1回目の正答率");
inline const QString MedianSecondsTitle = QStringLiteral("秒数の中央値");
inline const QString LastDateTitle = QStringLiteral("最後の日付");
inline const QString AllLevelsText = QStringLiteral("全体");

// One row per pupil and level with counted questions, and a 全体 row per
// pupil; by name, then level. A range other than every day needs a summary
// that kept days.
QByteArray SummaryCsv(const ClassSummary& summary, const DateRange& range = {});

// A field as RFC 4180 writes it, and text where a spreadsheet would read a
// formula: a leading = + - @, tab or carriage return gets a leading '.
QString CsvField(const QString& field);

} // namespace portena
