// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The period every figure of the summary window is drawn over: a choice of
// the school calendar's periods around today, or two days the teacher
// picks. The two date fields always show the period's first and last day;
// a から after its まで cannot be picked.

#include "records/class_periods.h"

#include <QWidget>

class QComboBox;
class QDateEdit;

namespace portena {

// "この学期（2025-04-01〜2025-07-31）": the period's name and its days, for a
// printed page; a day left open is left out, and a period of every day is
// its name alone.
QString PeriodText(Period period, const DateRange& range);

class PeriodChooser : public QWidget {
    Q_OBJECT
public:
    explicit PeriodChooser(TodayFunction today, QWidget* parent = nullptr);

    DateRange Range() const;
    // "この学期（2025年4月1日〜2025年7月31日）", for a printed page.
    QString Text() const;
    void Choose(Period period);
    // The days the teacher picks; false, and nothing changed, where first
    // comes after last.
    bool SetBetween(QDate first, QDate last);
    // The first and last day with records, which ぜんぶ shows.
    void SetRecordedDays(const DateRange& days);

signals:
    void changed();

private:
    Period Chosen() const;
    void ShowChoice();
    // The fields as the teacher leaves them, for から–まで.
    void TakeBetween();
    void ShowDates(const DateRange& range);

    TodayFunction today_;
    DateRange between_;
    DateRange recorded_;
    QComboBox* choice_ = nullptr;
    QDateEdit* first_ = nullptr;
    QDateEdit* last_ = nullptr;
};

} // namespace portena
