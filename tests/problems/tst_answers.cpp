// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "problems/answers.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <limits>

using namespace portena;

// Checks three readers of a typed division answer against one table: ReadAnswerValue turns the
// quotient text into a number, IsRejectedQuotient flags quotient forms that are refused, and
// IsRightAnswer judges the quotient and remainder texts together against the expected pair.
class TestAnswers : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void anyTextIsReadSafely();
};

// Each row gives the typed quotient and remainder, the expected quotient and remainder, the value
// the quotient text must read as, whether that text is rejected, and whether the whole answer
// counts as right.
void TestAnswers::answers_data()
{
    QTest::addColumn<QString>("quotient");
    QTest::addColumn<QString>("remainder");
    QTest::addColumn<float>("expectedQuotient");
    QTest::addColumn<float>("expectedRemainder");
    QTest::addColumn<double>("value");       // ReadAnswerValue(quotient)
    QTest::addColumn<bool>("rejected");      // IsRejectedQuotient(quotient)
    QTest::addColumn<bool>("right");

    // Each of these 3000-character strings goes far past the digits a double can hold; a run of
    // nines, or 12 followed by zeros, must read as the largest finite double, not as infinity.
    const QString thousands = QString(3000, QLatin1Char('9'));
    const QString zeros = QString(3000, QLatin1Char('0'));
    const double huge = std::numeric_limits<double>::max();

    // Only shortens QTest::newRow; it returns the row by reference so the << chain fills its
    // columns.
    auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
    row("12") << "12" << "" << 12.f << 0.f << 12.0 << false << true;
    row("012") << "012" << "" << 12.f << 0.f << 12.0 << false << true;
    row("12 and a point") << "12." << "" << 12.f << 0.f << 12.0 << false << true;
    // "12.0" reads as 12 but is rejected, and a rejected quotient never counts as right, even with
    // the correct value; the same holds for "1.20", ".12" and the full-width forms below.
    row("12.0") << "12.0" << "" << 12.f << 0.f << 12.0 << true << false;
    row("1.20") << "1.20" << "" << 12.f << 0.f << 1.2 << true << false;
    row(".12") << ".12" << "" << 12.f << 0.f << 0.12 << true << false;
    // Not rejected, only wrong: 1.5 is not 12.
    row("1.5") << "1.5" << "" << 12.f << 0.f << 1.5 << false << false;
    row("12, remainder 0") << "12" << "0" << 12.f << 0.f << 12.0 << false << true;
    // The remainder "2.0" still matches 2, because the rejection is applied to quotients only.
    row("12, remainder 2.0 (no rule for remainders)") << "12" << "2.0" << 12.f << 2.f << 12.0 << false << true;
    row("empty remainder, expected 0") << "28" << "" << 28.f << 0.f << 28.0 << false << true;
    row("empty remainder, expected 2") << "28" << "" << 28.f << 2.f << 28.0 << false << false;
    row("remainder 2, expected 2") << "28" << "2" << 28.f << 2.f << 28.0 << false << true;
    row("remainder 02") << "28" << "02" << 28.f << 2.f << 28.0 << false << true;
    row("wrong remainder") << "28" << "3" << 28.f << 2.f << 28.0 << false << false;
    // Empty quotient text reads as 0 and is wrong; an empty remainder is taken as 0, as rows 46
    // and 47 show.
    row("empty quotient") << "" << "" << 12.f << 0.f << 0.0 << false << false;
    // Blanks, tabs and line ends inside the number are skipped, so "1 2" reads as 12, and a
    // remainder made only of blanks is empty.
    row("blank inside") << "1 2" << " " << 12.f << 0.f << 12.0 << false << true;
    row("tabs and line ends") << "\t1\r\n2\n" << "\r\n" << 12.f << 0.f << 12.0 << false << true;
    row("blanks in the fraction") << "1 . 5" << "" << 12.f << 0.f << 1.5 << false << false;
    // The rejection looks at the text as typed: a trailing blank is its end.
    row("12.0 with a trailing blank") << "12.0 " << "" << 12.f << 0.f << 12.0 << false << true;
    row("12.0 with a trailing tab") << "12.0\t" << "" << 12.f << 0.f << 12.0 << false << true;
    row("12.0 with a leading blank") << " 12.0" << "" << 12.f << 0.f << 12.0 << true << false;
    row("blank before .12") << " .12" << "" << 12.f << 0.f << 0.12 << false << false;
    row("12.0, blank, 0") << "12.0 0" << "" << 12.f << 0.f << 12.0 << true << false;
    // Signs are not read: "+12" and "-12" read as 0, yet the remainder "-0" still matches 0.
    row("plus sign") << "+12" << "" << 12.f << 0.f << 0.0 << false << false;
    row("minus sign") << "-12" << "" << 12.f << 0.f << 0.0 << false << false;
    row("minus sign on remainder 0") << "12" << "-0" << 12.f << 0.f << 12.0 << false << true;
    // Reading stops at the letter, so "1e1" is 1 and "1e2" is 1, and "0x1A" reads as 0.
    row("exponent 1e1") << "1e1" << "" << 10.f << 0.f << 1.0 << false << false;
    row("exponent 1e2") << "1e2" << "" << 100.f << 0.f << 1.0 << false << false;
    row("hexadecimal") << "0x1A" << "" << 26.f << 0.f << 0.0 << false << false;
    // Pasted full-width digits and point read as the ASCII ones.
    row("full-width 12") << QString::fromUtf8("１２") << "" << 12.f << 0.f << 12.0 << false << true;
    row("full-width 0 to 9") << QString::fromUtf8("０１２３４５６７８９") << "" << 12.f << 0.f << 123456789.0
                             << false << false;
    row("half then full width") << QString::fromUtf8("1２") << "" << 12.f << 0.f << 12.0 << false << true;
    row("full-width 12, remainder ３") << QString::fromUtf8("１２") << QString::fromUtf8("３") << 12.f << 3.f
                                        << 12.0 << false << true;
    row("full-width 12 point") << QString::fromUtf8("１２．") << "" << 12.f << 0.f << 12.0 << false << true;
    row("full-width 12.0") << QString::fromUtf8("12．0") << "" << 12.f << 0.f << 12.0 << true << false;
    row("full-width .12") << QString::fromUtf8("．１２") << "" << 12.f << 0.f << 0.12 << true << false;
    row("full-width 1.20") << QString::fromUtf8("１．２０") << "" << 12.f << 0.f << 1.2 << true << false;
    row("ideographic blank stops") << QString::fromUtf8("1　2") << "" << 1.f << 0.f << 1.0 << false << true;
    // Only ASCII and full-width digits are read; Arabic-Indic digits give 0.
    row("Arabic-Indic digits") << QString::fromUtf8("١٢") << "" << 12.f << 0.f << 0.0 << false << false;
    // Any trailing text that is not a digit, point or blank ends the reading and does not make the
    // answer wrong.
    row("emoji after digits") << QString::fromUtf8("12🙂") << "" << 12.f << 0.f << 12.0 << false << true;
    row("letters after digits") << "12abc" << "" << 12.f << 0.f << 12.0 << false << true;
    // A second point ends the number, so "1.2.3" reads as 1.2.
    row("two points") << "1.2.3" << "" << 12.f << 0.f << 1.2 << false << false;
    // A lone point reads as 0 and is still rejected.
    row("point alone") << "." << "" << 12.f << 0.f << 0.0 << true << false;
    row("inf") << "inf" << "" << 12.f << 0.f << 0.0 << false << false;
    row("3000 nines") << thousands << "" << 12.f << 0.f << huge << false << false;
    // A remainder that overflows to a huge value cannot match the expected 0.
    row("3000 nines as remainder") << "12" << thousands << 12.f << 0.f << 12.0 << false << false;
    // Leading zeros are dropped however many there are, so the long string still reads as exactly
    // 12.
    row("3000 zeros then 12") << zeros + "12" << "" << 12.f << 0.f << 12.0 << false << true;
    // The final 1 lies far below double precision, so the value compares equal to 12 within the
    // test's tolerance, yet the answer is not right; rightness is therefore not decided from the
    // double alone.
    row("12, 3000 zeros, 1") << "12." + zeros + "1" << "" << 12.f << 0.f << 12.0 << false << false;
    row("12 then 3000 zeros") << "12" + zeros << "" << 12.f << 0.f << huge << false << false;
    // A remainder of 3000 zeros matches 0.
    row("remainder of 3000 zeros, expected 0") << "12" << zeros << 12.f << 0.f << 12.0 << false << true;
}

// Runs once per row of answers_data and checks all three readers on the same text.
void TestAnswers::answers()
{
    QFETCH(QString, quotient);
    QFETCH(QString, remainder);
    QFETCH(float, expectedQuotient);
    QFETCH(float, expectedRemainder);
    QFETCH(double, value);
    QFETCH(bool, rejected);
    QFETCH(bool, right);

    const double read = ReadAnswerValue(quotient);
    // Decimal fractions such as 0.12 have no exact binary form, so values below 1e6 are compared
    // within 1e-12; the saturated largest double must match exactly.
    if (std::abs(value) < 1e6)
        QVERIFY2(std::abs(read - value) < 1e-12, qPrintable(QString::number(read, 'g', 17)));
    else
        QCOMPARE(read, value);
    QCOMPARE(IsRejectedQuotient(quotient), rejected);
    QCOMPARE(IsRightAnswer(quotient, remainder, expectedQuotient, expectedRemainder), right);
}

// A fixed seed of 2024 makes the 20000 random texts the same on every run. The check is that no
// text gives a non-finite or negative value, and that any text judged right agrees with the other
// two readers.
void TestAnswers::anyTextIsReadSafely()
{
    QRandomGenerator random(2024);
    // The pool mixes digits, point, blanks, signs, 'e', a full-width one, the ideographic blank,
    // the two halves of a surrogate pair, NUL and the division sign.
    const char16_t pool[] = {u'0', u'1', u'2', u'9', u'.', u' ', u'\t', u'\n', u'\r', u'+', u'-',
                             u'e', u'\uFF11', u'\u3000', char16_t(0xD83D), char16_t(0xDE42), u'\0', u'\u00F7'};
    for (int n = 0; n < 20000; ++n) {
        QString text;
        // bounded's upper end is exclusive: every hundredth text has up to 1999 units, the rest up
        // to 11.
        const int length = random.bounded(0, n % 100 == 0 ? 2000 : 12);
        for (int i = 0; i < length; ++i)
            text.append(random.bounded(4) == 0 ? QChar(char16_t(random.bounded(0x10000)))
                                               : QChar(pool[random.bounded(int(std::size(pool)))]));
        const double value = ReadAnswerValue(text);
        QVERIFY(std::isfinite(value) && value >= 0.0);
        // The expected quotient ranges over 0..999.
        const float expected = float(random.bounded(0, 1000));
        // A random text seldom matches, but when it does, its read value must equal the expected
        // quotient and it must not be rejected.
        if (IsRightAnswer(text, QString(), expected, 0.0f)) {
            QCOMPARE(value, double(expected));
            QVERIFY(!IsRejectedQuotient(text));
        }
    }
}

QTEST_GUILESS_MAIN(TestAnswers)
#include "tst_answers.moc"
