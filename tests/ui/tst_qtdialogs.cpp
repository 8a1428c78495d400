// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// The message boxes as the pupils see them: the program's name as title,
// CR as a line break, Qt's own Japanese buttons, the program's face at a readable
// size, a seat's message over that seat's row, and the answer of the button
// pressed.

#include "support/program_on_disk.h"
#include "ui/form1.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_translations.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <algorithm>

using namespace portena;

namespace {
const QString QuitText = QStringLiteral("「ポルテナ」を終わります。\rみなさん　おわりましたか？");
const QString FloppyText = QStringLiteral("データ記録用フロッピーディスクをセットしてください。");
const char* const NoJapanese = "Qt's Japanese translation is not installed";
} // namespace

class tst_QtDialogs : public QObject, testing::ProgramOnDisk {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void askYesNo_data();
    void askYesNo();
    void messageOk();
    void textInTheProgramsFace();
    void detailForTheTeacher();
    void messageStandsOverItsSeat_data();
    void messageStandsOverItsSeat();
    void beepUsesTheGivenSound();

private:
    // Once the box is up: note what it shows and answer it.
    void AnswerWhenShown(std::function<void(QMessageBox*)> answer);

    QString title_;
    QString text_;
    QStringList buttons_;
    QRect geometry_;
    bool japanese_ = false;
};

void tst_QtDialogs::initTestCase()
{
    // As the program does at its start.
    japanese_ = LoadQtJapanese();
}

void tst_QtDialogs::init()
{
    title_.clear();
    text_.clear();
    buttons_.clear();
    geometry_ = QRect();
}

void tst_QtDialogs::cleanup()
{
    TearDown();
}

void tst_QtDialogs::AnswerWhenShown(std::function<void(QMessageBox*)> answer)
{
    QTimer::singleShot(0, this, [this, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title_ = box->windowTitle();
        text_ = box->text();
        geometry_ = box->frameGeometry();
        for (QAbstractButton* button : box->buttons())
            buttons_ << button->text();
        answer(box);
    });
}

void tst_QtDialogs::askYesNo_data()
{
    QTest::addColumn<int>("press");   // a button, or 0 for the Escape key
    QTest::addColumn<bool>("expected");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
    QTest::newRow("escape") << 0 << false;
}

void tst_QtDialogs::askYesNo()
{
    QFETCH(int, press);
    QFETCH(bool, expected);
    QtDialogs dialogs;
    AnswerWhenShown([press](QMessageBox* box) {
        if (press)
            box->button(QMessageBox::StandardButton(press))->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(dialogs.AskYesNo(QuitText), expected);
    QCOMPARE(title_, QStringLiteral("ポルテナ"));
    QCOMPARE(text_, QStringLiteral("「ポルテナ」を終わります。\nみなさん　おわりましたか？"));
    if (!japanese_)
        QSKIP(NoJapanese);
    std::sort(buttons_.begin(), buttons_.end());
    QCOMPARE(buttons_, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));
}

void tst_QtDialogs::messageOk()
{
    QtDialogs dialogs;
    AnswerWhenShown([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    dialogs.MessageOk(QStringLiteral("一行目\r\n二行目\r三行目"));
    QCOMPARE(title_, QStringLiteral("ポルテナ"));
    QCOMPARE(text_, QStringLiteral("一行目\n二行目\n三行目"));
    QCOMPARE(buttons_, QStringList{QStringLiteral("OK")});
}

// Not the desktop's small system font: the program's Gothic face at about
// the size of its captions, with the box grown to hold it.
void tst_QtDialogs::textInTheProgramsFace()
{
    QtDialogs dialogs;
    QFont font;
    QSize label;
    QSize box;
    QStringList buttonFamilies;
    AnswerWhenShown([&](QMessageBox* shown) {
        const auto* text = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(text);
        font = text->font();
        label = text->size();
        box = shown->size();
        shown->button(QMessageBox::No)->click();
    });
    dialogs.AskYesNo(QuitText);
    QCOMPARE(font.families().value(0), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(font.pixelSize(), 24);
    QVERIFY(!font.bold());
    const QFontMetrics metrics(font);
    for (const QString& line : QtDialogs::BoxText(QuitText).split(QLatin1Char('\n')))
        QVERIFY2(label.width() >= metrics.horizontalAdvance(line), qPrintable(line));
    QVERIFY(label.height() >= 2 * metrics.height());
    QVERIFY(box.width() > label.width() && box.height() > label.height());

    // A long line stays whole where there is room for it, rather than
    // breaking anywhere past the box's usual width.
    AnswerWhenShown([&](QMessageBox* shown) {
        label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->size();
        shown->button(QMessageBox::Ok)->click();
    });
    dialogs.MessageOk(FloppyText);
    QVERIFY(label.width() >= metrics.horizontalAdvance(FloppyText));
    QVERIFY(label.height() < 2 * metrics.height());
}

// The pupil sees the message alone; the reason is under the details button,
// which reads in Japanese too.
void tst_QtDialogs::detailForTheTeacher()
{
    QtDialogs dialogs;
    const QString detail = QStringLiteral("/media/floppy: 読み取り専用のファイルシステムです");
    QString detailed;
    QStringList labels;
    AnswerWhenShown([&](QMessageBox* box) {
        detailed = box->detailedText();
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) != QMessageBox::ActionRole)
                continue;
            labels << button->text();
            button->click();
            labels << button->text();
        }
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.MessageOk(FloppyText, MessageContext{1, detail});
    QCOMPARE(text_, FloppyText);
    QCOMPARE(detailed, detail);
    QCOMPARE(labels.size(), 2);

    init();
    AnswerWhenShown([&](QMessageBox* box) {
        detailed = box->detailedText();
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.MessageOk(FloppyText, MessageContext{1, {}});
    QVERIFY(detailed.isEmpty());
    QCOMPARE(buttons_, QStringList{QStringLiteral("OK")});

    if (!japanese_)
        QSKIP(NoJapanese);
    QCOMPARE(labels, (QStringList{QStringLiteral("詳細を表示..."), QStringLiteral("詳細を隠す...")}));
}

void tst_QtDialogs::messageStandsOverItsSeat_data()
{
    QTest::addColumn<int>("seat");
    for (int seat = 0; seat <= SeatCount; ++seat)
        QTest::addRow("seat %d", seat) << seat;
}

// Centred across the window, and down on the seat's row: the pupil who
// caused it sees it; seat 0 keeps the window's middle.
void tst_QtDialogs::messageStandsOverItsSeat()
{
    QFETCH(int, seat);
    StartAfresh();
    Reload();
    QtDialogs boxes;
    boxes.SetParentWindow(form.get());
    AnswerWhenShown([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    boxes.MessageOk(QStringLiteral("こたえをタイプしてください。"), MessageContext{seat, {}});

    const QPoint windowMiddle = form->mapToGlobal(form->rect().center());
    QVERIFY(qAbs(geometry_.center().x() - windowMiddle.x()) <= 1);
    int wanted = windowMiddle.y();
    if (seat > 0) {
        const QWidget* row = form->control(ControlName("Picture5", seat - 1));
        wanted = row->mapToGlobal(row->rect().center()).y();
    }
    // Kept on a screen too small for it to reach the row.
    const QRect screen = form->screen()->availableGeometry();
    if (wanted + geometry_.height() / 2 > screen.bottom()) {
        QCOMPARE(geometry_.bottom(), screen.bottom());
        return;
    }
    QVERIFY2(qAbs(geometry_.center().y() - wanted) <= 1,
             qPrintable(QStringLiteral("box centre %1, row centre %2").arg(geometry_.center().y()).arg(wanted)));
}

void tst_QtDialogs::beepUsesTheGivenSound()
{
    int beeps = 0;
    QtDialogs dialogs([&beeps] { ++beeps; });
    dialogs.Beep();
    dialogs.Beep();
    QCOMPARE(beeps, 2);
}

QTEST_MAIN(tst_QtDialogs)
#include "tst_qtdialogs.moc"
