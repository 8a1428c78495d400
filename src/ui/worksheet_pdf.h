#pragma once

// A practice sheet on paper: A4 pages of problems with room to write beside
// each, a header with the name, the date and a box for the score, then the
// answer pages.

#include "records/worksheet.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace portena {

inline const QString WorksheetTitle = QStringLiteral("わり算 練習プリント");

struct WorksheetHeading {
    QString pupilName;   // empty: a line to write the name on
    QString about;       // what the sheet practises: "レベル3", a class's divisors
    QDate date;
    quint32 number = 0;  // printed on every page, so the same sheet can be made again
};

inline constexpr int ProblemsPerPage = 20;
inline constexpr int AnswersPerPage = 50;

// The sheet as a PDF document. Needs a QGuiApplication for its fonts.
QByteArray WorksheetPdf(const QList<SheetProblem>& problems, const WorksheetHeading& heading);

} // namespace portena
