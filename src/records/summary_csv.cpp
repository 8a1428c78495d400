#include "records/summary_csv.h"

#include "records/class_figures.h"
#include "problems/levels.h"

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

} // namespace

QString CsvField(const QString& text)
{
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
