// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/class_fixture.h"
#include "support/files_on_disk.h"
#include "support/write_targets.h"
#include "ui/summary/practice_sheet_dialog.h"
#include "ui/summary/print_choice.h"
#include "ui/summary/summary_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

using namespace portena;
using namespace portena::testing;

namespace {

// How often a click's modal boxes are looked for.
constexpr int ModalPollMilliseconds = 10;

// Button compares these with each push button's text character for character, so the space before
// に and the trailing "..." must match the window's captions exactly.
const QString ExportCaption = QStringLiteral("CSV に書き出す");
const QString PrintCaption = QStringLiteral("印刷");
const QString SaveSheetCaption = QStringLiteral("PDFに保存...");
// The longest ShowWindow waits for ready, and the sheet test waits for handled, before giving up:
// 30 seconds.
constexpr int WaitMilliseconds = 30000;
// A folder where a developer may have the window saved as PNG, to look at.
const char* const GrabVariable = "PORTENA_SUMMARY_GRABS";

// Where the injected dialogs send each file, and the folder last opened.
QString CsvTarget;
// Shared by AskedPdf and PrintIntoPdf, so a printout and a saved sheet both land on the same path;
// init clears all three globals so one row's target never carries into the next.
QString PdfTarget;
QUrl Opened;

// Given to the window as its csvPath service: no dialog is shown, and the parent and suggested
// name are ignored; it returns the row's path, or an empty string after init.
QString AskedCsv(QWidget*, const QString&)
{
    return CsvTarget;
}

// Given as the sheets' pdfPath service; like AskedCsv, it answers at once with the row's path.
QString AskedPdf(QWidget*, const QString&)
{
    return PdfTarget;
}

// Given as the printer service: the print goes into a PDF file at PdfTarget, and returning true
// lets the window go on as if the print had been accepted.
bool PrintIntoPdf(QPrinter& printer, QWidget*)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(PdfTarget);
    return true;
}

// Only records the URL; savesAndRefusals reads it after clicking OpenSavedFolder.
bool OpenAndRemember(const QUrl& url)
{
    Opened = url;
    return true;
}

// The window's today is always 11 June 2025, whatever the clock says.
QDate FixedToday()
{
    return QDate(2025, 6, 11);
}

constexpr SummaryServices TestServices{.today = &FixedToday,
                                       .openUrl = &OpenAndRemember,
                                       .sheets = {.pdfPath = &AskedPdf, .printer = &PrintIntoPdf},
                                       .csvPath = &AskedCsv};

// Searches every descendant, not just direct children; returns null when no caption matches, and
// callers click it without checking.
QPushButton* Button(QWidget& parent, const QString& caption)
{
    for (QPushButton* button : parent.findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

// The text of the message box that the click opens, which is closed; empty
// when none opens. The choice of what to print, asked first, is taken as
// offered.
QString MessageOfClick(QPushButton* button)
{
    // The timer keeps firing during the click because button->click() blocks inside the modal
    // dialog's event loop. On one tick the print choice is accepted; on a later tick the message
    // box is read and closed.
    QString text;
    QTimer watcher;
    watcher.setInterval(ModalPollMilliseconds);
    QObject::connect(&watcher, &QTimer::timeout, [&text] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* choice = qobject_cast<PrintChoiceDialog*>(modal)) {
            choice->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text();
            box->accept();
        }
    });
    watcher.start();
    // The watcher and the captured text live only in this scope, so the polling stops once the
    // click returns.
    button->click();
    return text;
}

} // namespace

class TestSummarySaves : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void savesAndRefusals_data();
    void savesAndRefusals();
    void sheetSavedFromTheDialogShowsOnTheWindow();

private:
    // Written once in initTestCase and shared by every row and test; rows must leave it as they
    // found it.
    QString Folder() const { return dir_.filePath(QStringLiteral("class")); }
    QString BackupFolder() const { return dir_.filePath(QStringLiteral("backup")); }
    std::unique_ptr<SummaryWindow> ShowWindow();
    QString SavedText(SummaryWindow& window) const;

    QTemporaryDir dir_;
};

void TestSummarySaves::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(WriteClassFixture(Folder()));
    // The folder that KeepRecordFilesOf marks, so the "backup/...REC" row has a real folder to be
    // refused in.
    QVERIFY(QDir().mkpath(BackupFolder()));
}

void TestSummarySaves::init()
{
    CsvTarget.clear();
    PdfTarget.clear();
    Opened.clear();
}

std::unique_ptr<SummaryWindow> TestSummarySaves::ShowWindow()
{
    // Each call builds a fresh window over the fixture folder with the test services; the caller
    // owns it.
    auto window = std::make_unique<SummaryWindow>(TestDisk(), FolderOnDisk(Folder()), nullptr, TestServices);
    window->KeepRecordFilesOf(BackupFolder());
    // The spy is made before show(), so a ready emitted during show() is still caught; isEmpty()
    // then skips the wait. Returns null on timeout, which callers QVERIFY.
    QSignalSpy ready(window.get(), &SummaryWindow::ready);
    window->resize(1024, 740);
    window->show();
    if (ready.isEmpty() && !ready.wait(WaitMilliseconds))
        return nullptr;
    return window;
}

QString TestSummarySaves::SavedText(SummaryWindow& window) const
{
    const auto* line = window.findChild<QWidget*>(QStringLiteral("SavedLine"));
    // Empty unless SavedLine exists and is shown; the SavedText label is looked up only in that
    // case.
    return line && line->isVisible() ? window.findChild<QLabel*>(QStringLiteral("SavedText"))->text() : QString();
}

void TestSummarySaves::savesAndRefusals_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");     // in the test's folder, or the record folder's "*.REC"
    QTest::addColumn<QString>("reason");   // empty: saved
    // The same refusal is expected over a record file and over a backup file.
    const QString kept = QStringLiteral("記録ファイルかバックアップファイルの名前");
    QTest::newRow("CSV") << ExportCaption << "まとめ.csv" << QString();
    QTest::newRow("CSV over a record file") << ExportCaption << "*.REC" << kept;
    QTest::newRow("CSV as a new record file of the backup folder") << ExportCaption << "backup/じろう_0401_0900.REC"
                                                                   << QStringLiteral("バックアップフォルダには");
    QTest::newRow("CSV into a missing folder") << ExportCaption << "missing/まとめ.csv"
                                               << QStringLiteral("保存先のフォルダがありません");
    QTest::newRow("CSV onto a folder") << ExportCaption << "class" << QStringLiteral("フォルダです");
    QTest::newRow("printout into a PDF") << PrintCaption << "まとめ.pdf" << QString();
    QTest::newRow("printout over a backup file") << PrintCaption << "たろう.dat" << kept;
    QTest::newRow("printout through a link") << PrintCaption << "link.pdf" << QStringLiteral("シンボリックリンク");
    QTest::newRow("printout onto a full disk") << PrintCaption << "full/old.pdf"
                                               << QStringLiteral("最後まで書けませんでした");
}

void TestSummarySaves::savesAndRefusals()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QString path = dir_.filePath(name);
    // "*.REC" becomes the fixture's first record file in name order, so the export aims at a real
    // record file.
    if (name == QStringLiteral("*.REC"))
        path = QDir(Folder()).filePath(QDir(Folder()).entryList({name}, QDir::Files, QDir::Name).value(0));
    else if (name.endsWith(QStringLiteral(".dat")))
        WriteFileBytes(path, QByteArrayLiteral("backup"));
    else if (name == QStringLiteral("link.pdf"))
        QVERIFY(QFile::link(QDir(Folder()).filePath(QDir(Folder()).entryList({QStringLiteral("*.REC")}).value(0)), path));
    // Declared outside the if so the small disk stays mounted until the window has tried to write.
    std::unique_ptr<TinyDisk> disk;
    if (name.startsWith(QStringLiteral("full/"))) {
        // The printer says nothing of a write that failed.
        disk = std::make_unique<TinyDisk>(QFileInfo(path).absolutePath(), TinyDisk::Mode::Writable);
        if (!disk->Mounted())
            QSKIP("needs root to mount a small disk");
        // The older printout is written before the disk is filled; the failed write must leave it
        // as it was, which the PathState comparison checks.
        WriteFileBytes(path, QByteArrayLiteral("%PDF- an older printout"));
        QVERIFY(disk->Fill());
    }
    (button == ExportCaption ? CsvTarget : PdfTarget) = path;
    // The path's state before the click; every refusal row must find it unchanged.
    const QString before = PathState(path);

    const std::unique_ptr<SummaryWindow> window = ShowWindow();
    QVERIFY(window);
    const QString message = MessageOfClick(Button(*window, button));
    if (reason.isEmpty()) {
        QCOMPARE(message, QString());
        // A non-empty file is the proof of a save, as no box appeared.
        QVERIFY(QFile(path).size() > 0);
        QVERIFY2(SavedText(*window).contains(path), qPrintable(SavedText(*window)));
        if (!qEnvironmentVariableIsEmpty(GrabVariable))
            window->grab().save(QDir(qEnvironmentVariable(GrabVariable)).filePath(QStringLiteral("saved.png")));
        window->findChild<QPushButton*>(QStringLiteral("OpenSavedFolder"))->click();
        // Every saving row's path sits directly in the test folder, so that folder is what the
        // window opens.
        QCOMPARE(Opened, QUrl::fromLocalFile(dir_.path()));
        // Removed so a later row's "before" state starts without this file.
        QFile::remove(path);
    } else {
        QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
        QCOMPARE(PathState(path), before);
        QCOMPARE(SavedText(*window), QString());
    }
}

void TestSummarySaves::sheetSavedFromTheDialogShowsOnTheWindow()
{
    PdfTarget = dir_.filePath(QStringLiteral("練習プリント.pdf"));
    const std::unique_ptr<SummaryWindow> window = ShowWindow();
    QVERIFY(window);
    QString notice;
    // Fires inside the sheet dialog's modal loop, which the click below starts; the nested
    // handled.wait lets the save finish before the notice is read.
    QTimer::singleShot(0, window.get(), [&notice] {
        auto* dialog = qobject_cast<PracticeSheetDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QRadioButton*>(QStringLiteral("LevelSheetKind"))->setChecked(true);
        QSignalSpy handled(dialog, &PracticeSheetDialog::handled);
        Button(*dialog, SaveSheetCaption)->click();
        if (handled.isEmpty())
            handled.wait(WaitMilliseconds);
        notice = dialog->findChild<QLabel*>(QStringLiteral("SheetNotice"))->text();
        // Rejecting ends the dialog's loop, so the click below returns.
        dialog->reject();
    });
    Button(*window, PracticeSheetCaption)->click();
    // The dialog's own notice names the file; the window's saved line must name it too.
    QVERIFY2(notice.contains(PdfTarget), qPrintable(notice));
    QVERIFY(QFile::exists(PdfTarget));
    QVERIFY2(SavedText(*window).contains(PdfTarget), qPrintable(SavedText(*window)));
}

QTEST_MAIN(TestSummarySaves)
#include "tst_summarysaves.moc"
