// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The sheet's pages: where each problem goes in either layout, whether a
// 筆算 box holds the longest division of each level it is for, and the
// pages as a PDF read back.

#include "platform/system_platform.h"
#include "sheets/worksheet_pages.h"
#include "state/levels.h"
#include "support/pdf_text.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace portena;
using namespace portena::testing;

Q_DECLARE_METATYPE(SheetLayout)

namespace {

// A folder where a developer may keep the pages drawn as PNG to look at.
const char* const PagesVariable = "PORTENA_WORKSHEET_PAGES";

int Digits(int number)
{
    return int(QString::number(number).size());
}

// The largest of each part that a level draws.
struct LevelExtremes {
    int divisor;
    int dividend;
    int quotient;
};

LevelExtremes ExtremesOf(int level)
{
    const LevelRule& rule = LevelOf(level).rule;
    const int divisor = rule.divisor.first + rule.divisor.count - 1;
    const int quotient = rule.quotient.first + rule.quotient.count - 1;
    const int remainder = rule.remainder == RemainderDraw::None ? 0 : divisor - 1;
    return {divisor, std::min(rule.maxDividend, quotient * divisor + remainder), quotient};
}

QString AnswerOf(const Problem& problem)
{
    const QString quotient = QString::number(problem.Quotient);
    return problem.Remainder == 0 ? quotient : quotient + QStringLiteral(" あまり ") + QString::number(problem.Remainder);
}

} // namespace

class TestWorksheetPages : public QObject {
    Q_OBJECT
private slots:
    void layoutByLevel_data();
    void layoutByLevel();
    void everyProblemHasItsPlace_data();
    void everyProblemHasItsPlace();
    void boxHoldsTheLongestDivision_data();
    void boxHoldsTheLongestDivision();
    void pagesReadBack_data();
    void pagesReadBack();
};

void TestWorksheetPages::layoutByLevel_data()
{
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<SheetLayout>("layout");
    // Two digits at most divided by one: levels 1, 2 and 5.
    QTest::newRow("level 1") << QList<int>{1} << SheetLayout::Normal;
    QTest::newRow("level 2") << QList<int>{2} << SheetLayout::Normal;
    QTest::newRow("level 3, three-digit dividends") << QList<int>{3} << SheetLayout::LongDivision;
    QTest::newRow("level 4, two-digit divisors") << QList<int>{4} << SheetLayout::LongDivision;
    QTest::newRow("level 5") << QList<int>{5} << SheetLayout::Normal;
    QTest::newRow("level 6") << QList<int>{6} << SheetLayout::LongDivision;
    QTest::newRow("level 7, four-digit dividends") << QList<int>{7} << SheetLayout::LongDivision;
    QTest::newRow("level 8") << QList<int>{8} << SheetLayout::LongDivision;
    QTest::newRow("levels 1, 2 and 5") << QList<int>{1, 2, 5} << SheetLayout::Normal;
    QTest::newRow("levels 1 and 6") << QList<int>{1, 6} << SheetLayout::LongDivision;
    QTest::newRow("no level") << QList<int>{} << SheetLayout::Normal;
}

void TestWorksheetPages::layoutByLevel()
{
    QFETCH(QList<int>, levels);
    QFETCH(SheetLayout, layout);
    QCOMPARE(DefaultLayout(levels), layout);
}

void TestWorksheetPages::everyProblemHasItsPlace_data()
{
    QTest::addColumn<SheetLayout>("layout");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perPage");
    for (const int count : {1, 6, 7, 20, 21, MostSheetProblems}) {
        QTest::addRow("normal, %d", count) << SheetLayout::Normal << count << 20;
        QTest::addRow("hissan, %d", count) << SheetLayout::LongDivision << count << 6;
    }
}

// Each problem on its page in order, its cell within the page's margins,
// the cells of a page apart; a 筆算 box inside its cell, below the
// problem's line.
void TestWorksheetPages::everyProblemHasItsPlace()
{
    QFETCH(SheetLayout, layout);
    QFETCH(int, count);
    QFETCH(int, perPage);
    QCOMPARE(ProblemsPerPage(layout), perPage);
    const QList<ProblemPlace> places = ProblemPlaces(layout, count);
    QCOMPARE(places.size(), count);
    const QRectF page(QPointF(), PageSize);
    const qreal margin = 10 * UnitsPerMillimetre;
    // A thousandth of a millimetre for the rounding of the cells' division.
    const qreal rounding = 0.01;
    const QRectF printable = page.adjusted(margin - rounding, margin - rounding, rounding - margin, rounding - margin);
    for (qsizetype i = 0; i < places.size(); ++i) {
        const ProblemPlace& place = places.at(i);
        QCOMPARE(place.page, i / perPage);
        QVERIFY2(printable.contains(place.cell), qPrintable(QStringLiteral("cell %1").arg(i)));
        if (layout == SheetLayout::LongDivision) {
            QVERIFY(!place.box.isEmpty());
            QVERIFY2(place.cell.contains(place.box), qPrintable(QStringLiteral("box %1").arg(i)));
            QVERIFY(place.box.top() > place.cell.top());
        } else {
            QVERIFY(place.box.isNull());
        }
        for (qsizetype j = 0; j < i; ++j) {
            if (places.at(j).page == place.page)
                QVERIFY2(!places.at(j).cell.intersected(place.cell).isValid(),
                         qPrintable(QStringLiteral("cells %1 and %2").arg(j).arg(i)));
        }
    }
}

void TestWorksheetPages::boxHoldsTheLongestDivision_data()
{
    QTest::addColumn<int>("level");
    for (int level = FirstLevel; level <= LastLevel; ++level) {
        if (WantsLongDivision(level))
            QTest::addRow("level %d", level) << level;
    }
}

// The divisor, the bracket and the dividend side by side; a row for the
// quotient, one for the dividend, and two for each digit of the quotient
// (what is taken away, what is left), in squares of a child's handwriting.
void TestWorksheetPages::boxHoldsTheLongestDivision()
{
    QFETCH(int, level);
    const LevelExtremes largest = ExtremesOf(level);
    const LongDivisionGrid grid = GridOf(ProblemPlaces(SheetLayout::LongDivision, 1).first().box);
    QVERIFY2(grid.columns >= Digits(largest.divisor) + Digits(largest.dividend),
             qPrintable(QStringLiteral("%1 columns").arg(grid.columns)));
    QVERIFY2(grid.rows >= 2 + 2 * Digits(largest.quotient), qPrintable(QStringLiteral("%1 rows").arg(grid.rows)));
    // Squares of 7 mm or more: room for a pupil's digits.
    const QRectF box = ProblemPlaces(SheetLayout::LongDivision, 1).first().box;
    QVERIFY(box.height() / grid.rows >= 7 * UnitsPerMillimetre);
}

void TestWorksheetPages::pagesReadBack_data()
{
    QTest::addColumn<SheetLayout>("layout");
    QTest::addColumn<int>("problemPages");
    QTest::newRow("normal") << SheetLayout::Normal << 1;
    QTest::newRow("hissan") << SheetLayout::LongDivision << 4;
}

// Level 8's twenty problems: each with its number on the problem pages,
// the footer with the period, the answer page the same in either layout.
void TestWorksheetPages::pagesReadBack()
{
    QFETCH(SheetLayout, layout);
    QFETCH(int, problemPages);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils are needed to read the sheet back");
    MersenneRandom random;
    random.Seed(8);
    PracticeSheet sheet = LevelWorksheet(8, DefaultSheetProblems, random);
    sheet.heading.date = QDate(2026, 7, 21);
    sheet.heading.period = DaysText({QDate(2026, 4, 1), QDate(2026, 7, 20)});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(WorksheetPdf(sheet.problems, sheet.heading, layout));
    file.close();

    const QStringList pages = ReadPdf(path).texts;
    QCOMPARE(pages.size(), problemPages + 1);
    const QString problems = pages.mid(0, problemPages).join(QLatin1Char('\f'));
    for (qsizetype i = 0; i < sheet.problems.size(); ++i) {
        const Problem& problem = sheet.problems.at(i).problem;
        const QString number = QStringLiteral("(%1) ").arg(i + 1);
        QVERIFY2(problems.contains(number + problem.Line), qPrintable(number + problem.Line));
        QVERIFY2(pages.last().contains(number + problem.Line + QLatin1Char(' ') + AnswerOf(problem)),
                 qPrintable(problem.Line));
    }
    for (const QString& page : pages)
        QVERIFY2(page.contains(QStringLiteral("記録の期間 2026年4月1日〜2026年7月20日")), qPrintable(page));

    if (const QByteArray folder = qgetenv(PagesVariable); !folder.isEmpty()) {
        const QString prefix = QDir(QString::fromLocal8Bit(folder))
                                   .filePath(QStringLiteral("level8-") + QString::fromLatin1(QTest::currentDataTag()));
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                       QStringLiteral("1"), path, prefix});
    }
}

QTEST_MAIN(TestWorksheetPages)
#include "tst_worksheetpages.moc"
