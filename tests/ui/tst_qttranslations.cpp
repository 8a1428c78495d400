// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Qt's own texts read in Japanese once the program has loaded Qt's
// translation, even on a computer whose locale is English: the standard
// buttons, the file dialog, the print dialog, the text boxes' right-click
// menu and the message boxes' details button.

#include "ui/qt_translations.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace portena;

namespace {

// Where a grab of each dialog goes, to be looked at; none without it.
const char* const GrabVariable = "PORTENA_TRANSLATION_GRABS";

bool ReadsJapanese(const QString& text)
{
    for (const QChar c : text) {
        const QChar::Script script = c.script();
        if (script == QChar::Script_Hiragana || script == QChar::Script_Katakana || script == QChar::Script_Han)
            return true;
    }
    return false;
}

void Grab(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable(GrabVariable);
    if (!folder.isEmpty())
        QVERIFY(widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

} // namespace

class tst_QtTranslations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void standardButtons_data();
    void standardButtons();
    void dialogTexts_data();
    void dialogTexts();
    void lineEditMenu();
    void fileDialog();
};

void tst_QtTranslations::initTestCase()
{
    const QDir translations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (translations.entryList({QStringLiteral("qtbase_ja.qm")}).isEmpty())
        QSKIP("Qt's Japanese translation is not installed");
    QVERIFY(LoadQtJapanese());
}

void tst_QtTranslations::standardButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel);
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes);
    QTest::newRow("No") << int(QDialogButtonBox::No);
    QTest::newRow("Open") << int(QDialogButtonBox::Open);
    QTest::newRow("Save") << int(QDialogButtonBox::Save);
    QTest::newRow("Close") << int(QDialogButtonBox::Close);
}

void tst_QtTranslations::standardButtons()
{
    QFETCH(int, button);
    const auto standard = QDialogButtonBox::StandardButton(button);
    QDialogButtonBox box(standard);
    const QString text = box.button(standard)->text();
    QVERIFY2(ReadsJapanese(text), qPrintable(text));
}

// Texts of the dialogs that the summary window opens and of the message
// boxes, as Qt asks for them.
void tst_QtTranslations::dialogTexts_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::newRow("print dialog title") << QByteArray("QPrintDialog") << QByteArray("Print");
    QTest::newRow("print button") << QByteArray("QPrintDialog") << QByteArray("&Print");
    QTest::newRow("print options") << QByteArray("QPrintDialog") << QByteArray("&Options >>");
    QTest::newRow("print to file") << QByteArray("QPrintDialog") << QByteArray("Print to File (PDF)");
    QTest::newRow("print properties page") << QByteArray("QPrintPropertiesWidget") << QByteArray("Page");
    QTest::newRow("file dialog look in") << QByteArray("QFileDialog") << QByteArray("Look in:");
    QTest::newRow("show details") << QByteArray("QMessageBox") << QByteArray("Show Details...");
    QTest::newRow("hide details") << QByteArray("QMessageBox") << QByteArray("Hide Details...");
}

void tst_QtTranslations::dialogTexts()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    const QString text = QCoreApplication::translate(context.constData(), source.constData());
    QVERIFY2(ReadsJapanese(text), qPrintable(text));
}

// The name box's right-click menu: Undo, Cut, Copy, Paste, Select All and
// the rest.
void tst_QtTranslations::lineEditMenu()
{
    QLineEdit edit(QStringLiteral("たろう"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    int entries = 0;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        ++entries;
        QVERIFY2(ReadsJapanese(action->text()), qPrintable(action->text()));
    }
    QVERIFY(entries > 0);
    menu->adjustSize();
    Grab(*menu, QStringLiteral("line-edit-menu"));
}

// Qt's own file dialog, as the CSV export opens it where the desktop has
// none of its own.
void tst_QtTranslations::fileDialog()
{
    QFileDialog dialog(nullptr, QStringLiteral("CSV に書き出す"), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList labels = {QStringLiteral("lookInLabel"), QStringLiteral("fileNameLabel"),
                                QStringLiteral("fileTypeLabel")};
    for (const QString& name : labels) {
        const auto* label = dialog.findChild<QLabel*>(name);
        QVERIFY2(label, qPrintable(name));
        QVERIFY2(ReadsJapanese(label->text()), qPrintable(label->text()));
    }
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    for (const QAbstractButton* button : buttons->buttons())
        QVERIFY2(ReadsJapanese(button->text()), qPrintable(button->text()));
    dialog.show();
    Grab(dialog, QStringLiteral("file-dialog"));
}

// As on a school computer set up in English: the program's Qt texts are
// Japanese whatever the locale says.
int main(int argc, char* argv[])
{
    qputenv("LC_ALL", "C");
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    tst_QtTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qttranslations.moc"
