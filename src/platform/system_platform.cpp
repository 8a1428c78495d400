// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/system_platform.h"

#include <QDate>
#include <QThread>
#include <QTime>

namespace portena {

QString SystemClock::TimeText() const
{
    // Whole seconds only: msecsSinceStartOfDay is divided by 1000 as an int, so 45296789 ms
    // becomes 45296 s, shown by TimeTextOf as "12:34:56".
    return TimeTextOf(QTime::currentTime().msecsSinceStartOfDay() / 1000);
}

int SystemClock::Month() const
{
    return QDate::currentDate().month();
}

int SystemClock::Day() const
{
    return QDate::currentDate().day();
}

double SystemClock::SecondsSinceMidnight() const
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void SystemClock::Sleep(int milliseconds)
{
    // Zero or a negative count returns at once, so it never reaches the unsigned cast, where -1
    // would become an enormous sleep.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void MersenneRandom::Seed(quint32 seed)
{
    engine_.seed(seed);
}

double MersenneRandom::Next()
{
    // The top 53 bits as a multiple of 2^-53: at most 1 - 2^-53, never 1.
    return double(engine_() >> 11) * 0x1.0p-53;
}

QString TimeTextOf(int secondsSinceMidnight)
{
    // Folds any count, negative or beyond a day, into 0 to SecondsPerDay - 1; adding SecondsPerDay
    // before the second modulo lifts C++'s negative remainder, so -1 becomes the day's last
    // second.
    const int s = (secondsSinceMidnight % SecondsPerDay + SecondsPerDay) % SecondsPerDay;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace portena
