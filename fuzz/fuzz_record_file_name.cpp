// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// A record file's name as the folder's listing gives it (its bytes, UTF-8
// or CP932) read as "<name>_MMDD_HHMM.REC". A name read is one the listing
// takes, a real day and minute, and written back it is the same name.

#include "fuzz_support.h"

#include "platform/disk_files.h"
#include "records/record_format.h"

#include <QDate>
#include <QRegularExpression>

using namespace portena;
using namespace portena::fuzz;

namespace {

// Any leap year has every day of the year.
constexpr int LeapYear = 2004;
constexpr int MinutesPerDay = 24 * 60;

QString TimeText(const RecordFileName& name)
{
    return QStringLiteral("%1:%2:00").arg(name.hour, 2, 10, QLatin1Char('0')).arg(name.minute, 2, 10, QLatin1Char('0'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = BytesOf(data, size);
    // No name on disk holds these.
    if (bytes.contains('/') || bytes.contains('\0'))
        return 0;
    const QString fileName = DecodeFileName(bytes);
    const std::optional<RecordFileName> parsed = ParseRecordFileName(fileName);
    if (!parsed)
        return 0;
    Require(QDate::isValid(LeapYear, parsed->month, parsed->day), "no such day");
    Require(parsed->MinuteOfDay() >= 0 && parsed->MinuteOfDay() < MinutesPerDay, "no such minute");
    // The summary lists the folder with this pattern before it reads a name.
    static const QRegularExpression listed =
        QRegularExpression::fromWildcard(QLatin1Char('*') + RecordFileExtension, Qt::CaseInsensitive);
    Require(listed.match(fileName).hasMatch(), "a name read that the listing leaves out", fileName);
    const QString written = RecordFileNameText(parsed->name, parsed->month, parsed->day, TimeText(*parsed));
    Require(written.compare(fileName, Qt::CaseInsensitive) == 0 && written.chopped(RecordFileExtension.size())
                == fileName.chopped(RecordFileExtension.size()),
            "written back otherwise", fileName);
    return 0;
}
