// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The summary window's calendar, its dates and units are Japanese on a
// computer whose locale is not: "2026年4月", the week from 月 to 日.

#include "ui/qt_translations.h"
#include "ui/summary/period_chooser.h"
#include "ui/summary/practice_sheet_dialog.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>

using namespace portena;

namespace {

// Where a grab of the calendar goes, to be looked at; none without it.
const char* const GrabVariable = "PORTENA_SUMMARY_GRABS";
constexpr int ArrowInset = 6;
// The column of Qt's file dialog that holds a file's date.
constexpr int DateColumn = 3;

QDate AprilToday()
{
    return QDate(2026, 4, 15);
}

// The texts of the calendar's heading, left to right.
QString Heading(QCalendarWidget& calendar)
{
    auto* bar = calendar.findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    if (!bar || !bar->layout())
        return {};
    QString text;
    for (int i = 0; i < bar->layout()->count(); ++i) {
        const QWidget* widget = bar->layout()->itemAt(i)->widget();
        if (!widget || !widget->isVisibleTo(bar))
            continue;
        if (const auto* button = qobject_cast<const QToolButton*>(widget); button && button->icon().isNull())
            text += button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            text += label->text();
    }
    return text;
}

// The names over the days' columns, left to right.
QString DayNames(QCalendarWidget& calendar)
{
    auto* view = calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (!view)
        return {};
    QString names;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        names += view->model()->index(0, column).data().toString();
    return names;
}

} // namespace

class TestSummaryCalendar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void calendarIsJapanese_data();
    void calendarIsJapanese();
    void typedYearKeepsItsSign();
    void datesAndUnitsAreJapanese();
    void sheetSaveDialogDatesAreJapanese();
    void popupReadsJapanese();
};

void TestSummaryCalendar::initTestCase()
{
    QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
    LoadQtJapanese();
}

void TestSummaryCalendar::calendarIsJapanese_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("monthsLater");
    QTest::addColumn<QString>("heading");
    QTest::newRow("から") << QStringLiteral("PeriodFirst") << 0 << QStringLiteral("2026年4月");
    QTest::newRow("まで") << QStringLiteral("PeriodLast") << 0 << QStringLiteral("2026年4月");
    // Turned to another page, as the arrows do.
    QTest::newRow("から, a year on") << QStringLiteral("PeriodFirst") << 12 << QStringLiteral("2027年4月");
    QTest::newRow("まで, December") << QStringLiteral("PeriodLast") << 8 << QStringLiteral("2026年12月");
}

void TestSummaryCalendar::calendarIsJapanese()
{
    QFETCH(QString, field);
    QFETCH(int, monthsLater);
    QFETCH(QString, heading);
    PeriodChooser chooser(&AprilToday);
    chooser.Choose(Period::Month);
    QCalendarWidget* calendar = chooser.findChild<QDateEdit*>(field)->calendarWidget();
    calendar->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    for (int month = 0; month < monthsLater; ++month)
        calendar->showNextMonth();
    QCOMPARE(Heading(*calendar), heading);
    QCOMPARE(DayNames(*calendar).remove(QRegularExpression(QStringLiteral("\\s"))), QStringLiteral("月火水木金土日"));
}

// A click on the year opens a field to type it in; the heading then reads
// the new year with its 年.
void TestSummaryCalendar::typedYearKeepsItsSign()
{
    PeriodChooser chooser(&AprilToday);
    chooser.Choose(Period::Between);
    QCalendarWidget* calendar = chooser.findChild<QDateEdit*>(QStringLiteral("PeriodLast"))->calendarWidget();
    calendar->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* yearEdit = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    QVERIFY(year && yearEdit);
    year->click();
    yearEdit->setValue(2028);
    emit yearEdit->editingFinished();
    QCOMPARE(Heading(*calendar), QStringLiteral("2028年4月"));
    // The same year typed again turns no page.
    year->click();
    emit yearEdit->editingFinished();
    QCOMPARE(Heading(*calendar), QStringLiteral("2028年4月"));
}

// The file dialog writes its files' dates in the default locale; the page
// setup's units follow its measurement system.
void TestSummaryCalendar::datesAndUnitsAreJapanese()
{
    const QDateTime saved(QDate(2026, 4, 1), QTime(9, 5));
    QCOMPARE(QLocale().toString(saved, QLocale::ShortFormat), QStringLiteral("2026/04/01 9:05"));
    QCOMPARE(QLocale().measurementSystem(), QLocale::MetricSystem);
}

// The practice sheet's "PDFに保存" asks in Qt's own dialog, its files'
// dates written as the program's locale writes them.
void TestSummaryCalendar::sheetSaveDialogDatesAreJapanese()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("レベル4.pdf"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly));
    QVERIFY(written.setFileTime(QDateTime(QDate(2025, 5, 20), QTime(10, 30)), QFileDevice::FileModificationTime));
    written.close();
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* files = dialog->findChild<QFileSystemModel*>();
        const auto date = [&] { return files->index(file, DateColumn); };
        if (files && dialog->proxyModel()
            && QTest::qWaitFor([&] { return date().isValid() && files->lastModified(date()).isValid(); }))
            shown = dialog->proxyModel()->mapFromSource(date()).data().toString();
        dialog->reject();
    });
    QCOMPARE(AskPdfPath(nullptr, dir.filePath(QStringLiteral("練習プリント.pdf"))), QString());
    QCOMPARE(shown, QStringLiteral("2025/05/20 10:30"));
}

void TestSummaryCalendar::popupReadsJapanese()
{
    PeriodChooser chooser(&AprilToday);
    chooser.Choose(Period::Between);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    auto* first = chooser.findChild<QDateEdit*>(QStringLiteral("PeriodFirst"));
    // A click on the field's arrow, at its right end.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() - ArrowInset, first->height() / 2));
    QWidget* popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    auto* calendar = popup->findChild<QCalendarWidget*>();
    QVERIFY(calendar);
    QCOMPARE(Heading(*calendar), QStringLiteral("2026年4月"));
    if (const QString folder = qEnvironmentVariable(GrabVariable); !folder.isEmpty())
        QVERIFY(popup->grab().save(QDir(folder).filePath(QStringLiteral("calendar-lc-all-c.png"))));
    popup->close();
}

// As on a school computer set up without Japanese.
int main(int argc, char* argv[])
{
    qputenv("LC_ALL", "C");
    qunsetenv("LANG");
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    TestSummaryCalendar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_summarycalendar.moc"
