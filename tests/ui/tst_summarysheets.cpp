// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state/levels.h"
#include "records/record_files.h"
#include "records/summary_reading.h"
#include "support/class_fixture.h"
#include "support/level_rules.h"
#include "support/pdf_text.h"
#include "ui/summary/practice_sheet_dialog.h"
#include "ui/summary/summary_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace portena;
using namespace portena::testing;

namespace {

// Button() matches captions by exact text, so these must equal the dialog's captions character for
// character, including the trailing dots.
const QString PrintSheetCaption = QStringLiteral("印刷...");
const QString SaveSheetCaption = QStringLiteral("PDFに保存...");
// Upper bound for each wait on a handled or ready signal. A dialog that never signals fails its
// check after this time instead of hanging the run.
constexpr int WaitMilliseconds = 30000;
// A folder where a developer may have the dialog saved as PNG, to look at.
const char* const GrabVariable = "PORTENA_SUMMARY_GRABS";

// Where the injected dialogs send the sheet, and how often they were asked.
QString PdfTarget;
// File that the injected printer writes into. init() points it into the temporary folder and
// removes any earlier file, so an existence check sees only the current test's output.
QString PrinterTarget;
// Counts the calls to TargetPath, so a test can show that no save path was asked for, for example
// when there is nothing to put on a sheet.
int PdfAsked = 0;

// Stands in for the save-file dialog. It ignores the parent and caption and returns PdfTarget,
// which failedSaveShowsPathAndReason points at paths that cannot be written.
QString TargetPath(QWidget*, const QString&)
{
    ++PdfAsked;
    return PdfTarget;
}

// Stands in for the print dialog. Instead of asking, it sends the printer's output into a PDF at
// PrinterTarget and returns true as if confirmed, so printed sheets can be counted by pages just
// like saved ones.
bool PrintIntoPdf(QPrinter& printer, QWidget*)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(PrinterTarget);
    return true;
}

// Handed to every dialog and window in these tests, so no real file or print dialog ever opens.
constexpr PracticeSheetServices TestSheets{.pdfPath = &TargetPath, .printer = &PrintIntoPdf};

// A fixed date, so the sheet heading's date can be compared exactly.
QDate FixedToday()
{
    return QDate(2025, 6, 11);
}

// Refuses every URL, so the summary window never starts an outside program during the test.
bool NoFileManager(const QUrl&)
{
    return false;
}

// "12÷4=3…0": a problem with its answer.
QString Solved(const Problem& problem)
{
    // The remainder is written even when it is zero, so 12 ÷ 4 reads "12÷4=3…0" and matches the
    // literals in the data rows.
    return QStringLiteral("%1÷%2=%3…%4")
        .arg(problem.Dividend)
        .arg(problem.Divisor)
        .arg(problem.Quotient)
        .arg(problem.Remainder);
}

// Walks all descendant buttons and returns the first whose text equals caption. It returns nullptr
// when none matches, which ClickAndWait turns into a failed check.
QPushButton* Button(QWidget& parent, const QString& caption)
{
    for (QPushButton* button : parent.findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

// Picks the sheet kind by the radio button's object name, the level by the combo item whose data
// equals level, and the problem count. It sets them the way a teacher would before pressing save
// or print.
void Choose(PracticeSheetDialog& dialog, const char* kind, int level, int count)
{
    dialog.findChild<QRadioButton*>(QLatin1String(kind))->setChecked(true);
    auto* levels = dialog.findChild<QComboBox*>(QStringLiteral("SheetLevel"));
    levels->setCurrentIndex(levels->findData(level));
    dialog.findChild<QSpinBox*>(QStringLiteral("SheetCount"))->setValue(count);
}

// Clicks the button and waits until the dialog has done with the click.
bool ClickAndWait(PracticeSheetDialog& dialog, const QString& caption)
{
    // The spy is created before the click so that a handled signal emitted synchronously inside
    // click() is still recorded.
    QSignalSpy handled(&dialog, &PracticeSheetDialog::handled);
    QPushButton* button = Button(dialog, caption);
    if (!button)
        return false;
    button->click();
    // Checking isEmpty() first matters: wait() only sees signals that come after it starts, so a
    // signal already caught during click() would otherwise cost the full timeout and fail.
    return !handled.isEmpty() || handled.wait(WaitMilliseconds);
}

// The text of the next message box, which is closed.
class MessageCatcher {
public:
    // The zero-delay timer fires on the first event-loop turn after construction. When the catcher
    // is made just before a click that raises a message box, that turn comes inside the box's own
    // modal loop, so the box is the active modal widget. The box's text is kept and the box is
    // accepted, which lets the click return.
    MessageCatcher()
    {
        QTimer::singleShot(0, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text_ = box->text();
                box->accept();
            }
        });
    }
    // Empty if no message box was active on the timer's turn.
    const QString& Text() const { return text_; }

private:
    QString text_;
};

} // namespace

class TestSummarySheets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void pupilSheetStartsWithTheirRetries_data();
    void pupilSheetStartsWithTheirRetries();
    void pupilWithoutSetsInThePeriodIsTold();
    void classSheetKeepsToTheLevel_data();
    void classSheetKeepsToTheLevel();
    void sheetOnPaperHasItsPages_data();
    void sheetOnPaperHasItsPages();
    void failedSaveShowsPathAndReason_data();
    void failedSaveShowsPathAndReason();
    void windowOpensTheSheetOfTheShownPupil();
    void periodIsNamed();

private:
    // Class fixture folder inside the temporary directory. It is written once in initTestCase and
    // shared by every test.
    QString Folder() const { return dir_.filePath(QStringLiteral("class")); }
    int PupilIndex(const QString& name) const;
    // Builds a dialog over the shared summary with the named pupil preselected by index (-1 if the
    // name is absent), with FixedToday and the injected sheet services. A default range stands for
    // every day.
    std::unique_ptr<PracticeSheetDialog> MakeDialog(const QString& pupil, const DateRange& range = {});

    QTemporaryDir dir_;
    // Filled once in initTestCase from the fixture folder on disk. Later tests dereference it
    // without checking.
    std::optional<ClassSummary> summary_;
};

void TestSummarySheets::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(WriteClassFixture(Folder()));
    FileResult<ClassSummary> summary = ReadFolderOnDisk(Folder(), {.keep = Keep::Days});
    QVERIFY(summary);
    summary_ = std::move(*summary);
    // pdfinfo and pdftotext read the sheets back, and without them the whole class is skipped. The
    // check comes after the fixture is read, so a broken fixture still fails instead of being
    // skipped.
    for (const char* tool : {"pdfinfo", "pdftotext"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("poppler-utils are needed to read the sheets back");
}

void TestSummarySheets::init()
{
    // Each test starts with both targets in the temporary folder and neither file present, so the
    // QFile::exists checks reflect only that test.
    PdfTarget = dir_.filePath(QStringLiteral("sheet.pdf"));
    PrinterTarget = dir_.filePath(QStringLiteral("printed.pdf"));
    QFile::remove(PdfTarget);
    QFile::remove(PrinterTarget);
    PdfAsked = 0;
}

int TestSummarySheets::PupilIndex(const QString& name) const
{
    // Linear search by exact name; returns -1 when the pupil is not in the summary.
    for (int i = 0; i < summary_->pupils.size(); ++i)
        if (summary_->pupils.at(i).name == name)
            return i;
    return -1;
}

std::unique_ptr<PracticeSheetDialog> TestSummarySheets::MakeDialog(const QString& pupil, const DateRange& range)
{
    return std::make_unique<PracticeSheetDialog>(TestDisk(), RecordFilesKept({FolderOnDisk(Folder()).path}), *summary_, range,
                                                 PupilIndex(pupil), &FixedToday, nullptr, TestSheets);
}

void TestSummarySheets::pupilSheetStartsWithTheirRetries_data()
{
    QTest::addColumn<QString>("pupil");
    QTest::addColumn<DateRange>("range");
    QTest::addColumn<QStringList>("retries");
    // A default-constructed range stands for every day, as the row names say.
    const DateRange all;
    // By hand from the fixture: たろう got 12 ÷ 4 right only at a later try
    // on both days and missed 81 ÷ 9 on the first.
    QTest::newRow("たろう, every day") << Taro << all << QStringList{"12÷4=3…0", "81÷9=9…0"};
    // The fixture's second day, used as both ends of the range so that only that day's records
    // count.
    const QDate secondDay(FixtureYear, 3, 16);
    QTest::newRow("たろう, his second day") << Taro << DateRange{secondDay, secondDay} << QStringList{"12÷4=3…0"};
    QTest::newRow("はなこ") << Hanako << all << QStringList{"144÷12=12…0"};
}

void TestSummarySheets::pupilSheetStartsWithTheirRetries()
{
    QFETCH(QString, pupil);
    QFETCH(DateRange, range);
    QFETCH(QStringList, retries);
    const std::unique_ptr<PracticeSheetDialog> dialog = MakeDialog(pupil, range);
    // A dialog made for a pupil starts with the pupil kind checked, so this test saves without
    // calling Choose.
    QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("PupilSheetKind"))->isChecked());
    QVERIFY(ClickAndWait(*dialog, SaveSheetCaption));

    const std::optional<PracticeSheet>& sheet = dialog->LastSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->heading.pupilName, pupil);
    QCOMPARE(sheet->heading.date, FixedToday());
    // The sheet keeps its default size whatever the number of retries: the retries come first and
    // other problems fill the rest.
    QCOMPARE(sheet->problems.size(), DefaultSheetProblems);
    QStringList first;
    // Only the first retries.size() problems are checked as retries, in order. The problem right
    // after them must come from somewhere else, which proves that no extra retry was drawn.
    for (qsizetype i = 0; i < retries.size(); ++i) {
        first << Solved(sheet->problems.at(i).problem);
        QCOMPARE(sheet->problems.at(i).origin, SheetProblemOrigin::Retry);
    }
    QCOMPARE(first, retries);
    QVERIFY(sheet->problems.at(retries.size()).origin != SheetProblemOrigin::Retry);

    // -l 1 limits pdftotext to the first page and "-" sends the text to stdout. The pupil's name
    // must appear on that page.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), PdfTarget,
                                                               QStringLiteral("-")});
    QVERIFY2(text.contains(pupil), qPrintable(text));
}

void TestSummarySheets::pupilWithoutSetsInThePeriodIsTold()
{
    // A range from the next New Year's Day with an open end, which lies past every fixture record.
    const QDate later(FixtureYear + 1, 1, 1);
    const std::unique_ptr<PracticeSheetDialog> dialog = MakeDialog(Taro, DateRange{later, {}});
    QVERIFY(ClickAndWait(*dialog, SaveSheetCaption));
    // No sheet, no call to the path dialog and no file: the dialog must stop before asking where
    // to save.
    QVERIFY(!dialog->LastSheet());
    QCOMPARE(PdfAsked, 0);
    QVERIFY(!QFile::exists(PdfTarget));
    // The notice must name the pupil and say that there are no records in this period.
    const QString notice = dialog->findChild<QLabel*>(QStringLiteral("SheetNotice"))->text();
    QVERIFY2(notice.contains(Taro) && notice.contains(QStringLiteral("この期間の記録がありません")),
             qPrintable(notice));
}

void TestSummarySheets::classSheetKeepsToTheLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<DateRange>("range");
    QTest::addColumn<QList<int>>("weakDivisors");
    // By hand from the fixture: the divisors not always right at the first
    // try, by level.
    const DateRange all;
    // Level 1 over all days has weak divisors 4 and 9. On the second day alone only 4 remains, so
    // the range limits which divisors count as weak.
    QTest::newRow("level 1") << 1 << all << QList<int>{4, 9};
    const QDate secondDay(FixtureYear, 3, 16);
    QTest::newRow("level 1, one day") << 1 << DateRange{secondDay, secondDay} << QList<int>{4};
    QTest::newRow("level 2") << 2 << all << QList<int>{6, 7};
    // Level 3 has records with every first try right, and level 5 has no records at all. Both give
    // an empty set.
    QTest::newRow("level 3, all right") << 3 << all << QList<int>{};
    QTest::newRow("level 5, nobody") << 5 << all << QList<int>{};
}

void TestSummarySheets::classSheetKeepsToTheLevel()
{
    QFETCH(int, level);
    QFETCH(DateRange, range);
    QFETCH(QList<int>, weakDivisors);
    // A class sheet does not depend on the pupil; Taro only gives the dialog a valid preselection.
    const std::unique_ptr<PracticeSheetDialog> dialog = MakeDialog(Taro, range);
    Choose(*dialog, "ClassSheetKind", level, MostSheetProblems);
    QVERIFY(ClickAndWait(*dialog, SaveSheetCaption));

    const std::optional<PracticeSheet>& sheet = dialog->LastSheet();
    QVERIFY(sheet);
    // Even with no weak divisor the sheet reaches MostSheetProblems, filled with ordinary level
    // problems.
    QCOMPARE(sheet->problems.size(), MostSheetProblems);
    QVERIFY(sheet->heading.pupilName.isEmpty());
    QSet<int> drawnWeak;
    for (const SheetProblem& entry : sheet->problems) {
        // Every problem, weak or not, must keep to the level's rule. Breaks returns an empty
        // string when the problem conforms, and otherwise a description that is printed on
        // failure.
        const QString broken = Breaks(LevelOf(level).rule, entry.problem);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        if (entry.origin == SheetProblemOrigin::WeakDivisor)
            drawnWeak.insert(entry.problem.Divisor);
    }
    // Compared as sets: each expected divisor must be drawn at least once, and no other divisor
    // may be tagged weak. How often each is drawn is not checked.
    QCOMPARE(drawnWeak, QSet<int>(weakDivisors.cbegin(), weakDivisors.cend()));
    // Without weak divisors, the sheet and the dialog say what it is instead.
    // The first line says why; the last where the sheet was saved.
    const QStringList notice =
        dialog->findChild<QLabel*>(QStringLiteral("SheetNotice"))->text().split(QLatin1Char('\n'));
    // With no weak divisors, the heading's about-text names the level, and the notice has two
    // lines: the reason, then the saved path. Otherwise only the path line remains.
    if (weakDivisors.isEmpty()) {
        QCOMPARE(sheet->heading.about, LevelPracticeAbout.arg(LevelsText({level})));
        QCOMPARE(notice.size(), 2);
        QCOMPARE(notice.first(), ClassHasNoWeakDivisors.arg(level));
    } else {
        QVERIFY2(notice.size() == 1, qPrintable(notice.join(QLatin1Char('|'))));
    }
}

void TestSummarySheets::sheetOnPaperHasItsPages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("layout");   // empty: as the dialog offers it
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<int>("pages");
    // A page holds 20 problems, or 6 as 筆算; an answer page 50 answers.
    // Level 4 divides by two digits, which the dialog offers as 筆算.
    const QString normal = QStringLiteral("normal");
    // 20 normal problems fill one problem page, plus one answer page, giving 2. 21 problems need 2
    // problem pages plus 1 answer page, giving 3. 51 problems need 3 problem pages plus 2 answer
    // pages at 50 answers each, giving 5.
    QTest::newRow("level, one page, saved") << "LevelSheetKind" << 4 << normal << 20 << false << 2;
    QTest::newRow("level, one page, printed") << "LevelSheetKind" << 4 << normal << 20 << true << 2;
    QTest::newRow("class, 21 problems, saved") << "ClassSheetKind" << 4 << normal << 21 << false << 3;
    QTest::newRow("pupil, 51 problems, printed") << "PupilSheetKind" << 4 << normal << 51 << true << 5;
    // Even one problem takes a problem page and an answer page.
    QTest::newRow("pupil, one problem, saved") << "PupilSheetKind" << 4 << normal << 1 << false << 2;
    // Level 4 as offered is 筆算. 20 problems at 6 per page need 4 pages plus 1 answer page, giving
    // 5. 7 problems need 2 plus 1, giving 3.
    QTest::newRow("level 4 as offered, saved") << "LevelSheetKind" << 4 << QString() << 20 << false << 5;
    QTest::newRow("level 4 as offered, printed") << "LevelSheetKind" << 4 << QString() << 7 << true << 3;
    QTest::newRow("level 1 as offered, saved") << "LevelSheetKind" << 1 << QString() << 20 << false << 2;
    // Level 1 forced to hissan: 20 problems at 6 per page round up to 4 pages, plus an answer
    // page, giving 5.
    QTest::newRow("level 1 as hissan, saved") << "LevelSheetKind" << 1 << QStringLiteral("hissan") << 20 << false << 5;
}

void TestSummarySheets::sheetOnPaperHasItsPages()
{
    QFETCH(QString, kind);
    QFETCH(int, level);
    QFETCH(QString, layout);
    QFETCH(int, count);
    QFETCH(bool, printed);
    QFETCH(int, pages);
    const std::unique_ptr<PracticeSheetDialog> dialog = MakeDialog(Taro);
    Choose(*dialog, qPrintable(kind), level, count);
    // The layout the dialog should preselect for this level. Its radio button is named
    // "SheetLayout_" plus the option text from SheetLayoutNames, indexed by the enum value.
    const SheetLayout offered = DefaultLayout({level});
    const auto* offeredButton = dialog->findChild<QRadioButton*>(QStringLiteral("SheetLayout_")
                                                                 + SheetLayoutNames.at(std::size_t(offered)).option);
    // The preselected layout is checked only for the level and class kinds.
    if (kind != QStringLiteral("PupilSheetKind"))
        QVERIFY(offeredButton->isChecked());
    // An empty layout keeps the dialog's own choice; otherwise the named layout's radio button
    // overrides it.
    if (!layout.isEmpty())
        dialog->findChild<QRadioButton*>(QStringLiteral("SheetLayout_") + layout)->setChecked(true);
    QVERIFY(ClickAndWait(*dialog, printed ? PrintSheetCaption : SaveSheetCaption));
    const QString path = printed ? PrinterTarget : PdfTarget;
    QVERIFY(QFile::exists(path));
    // The other target must stay absent: a save must not go through the printer, and a print must
    // not go through the save path.
    QVERIFY(!QFile::exists(printed ? PdfTarget : PrinterTarget));
    QCOMPARE(ReadPdf(path).pages, pages);
    // Saved PDFs are copied into the grab folder under the data tag, for a person to look at.
    // QFile::copy does not overwrite, so the folder must not already hold a copy of that name.
    if (!printed && !qEnvironmentVariableIsEmpty(GrabVariable)) {
        const QString grabs = qEnvironmentVariable(GrabVariable);
        QVERIFY(QFile::copy(path, QDir(grabs).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf")));
    }
}

// The dialog and the class's sheet name the days the sheet comes from.
void TestSummarySheets::periodIsNamed()
{
    const DateRange range{QDate(FixtureYear, 3, 1), QDate(FixtureYear, 3, 16)};
    // Both ends are written with the year, joined by 〜.
    const QString days = QStringLiteral("%1年3月1日〜%1年3月16日").arg(FixtureYear);
    const std::unique_ptr<PracticeSheetDialog> dialog = MakeDialog(Taro, range);
    const QString shown = dialog->findChild<QLabel*>(QStringLiteral("SheetPeriod"))->text();
    QVERIFY2(shown.contains(days), qPrintable(shown));
    Choose(*dialog, "ClassSheetKind", 1, DefaultSheetProblems);
    QVERIFY(ClickAndWait(*dialog, SaveSheetCaption));
    // The heading keeps the same period text that the dialog shows.
    QCOMPARE(dialog->LastSheet()->heading.period, days);
    const QString text = RunTool(QStringLiteral("pdftotext"), {PdfTarget, QStringLiteral("-")});
    // In the PDF the period follows the label "記録の期間 " with a single space.
    QVERIFY2(text.contains(QStringLiteral("記録の期間 ") + days), qPrintable(text));
    if (!qEnvironmentVariableIsEmpty(GrabVariable)) {
        dialog->show();
        QVERIFY(dialog->grab().save(QDir(qEnvironmentVariable(GrabVariable)).filePath("sheet-dialog-period.png")));
    }

    // A dialog made without a range shows "すべての日" instead of dates.
    const std::unique_ptr<PracticeSheetDialog> everyDay = MakeDialog(Taro);
    QVERIFY(everyDay->findChild<QLabel*>(QStringLiteral("SheetPeriod"))->text().contains(QStringLiteral("すべての日")));
}

void TestSummarySheets::failedSaveShowsPathAndReason_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << dir_.filePath(QStringLiteral("nowhere/sheet.pdf"))
                                    << QStringLiteral("保存先のフォルダがありません");
    // A path that is itself a folder: the class fixture folder.
    QTest::newRow("a folder in the way") << Folder() << QStringLiteral("フォルダです");
}

void TestSummarySheets::failedSaveShowsPathAndReason()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    // Set after init() has reset it, so only this test's save goes to the bad path.
    PdfTarget = path;
    const std::unique_ptr<PracticeSheetDialog> dialog = MakeDialog(Taro);
    Choose(*dialog, "LevelSheetKind", 2, DefaultSheetProblems);
    // Made just before the click, so its zero-delay timer fires inside the error box's modal loop.
    const MessageCatcher message;
    QVERIFY(ClickAndWait(*dialog, SaveSheetCaption));
    // The message must hold the failure phrase, the exact path that was tried and the reason.
    QVERIFY2(message.Text().contains(QStringLiteral("保存できませんでした")), qPrintable(message.Text()));
    QVERIFY2(message.Text().contains(path), qPrintable(message.Text()));
    QVERIFY2(message.Text().contains(reason), qPrintable(message.Text()));
}

void TestSummarySheets::windowOpensTheSheetOfTheShownPupil()
{
    // The window gets FixedToday, a URL opener that refuses everything, and the same injected
    // sheet services as the dialogs.
    SummaryWindow window(TestDisk(), FolderOnDisk(Folder()), nullptr,
                         {.today = &FixedToday, .openUrl = &NoFileManager, .sheets = TestSheets});
    QPushButton* sheetButton = Button(window, PracticeSheetCaption);
    QVERIFY(sheetButton);
    // The spy exists before show(), so a ready signal emitted during show is counted by the
    // isEmpty() check.
    QSignalSpy ready(&window, &SummaryWindow::ready);
    window.resize(1024, 740);
    window.show();
    QVERIFY(!ready.isEmpty() || ready.wait(WaitMilliseconds));
    QVERIFY(sheetButton->isEnabled());
    auto* classTable = window.findChild<QTableView*>(QStringLiteral("ClassTable"));
    // Searches the display role from the top-left cell. Exactly one row must show Taro before it
    // is selected.
    const QModelIndexList taro = classTable->model()->match(classTable->model()->index(0, 0), Qt::DisplayRole, Taro);
    QCOMPARE(taro.size(), 1);
    classTable->selectRow(taro.first().row());

    QString chosen;
    std::optional<PracticeSheet> sheet;
    // click() opens the dialog modally and returns only once it closes. The checks therefore run
    // from a zero-delay timer that fires inside the dialog's loop, and reject() ends that loop so
    // click() can return.
    QTimer::singleShot(0, &window, [&] {
        auto* dialog = qobject_cast<PracticeSheetDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        chosen = dialog->findChild<QComboBox*>(QStringLiteral("SheetPupil"))->currentText();
        const QString grabs = qEnvironmentVariable(GrabVariable);
        if (!grabs.isEmpty())
            dialog->grab().save(QDir(grabs).filePath(QStringLiteral("practice_sheet.png")));
        // ClickAndWait runs a further wait nested inside the dialog's modal loop.
        if (ClickAndWait(*dialog, SaveSheetCaption))
            sheet = dialog->LastSheet();
        dialog->reject();
    });
    sheetButton->click();
    // The dialog preselects the pupil selected in the window, and that pupil's first retry starts
    // the sheet.
    QCOMPARE(chosen, Taro);
    QVERIFY(sheet);
    QCOMPARE(Solved(sheet->problems.first().problem), QStringLiteral("12÷4=3…0"));
}

QTEST_MAIN(TestSummarySheets)
#include "tst_summarysheets.moc"
