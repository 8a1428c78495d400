// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The answer boxes Text1 and Text3 as the window builds them: digits come
// in without the input method, and no control character gets in, however
// the text arrives.

#include "ui/layout_builder.h"
#include "ui/layout_table.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QtTest>

using namespace portena;

// Builds the main window's controls once and drives its answer boxes directly, with no window
// shown.
class tst_AnswerBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void inputMethodIsOff_data();
    void inputMethodIsOff();
    void noControlCharacters_data();
    void noControlCharacters();

private:
    // Looks up a built control by name; a missing or non-QLineEdit control stops the whole run
    // with qFatal, not just one row.
    QLineEdit* Box(const QString& name) const;

    // Parent of every built control, so they live for the whole run.
    QWidget window_;
    QHash<QString, QWidget*> controls_;
};

void tst_AnswerBox::initTestCase()
{
    // BuildControls returns a map from control name to widget, which Box reads.
    controls_ = BuildControls(&window_, MainWindowLayout());
}

QLineEdit* tst_AnswerBox::Box(const QString& name) const
{
    auto* box = qobject_cast<QLineEdit*>(controls_.value(name));
    if (!box)
        qFatal("no text box %s", qPrintable(name));
    return box;
}

void tst_AnswerBox::inputMethodIsOff_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("inputMethod");
    // Rows name the seats 1 to 3, while the control names use the indices 0 to 2.
    for (int i = 0; i < 3; ++i) {
        const QByteArray seat = QByteArray::number(i + 1);
        QTest::newRow("quotient box, seat " + seat) << QStringLiteral("Text1(%1)").arg(i) << false;
        QTest::newRow("remainder box, seat " + seat) << QStringLiteral("Text3(%1)").arg(i) << false;
    }
    // Names are typed in Japanese.
    QTest::newRow("name box") << "Text2(0)" << true;
}

// What the input method asks a focused box before it takes the keys.
void tst_AnswerBox::inputMethodIsOff()
{
    QFETCH(QString, box);
    QFETCH(bool, inputMethod);
    // Asks the box the same ImEnabled query an input method sends; the widget attribute must agree
    // with the answer.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(Box(box), &query);
    QCOMPARE(query.value(Qt::ImEnabled).toBool(), inputMethod);
    QCOMPARE(Box(box)->testAttribute(Qt::WA_InputMethodEnabled), inputMethod);
}

void tst_AnswerBox::noControlCharacters_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");

    // CR and LF are dropped while the letters stay, so only control characters are filtered, not
    // non-digits.
    QTest::newRow("pasted 0 CR LF abc") << "paste" << "" << "0\r\nabc" << "0abc";
    QTest::newRow("pasted two lines after 1") << "paste" << "1" << "2\n3\n" << "123";
    QTest::newRow("pasted tab") << "paste" << "" << "1\t2" << "12";
    // The length is given because the literal holds a NUL, at which fromUtf16 without a size would
    // stop.
    QTest::newRow("inserted NUL") << "insert" << "" << QString::fromUtf16(u"4\u00002", 3) << "42";
    QTest::newRow("inserted escape and delete") << "insert" << "7" << QString::fromUtf16(u"\u001b8\u007f") << "78";
    // U+0085 is a C1 control character, so C1 controls must be filtered as well as C0 controls.
    QTest::newRow("inserted next line (C1)") << "insert" << "" << QString::fromUtf16(u"5\u00856") << "56";
    QTest::newRow("dropped line end") << "drop" << "" << "12\r\n" << "12";
    QTest::newRow("set with CR") << "set" << "" << "3\r4" << "34";
    // Everything else comes in as it is, to be checked as typed.
    QTest::newRow("full width and blanks kept") << "paste" << "" << QString::fromUtf16(u"１２ 　.") << QString::fromUtf16(u"１２ 　.");
}

void tst_AnswerBox::noControlCharacters()
{
    QFETCH(QString, how);
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(QString, after);
    // One quotient box of seat 1 and one remainder box of seat 3, so both kinds are covered.
    for (const QString& name : {QStringLiteral("Text1(0)"), QStringLiteral("Text3(2)")}) {
        QLineEdit* box = Box(name);
        box->setText(before);
        // Puts the cursor at the end with no selection, so pasted, inserted or dropped text lands
        // after "before".
        box->end(false);
        if (how == QLatin1String("paste")) {
            QGuiApplication::clipboard()->setText(text);
            box->paste();
        } else if (how == QLatin1String("insert")) {
            box->insert(text);
        } else if (how == QLatin1String("drop")) {
            auto* data = new QMimeData;
            data->setText(text);
            // Dropped near the right edge, so the text goes to the end, as the cursor check
            // expects. The enter event is sent first, as a real drag does.
            QDropEvent drop(QPointF(box->width() - 2, box->height() / 2), Qt::CopyAction, data, Qt::LeftButton,
                            Qt::NoModifier);
            QDragEnterEvent enter(drop.position().toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &enter);
            QCoreApplication::sendEvent(box, &drop);
            // Both events only point at data, so it is freed here once they have been sent.
            delete data;
        } else {
            box->setText(text);
        }
        QCOMPARE(box->text(), after);
        // For paste, insert and drop the cursor must stand just after the filtered text: after "1"
        // plus "2\n3\n" that is 3, not 5.
        if (how != QLatin1String("set"))
            QCOMPARE(box->cursorPosition(), after.size());
    }
}

QTEST_MAIN(tst_AnswerBox)
#include "tst_answerbox.moc"
