// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/summary_csv.h"

#include "records/class_figures.h"
#include "state/levels.h"

#include <QRegularExpression>
#include <QStringList>

namespace portena {

namespace {

const QString LineEnd = QStringLiteral("\r\n");
constexpr QChar Comma(u',');
constexpr QChar Quote(u'"');
constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

QString Row(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << CsvField(field);
    return quoted.join(Comma) + LineEnd;
}

QString FiguresRow(const QString& name, const QString& level, const Figures& figures)
{
    return Row({name, level, QString::number(figures.Questions()), QString::number(figures.first),
                QString::number(figures.later), QString::number(figures.missed),
                TenthsText(figures.FirstTryRateTenths()), TenthsText(figures.medianSecondsTenths),
                DateText(figures.lastDate)});
}

// What a spreadsheet takes for the start of a formula. A pupil's name is
// whatever was typed at Start, so "=HYPERLINK(...)" must stay text.
constexpr QStringView FormulaLeads = u"=+-@\t\r";
constexpr QChar TextMark(u'\'');

bool IsPlainNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

// A figure such as "-0.5" stays a number; anything else that a spreadsheet
// would run as a formula gets the mark that makes it text.
QString DefusedFormula(const QString& text)
{
    if (text.isEmpty() || !FormulaLeads.contains(text.front()) || IsPlainNumber(text))
        return text;
    return TextMark + text;
}

} // namespace

QString CsvField(const QString& field)
{
    const QString text = DefusedFormula(field);
    const bool mustQuote = text.contains(Comma) || text.contains(Quote) || text.contains(u'\r')
        || text.contains(u'\n');
    if (!mustQuote)
        return text;
    QString doubled = text;
    doubled.replace(Quote, QStringLiteral("\"\""));
    return Quote + doubled + Quote;
}

QByteArray SummaryCsv(const ClassSummary& summary, const DateRange& range)
{
    QString text = Row({NameTitle, LevelTitle, QuestionsTitle, FirstTryTitle, LaterTryTitle, MissedTitle,
                        FirstTryRateTitle, MedianSecondsTitle, LastDateTitle});
    for (const PupilSummary& pupil : summary.pupils) {
        for (int level = FirstLevel; level <= LastLevel; ++level) {
            const Figures figures = FiguresOf(pupil, level, range);
            if (figures.Questions() > 0)
                text += FiguresRow(pupil.name, QString::number(level), figures);
        }
        text += FiguresRow(pupil.name, AllLevelsText, FiguresOf(pupil, AllLevels, range));
    }
    return QByteArray(ByteOrderMark) + text.toUtf8();
}

} // namespace portena
