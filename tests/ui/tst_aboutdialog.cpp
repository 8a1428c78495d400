// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The バージョン情報 dialog, as a teacher opens it from the record viewer
// and from the summary window: the version, the licence in one sentence,
// that there is no warranty and where the licence's text is. The pupils'
// page has no way to it.

#include "support/class_fixture.h"
#include "ui/about/about_dialog.h"
#include "ui/about/legal_notice.h"
#include "ui/form2.h"
#include "ui/layout_table.h"
#include "ui/summary/summary_window.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace portena;
using namespace portena::testing;

namespace {

// A folder where a developer may have the dialog and its windows saved as PNG.
const char* const GrabVariable = "PORTENA_ABOUT_GRABS";
constexpr int ReadMilliseconds = 30000;
// The dialog fits the smallest window a teacher has, that of the viewer.
constexpr QSize ViewerSize(1024, 740);
// Room for the status line to show the start of the folder's name.
constexpr int StatusPixels = 80;

void Grab(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    QVERIFY(!image.isNull());
    const QString grabs = qEnvironmentVariable(GrabVariable);
    if (!grabs.isEmpty())
        QVERIFY(image.save(QDir(grabs).filePath(name + QStringLiteral(".png"))));
}

// The viewer's button reads バージョン情報; the summary window's, short of
// room, is named so for a tip and for a screen reader.
QPushButton* AboutButton(QWidget& window)
{
    QPushButton* found = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == AboutCaption || button->accessibleName() == AboutCaption)
            found = button;
    }
    return found;
}

// What the dialog showed, read while it was open.
struct Shown {
    bool opened = false;
    QWidget* over = nullptr;
    QString title;
    QString version;
    QString licence;
    QString warranty;
    QString licenceText;
    bool textCopyable = false;
    bool wholeTextShown = true;
    QSize size;
};

// Clicks the window's バージョン情報 and reads the dialog it opens, grabbed
// under name, then closes it with OK.
Shown ClickAbout(QWidget& window, const QString& name)
{
    Shown shown;
    QPushButton* button = AboutButton(window);
    if (!button || !button->isVisible())
        return shown;
    QTimer::singleShot(0, [&shown, &name] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QStringLiteral("AboutDialog"))
            return;
        shown.opened = true;
        shown.over = dialog->parentWidget();
        shown.title = dialog->windowTitle();
        const auto text = [dialog](const char* label) {
            const auto* shownLabel = dialog->findChild<QLabel*>(QLatin1String(label));
            return shownLabel ? shownLabel->text() : QString();
        };
        shown.version = text("Version");
        shown.licence = text("Licence");
        shown.warranty = text("Warranty");
        shown.licenceText = text("LicenceText");
        shown.textCopyable = dialog->findChild<QLabel*>(QStringLiteral("LicenceText"))->textInteractionFlags()
                                 .testFlag(Qt::TextSelectableByMouse);
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            shown.wholeTextShown = shown.wholeTextShown && label->height() >= label->heightForWidth(label->width());
        shown.size = dialog->frameGeometry().size();
        Grab(*dialog, name);
        dialog->accept();
    });
    button->click();
    return shown;
}

void ExpectNotices(const Shown& shown, QWidget& window)
{
    QVERIFY(shown.opened);
    QCOMPARE(shown.over, &window);
    QCOMPARE(shown.title, QStringLiteral("バージョン情報"));
    QVERIFY(!ProgramVersion().isEmpty());
    QCOMPARE(shown.version, QStringLiteral("バージョン ") + ProgramVersion());
    QCOMPARE(shown.licence, LicenceSentence);
    // One sentence, and the licence named in it.
    QCOMPARE(shown.licence.count(QStringLiteral("。")), 1);
    QVERIFY(shown.licence.endsWith(QStringLiteral("。")));
    QVERIFY(shown.licence.contains(QStringLiteral("GNU 一般公衆利用許諾書")));
    QVERIFY(shown.licence.contains(QStringLiteral("バージョン 3")));
    QVERIFY(shown.warranty.contains(QStringLiteral("保証がありません")));
    QVERIFY(shown.licenceText.contains(QStringLiteral("/usr/share/common-licenses/GPL-3")));
    QVERIFY(shown.licenceText.contains(QStringLiteral("/usr/share/doc/portena/copyright")));
    QVERIFY(shown.textCopyable);
    QVERIFY(shown.wholeTextShown);
    QVERIFY2(shown.size.width() <= ViewerSize.width() && shown.size.height() <= ViewerSize.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(shown.size.width()).arg(shown.size.height())));
}

} // namespace

class TestAboutDialog : public QObject {
    Q_OBJECT

private slots:
    void opensFromTheViewer();
    void opensFromTheSummaryWindow();
    void notOnThePupilsPage();
};

void TestAboutDialog::opensFromTheViewer()
{
    Form2 form;
    form.Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Grab(form, QStringLiteral("viewer"));
    ExpectNotices(ClickAbout(form, QStringLiteral("about-viewer")), form);
    // The viewer stays open beneath it.
    QVERIFY(form.isVisible());
}

void TestAboutDialog::opensFromTheSummaryWindow()
{
    // A folder with files it cannot read: the row of buttons is at its fullest.
    QTemporaryDir records;
    QVERIFY(records.isValid());
    QVERIFY(WriteClassFixture(records.path()));
    SummaryWindow window(TestDisk(), FolderOnDisk(records.path()));
    QSignalSpy ready(&window, &SummaryWindow::ready);
    window.resize(ViewerSize);
    window.show();
    QVERIFY(!ready.isEmpty() || ready.wait(ReadMilliseconds));
    Grab(window, QStringLiteral("summary"));
    // Its button takes no button's room, nor the status line's.
    for (const QPushButton* button : window.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isVisible())
            QVERIFY2(button->width() > button->fontMetrics().horizontalAdvance(button->text()), qPrintable(button->text()));
    }
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("Status"))->width() >= StatusPixels);
    QCOMPARE(AboutButton(window)->toolTip(), AboutCaption);
    ExpectNotices(ClickAbout(window, QStringLiteral("about-summary")), window);
    QVERIFY(window.isVisible());
}

void TestAboutDialog::notOnThePupilsPage()
{
    for (const ControlRow& row : MainWindowLayout())
        QVERIFY2(row.caption != AboutCaption, qPrintable(row.objectName()));
}

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
