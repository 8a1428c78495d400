// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The periods a teacher looks at, as ranges of days relative to a given
// today: the school's week, month, term and year.

#include "records/class_figures.h"

#include <QDate>

namespace portena {

enum class Period {
    Week,         // Monday to Sunday
    Month,
    Term,         // April–July, September–December, January–March
    SchoolYear,   // April to March
    All,
    Between,      // two days the teacher picks
};

// The days of the period that holds today; Between and All give every day.
DateRange PeriodRange(Period period, QDate today);

// Today, from a function a test can replace.
using TodayFunction = QDate (*)();

} // namespace portena
