// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/class_periods.h"

namespace portena {

namespace {

constexpr int April = 4;
constexpr int July = 7;
constexpr int August = 8;
constexpr int September = 9;
constexpr int December = 12;
constexpr int January = 1;
constexpr int March = 3;
constexpr int FirstDay = 1;
constexpr int DaysPerWeek = 7;

QDate LastDayOf(int year, int month)
{
    return QDate(year, month, FirstDay).addMonths(1).addDays(-1);
}

DateRange Months(int year, int firstMonth, int lastMonth)
{
    return {QDate(year, firstMonth, FirstDay), LastDayOf(year, lastMonth)};
}

DateRange TermOf(QDate today)
{
    const int month = today.month();
    if (month <= March)
        return Months(today.year(), January, March);
    // August is the summer holiday, in no term: the term that has just
    // ended is the one a teacher looks back on.
    if (month <= August)
        return Months(today.year(), April, July);
    return Months(today.year(), September, December);
}

DateRange SchoolYearOf(QDate today)
{
    const int first = today.month() >= April ? today.year() : today.year() - 1;
    return {QDate(first, April, FirstDay), LastDayOf(first + 1, March)};
}

} // namespace

DateRange PeriodRange(Period period, QDate today)
{
    switch (period) {
    case Period::Week: {
        // dayOfWeek: Monday is 1, Sunday 7.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(DaysPerWeek - 1)};
    }
    case Period::Month:
        return Months(today.year(), today.month(), today.month());
    case Period::Term:
        return TermOf(today);
    case Period::SchoolYear:
        return SchoolYearOf(today);
    case Period::All:
    case Period::Between:
        break;
    }
    return {};
}

} // namespace portena
