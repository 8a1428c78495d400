// The message boxes as the pupils see them: the program's name as title,
// CR as a line break, and the answer of the button pressed.

#include "ui/qt_dialogs.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace portena;

class tst_QtDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void askYesNo_data();
    void askYesNo();
    void messageOk();
    void beepUsesTheGivenSound();

private:
    // Once the box is up: note what it shows and answer it.
    void AnswerWhenShown(std::function<void(QMessageBox*)> answer);

    QString title_;
    QString text_;
    QStringList buttons_;
};

void tst_QtDialogs::init()
{
    title_.clear();
    text_.clear();
    buttons_.clear();
}

void tst_QtDialogs::AnswerWhenShown(std::function<void(QMessageBox*)> answer)
{
    QTimer::singleShot(0, this, [this, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title_ = box->windowTitle();
        text_ = box->text();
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
    QCOMPARE(dialogs.AskYesNo(QStringLiteral("「ポルテナ」を終わります。\rみなさん　おわりましたか？")), expected);
    QCOMPARE(title_, QStringLiteral("ポルテナ"));
    QCOMPARE(text_, QStringLiteral("「ポルテナ」を終わります。\nみなさん　おわりましたか？"));
    QCOMPARE(buttons_.size(), 2);
}

void tst_QtDialogs::messageOk()
{
    QtDialogs dialogs;
    AnswerWhenShown([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    dialogs.MessageOk(QStringLiteral("一行目\r\n二行目\r三行目"));
    QCOMPARE(title_, QStringLiteral("ポルテナ"));
    QCOMPARE(text_, QStringLiteral("一行目\n二行目\n三行目"));
    QCOMPARE(buttons_.size(), 1);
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
