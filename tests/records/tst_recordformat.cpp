// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Every line and file name the drill writes reads back to what was written.

#include "platform/platform.h"
#include "problems/generation.h"
#include "state/levels.h"
#include "platform/cp932.h"
#include "records/record_format.h"

#include <QHash>
#include <QTest>
#include <random>

using namespace portena;

namespace {

// Round-trip and robustness tests for the record lines and record file names. Each writer's output
// is parsed back to the values it was given, and damaged lines must come back as Unknown. The
// CP932 byte parsers are compared with the text parser and with IsCp932 on the same lines, both as
// written and after thirty thousand random edits from a fixed seed. One test checks that every
// character in the lines' fixed pieces has exactly one CP932 byte form, because the byte parser
// finds those pieces by their bytes.
const QString NoRemainder = QStringLiteral("<none>");

// The problem text as the answer lines hold it, with ProblemTextBlank after ProblemLine; the row
// refusing a problem without its blank shows the parser needs it.
QString ProblemTextOf(int dividend, int divisor)
{
    return ProblemLine(dividend, divisor) + ProblemTextBlank;
}

} // namespace

class TestRecordFormat : public QObject {
    Q_OBJECT
private slots:
    void headerRoundTrip_data();
    void headerRoundTrip();
    void levelLinesRoundTrip_data();
    void levelLinesRoundTrip();
    void answerRoundTrip_data();
    void answerRoundTrip();
    void fileNameRoundTrip_data();
    void fileNameRoundTrip();
    void refusesDamagedLines_data();
    void refusesDamagedLines();
    void readsBytesAsItReadsText_data();
    void readsBytesAsItReadsText();
    void charactersOfTheLinesHaveOneForm();
    void checksBytesAsIsCp932Does_data();
    void checksBytesAsIsCp932Does();
};

void TestRecordFormat::headerRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("たろう");
    QTest::newRow("blank, apostrophe and comma") << QStringLiteral("O'Neil, まり");
    QTest::newRow("ideographic blank") << QStringLiteral("さとう　はなこ");
    // Names made of the lines' own apostrophes, commas and field separator must still come back
    // whole, so the parser cannot simply split on those marks.
    QTest::newRow("apostrophe alone") << QStringLiteral("'");
    QTest::newRow("field separator") << QStringLiteral("a','b");
    // A name spelling out a whole level start line must still parse as a header, not as a level
    // start.
    QTest::newRow("looks like a level start") << QStringLiteral("レベル01,'スタート','10:00:00");
    QTest::newRow("full-width digits") << QStringLiteral("１２３");
}

void TestRecordFormat::headerRoundTrip()
{
    QFETCH(QString, name);
    const QString line = HeaderLine(name);
    const RecordLine parsed = ParseRecordLine(line);
    QCOMPARE(parsed.kind, LineKind::Header);
    QCOMPARE(parsed.name.toString(), name);
}

void TestRecordFormat::levelLinesRoundTrip_data()
{
    QTest::addColumn<int>("level");         // 0 for a menu return
    QTest::addColumn<QString>("timeText");
    const QStringList times{QStringLiteral("00:00:00"), QStringLiteral("10:25:33"), QStringLiteral("23:59:59")};
    // Each level gets a time picked by level modulo the three times, so every time appears with
    // some level; level 4, for example, gets 10:25:33.
    for (int level = FirstLevel; level <= LastLevel; ++level)
        QTest::addRow("level %d", level) << level << times.at(level % times.size());
    for (const QString& time : times)
        QTest::addRow("menu return at %s", qPrintable(time)) << 0 << time;
}

void TestRecordFormat::levelLinesRoundTrip()
{
    QFETCH(int, level);
    QFETCH(QString, timeText);
    // MenuReturnLine takes no level, and the parsed level of a menu return must then be 0.
    const bool menuReturn = level == 0;
    const QString line = menuReturn ? MenuReturnLine(timeText) : LevelStartLine(level, timeText);
    const RecordLine parsed = ParseRecordLine(line);
    QCOMPARE(parsed.kind, menuReturn ? LineKind::MenuReturn : LineKind::LevelStart);
    QCOMPARE(parsed.level, level);
    QCOMPARE(parsed.timeText.toString(), timeText);
}

void TestRecordFormat::answerRoundTrip_data()
{
    QTest::addColumn<int>("dividend");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("quotient");
    QTest::addColumn<QString>("remainder");     // as typed
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("totalSeconds");
    QTest::addColumn<int>("questionSeconds");

    QTest::newRow("right") << 738 << 6 << "123" << "" << true << 35 << 12;
    QTest::newRow("right with a remainder") << 86 << 3 << "28" << "2" << true << 61 << 20;
    QTest::newRow("right with remainder 0") << 48 << 4 << "12" << "0" << true << 5 << 5;
    QTest::newRow("full-width digits") << 86 << 3 << "２８" << "２" << true << 1 << 1;
    QTest::newRow("four-digit dividend") << 2999 << 98 << "30" << "59" << true << 600 << 0;
    // A wrong answer keeps no remainder even when one was typed; answerRoundTrip then expects none
    // parsed.
    QTest::newRow("wrong drops the typed remainder") << 86 << 3 << "27" << "5" << false << 80 << 19;
    // Wrong quotients holding the field separator, a whole line tail or the remainder dots must
    // round-trip as the typed text, not be read as further fields.
    QTest::newRow("wrong holding the field separator") << 86 << 3 << "2','7" << "" << false << 80 << 19;
    QTest::newRow("wrong holding a whole tail") << 8 << 2 << "'4',○,1,2'" << "" << false << 3 << 4;
    QTest::newRow("wrong holding the remainder dots") << 86 << 3 << "28･･･2" << "" << false << 3 << 4;
    QTest::newRow("wrong and empty") << 8 << 2 << "" << "" << false << 0 << 0;
    // Negative seconds round-trip, as when the clock passes midnight between two readings; -86390
    // stays within a day.
    QTest::newRow("set past midnight") << 8 << 2 << "4" << "" << true << -86390 << -5;
    // Exactly one day forward and one back are kept; the refused rows show that one second more
    // either way is not.
    QTest::newRow("a whole day") << 8 << 2 << "4" << "" << true << SecondsPerDay << -SecondsPerDay;
}

void TestRecordFormat::answerRoundTrip()
{
    QFETCH(int, dividend);
    QFETCH(int, divisor);
    QFETCH(QString, quotient);
    QFETCH(QString, remainder);
    QFETCH(bool, right);
    QFETCH(int, totalSeconds);
    QFETCH(int, questionSeconds);

    const QString problemText = ProblemTextOf(dividend, divisor);
    // CheckedAnswerLine picks the line form from right and remainder, so every answer kind goes
    // through this one call.
    const QString line = CheckedAnswerLine(problemText, quotient, remainder, right, totalSeconds, questionSeconds);
    const RecordLine parsed = ParseRecordLine(line);
    QCOMPARE(parsed.kind, LineKind::Answer);
    QCOMPARE(parsed.problem.toString(), problemText);
    QCOMPARE(parsed.dividend, dividend);
    QCOMPARE(parsed.divisor, divisor);
    QCOMPARE(parsed.mark, right ? AnswerMark::Right : AnswerMark::Wrong);
    QCOMPARE(parsed.quotient.toString(), quotient);
    // A remainder is expected only for a right answer with one typed: 86 ÷ 3 right with "2" keeps
    // "2", right with "0" keeps "0", wrong with "5" keeps none. NoRemainder lets an absent and a
    // present remainder be compared as text.
    const bool remainderKept = right && !remainder.isEmpty();
    QCOMPARE(parsed.remainder ? parsed.remainder->toString() : NoRemainder, remainderKept ? remainder : NoRemainder);
    QCOMPARE(parsed.totalSeconds, totalSeconds);
    QCOMPARE(parsed.questionSeconds, questionSeconds);
}

void TestRecordFormat::fileNameRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("timeText");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::newRow("plain") << "たろう" << 3 << 14 << "10:25:33" << 10 << 25;
    QTest::newRow("blank, apostrophe and comma") << "O'Neil, まり" << 12 << 31 << "23:59:59" << 23 << 59;
    // A name that itself looks like a full file name must come back whole, so the parser cannot
    // split at the first underscore.
    QTest::newRow("a name like a whole file name") << "a_0101_0000" << 1 << 1 << "00:00:00" << 0 << 0;
    QTest::newRow("leap day") << "x" << 2 << 29 << "12:07:00" << 12 << 7;
}

void TestRecordFormat::fileNameRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, timeText);
    QFETCH(int, hour);
    QFETCH(int, minute);
    // The parsed name has no seconds; only hour and minute are checked against timeText.
    const QString fileName = RecordFileNameText(name, month, day, timeText);
    QVERIFY(fileName.endsWith(RecordFileExtension));
    const std::optional<RecordFileName> parsed = ParseRecordFileName(fileName);
    QVERIFY(parsed);
    QCOMPARE(parsed->name, name);
    QCOMPARE(parsed->month, month);
    QCOMPARE(parsed->day, day);
    QCOMPARE(parsed->hour, hour);
    QCOMPARE(parsed->minute, minute);
}

void TestRecordFormat::refusesDamagedLines_data()
{
    QTest::addColumn<QString>("line");
    // Two-digit levels outside the accepted ones, one-digit levels, and impossible or short times
    // are all refused.
    QTest::newRow("level 00") << "レベル00,'スタート','10:25:33'";
    QTest::newRow("level 09") << "レベル09,'スタート','10:25:33'";
    QTest::newRow("level of one digit") << "レベル1,'スタート','10:25:33'";
    QTest::newRow("start at minute 61") << "レベル01,'スタート','10:61:33'";
    QTest::newRow("start at hour 24") << "レベル01,'スタート','24:00:00'";
    QTest::newRow("menu return at second 60") << "レベル01,'メニューへもどる','10:25:60'";
    QTest::newRow("menu return without seconds") << "レベル01,'メニューへもどる','10:25'";
    // An answer line must keep its mark, the comma before the mark and the blank after the
    // problem.
    QTest::newRow("no mark") << "'8 ÷ 2 = ','4',,3,4'";
    QTest::newRow("mark without its comma") << "'8 ÷ 2 = ','4'○,3,4'";
    QTest::newRow("problem without its blank") << "'8 ÷ 2 =','4',○,3,4'";
    // Seconds more than SecondsPerDay away from zero in either direction are refused, down to one
    // second over.
    QTest::newRow("300000000 seconds") << "'8 ÷ 2 = ','4',○,300000000,4'";
    QTest::newRow("a day and a second") << "'8 ÷ 2 = ','4',○,86401,4'";
    QTest::newRow("a day and a second back") << "'8 ÷ 2 = ','4',○,3,-86401'";
}

void TestRecordFormat::refusesDamagedLines()
{
    QFETCH(QString, line);
    // Every refused line comes back as Unknown as a whole rather than partly filled.
    QCOMPARE(ParseRecordLine(line).kind, LineKind::Unknown);
}

void TestRecordFormat::readsBytesAsItReadsText_data()
{
    QTest::addColumn<QStringList>("lines");
    const QStringList written{
        HeaderLine(QStringLiteral("O'Neil, まり")),
        LevelStartLine(3, QStringLiteral("10:25:33")),
        MenuReturnLine(QStringLiteral("10:31:02")),
        CorrectAnswerLine(ProblemTextOf(738, 6), QStringLiteral("123"), 35, 12),
        CorrectAnswerWithRemainderLine(ProblemTextOf(86, 3), QStringLiteral("28"), QStringLiteral("2"), 61, 20),
        WrongAnswerLine(ProblemTextOf(86, 3), QStringLiteral("2','7"), -80, -19),
    };
    // One line of each kind, the wrong answer with negative seconds and the field separator in its
    // quotient.
    QTest::newRow("as written") << written;
    // Each written line with characters dropped, doubled and put in,
    // among them characters whose bytes hold ASCII ones and ASCII ones of
    // every mark the lines are read by.
    const QString inserts = QStringLiteral("'',,0919-: ÷○×･ア髙＇：０ソ表");
    // The fixed seed gives the same thirty thousand damaged lines on every run, so a failure can
    // be replayed.
    std::mt19937 random(7);
    QStringList damaged;
    for (int i = 0; i < 30000; ++i) {
        QString line = written.at(qsizetype(random() % written.size()));
        // One to three edits per line: remove a character, insert one from inserts, or repeat the
        // next two characters in place; at the end of the line the repeat adds nothing.
        for (int change = int(random() % 3) + 1; change > 0; --change) {
            const qsizetype at = qsizetype(random() % (line.size() + 1));
            switch (random() % 3) {
            case 0:
                line.remove(at, 1);
                break;
            case 1:
                line.insert(at, inserts.at(qsizetype(random() % inserts.size())));
                break;
            default:
                line.insert(at, line.mid(at, 2));
                break;
            }
        }
        damaged << line;
    }
    QTest::newRow("damaged") << damaged;
}

void TestRecordFormat::readsBytesAsItReadsText()
{
    QFETCH(QStringList, lines);
    for (const QString& line : lines) {
        QByteArray bytes;
        // Damaged lines are built only from characters CP932 holds, so encoding must succeed for
        // each.
        QVERIFY(EncodeCp932(line, bytes));
        const RecordLine text = ParseRecordLine(line);
        const Cp932RecordLine read = ParseCp932RecordLine(bytes);
        // Every field is turned into text, so one QCOMPARE shows all of them side by side on
        // failure; the byte parser's strings are decoded from CP932 before comparing.
        const auto fields = [](LineKind kind, const QString& name, int level, const QString& time,
                               const QString& problem, qint32 dividend, qint32 divisor, const QString& answer,
                               AnswerMark mark, qint32 total, qint32 question) {
            return QStringList{QString::number(int(kind)), name,   QString::number(level), time, problem,
                               QString::number(dividend), QString::number(divisor), answer,
                               QString::number(int(mark)), QString::number(total), QString::number(question)};
        };
        QCOMPARE(fields(read.kind, DecodeCp932(read.name.toByteArray()), read.level,
                        DecodeCp932(read.timeText.toByteArray()), DecodeCp932(read.problem.toByteArray()),
                        read.dividend, read.divisor, DecodeCp932(read.answer.toByteArray()), read.mark,
                        read.totalSeconds, read.questionSeconds),
                 fields(text.kind, text.name.toString(), text.level, text.timeText.toString(),
                        text.problem.toString(), text.dividend, text.divisor, text.answer.toString(), text.mark,
                        text.totalSeconds, text.questionSeconds));
    }
}

void TestRecordFormat::charactersOfTheLinesHaveOneForm()
{
    // The lines are read from their bytes by their fixed pieces: a piece's
    // character that CP932 also wrote in other bytes would be missed.
    const QString pieces = HeaderLine(QString()) + LevelStartLine(FirstLevel, QStringLiteral("10:00:00"))
        + MenuReturnLine(QStringLiteral("10:00:00"))
        + CorrectAnswerWithRemainderLine(ProblemTextOf(86, 3), QStringLiteral("28"), QStringLiteral("2"), 1, 1)
        + WrongAnswerLine(ProblemTextOf(86, 3), QString(), 1, 1);
    // Every character of the fixed pieces starts at a count of 0.
    QHash<QChar, int> forms;
    for (const QChar c : pieces)
        forms.insert(c, 0);
    constexpr int ByteValues = 256;
    // Every single byte and every two-byte pair is decoded, with second -1 standing for the
    // single-byte case. A piece's character is counted once for each sequence that IsCp932 accepts
    // and that decodes to that character alone.
    for (int first = 0; first < ByteValues; ++first)
        for (int second = -1; second < ByteValues; ++second) {
            QByteArray bytes(1, char(first));
            if (second >= 0)
                bytes.append(char(second));
            const QString text = DecodeCp932(bytes);
            if (IsCp932(bytes) && text.size() == 1 && forms.contains(text.at(0)))
                ++forms[text.at(0)];
        }
    // Each fixed character must come from exactly one sequence: a count of 2 means bytes the byte
    // parser does not look for would decode to that character.
    for (auto form = forms.cbegin(); form != forms.cend(); ++form)
        QVERIFY2(form.value() == 1, qPrintable(QString(form.key())));
}

void TestRecordFormat::checksBytesAsIsCp932Does_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QList<QByteArray> written;
    for (const QString& line : {HeaderLine(QStringLiteral("まり")), LevelStartLine(3, QStringLiteral("10:25:33")),
                                MenuReturnLine(QStringLiteral("10:31:02")),
                                CorrectAnswerLine(ProblemTextOf(738, 6), QStringLiteral("123"), 35, 12),
                                WrongAnswerLine(ProblemTextOf(86, 3), QStringLiteral("２８"), 61, 20)}) {
        QByteArray bytes;
        QVERIFY(EncodeCp932(line, bytes));
        written << bytes;
    }
    QTest::newRow("as written") << written;
    // Hand-built lines whose answer or problem bytes are each judged by IsCp932 on their own, some
    // accepted and some not.
    QTest::newRow("answers of every kind of byte")
        << QList<QByteArray>{"'86 \x81\x80 3 = ','\x81',\x81\x9b,61,20'",   // a lead without its second
                             "'86 \x81\x80 3 = ','2\x80',\x81\x9b,61,20'",   // no CP932 byte
                             "'86 \x81\x80 3 = ','\x82\x4f',\x81\x7e,61,20'",   // a full-width digit
                             "'86 \x81\x80 3 = ','\xff',\x81\x7e,61,20'",
                             "'86 \x81\x80 3 = ','\x81\x27',\x81\x9b,61,20'",
                             "'8\xa0" "6 \x81\x80 3 = ','2',\x81\x9b,61,20'"};
    // Lines as written with bytes put in anywhere, among them leads, seconds
    // of a pair, and bytes no CP932 character has.
    const QByteArray inserts("\x81\x9f\xe0\xfc\x40\x7f\x80\xa0\xfd\xff',0");
    // A different seed from the text test; each line gets one or two inserted bytes, thirty
    // thousand lines in all.
    std::mt19937 random(11);
    QList<QByteArray> damaged;
    for (int i = 0; i < 30000; ++i) {
        QByteArray line = written.at(qsizetype(random() % written.size()));
        for (int change = int(random() % 2) + 1; change > 0; --change)
            line.insert(qsizetype(random() % (line.size() + 1)), inserts.at(qsizetype(random() % inserts.size())));
        damaged << line;
    }
    QTest::newRow("damaged") << damaged;
}

void TestRecordFormat::checksBytesAsIsCp932Does()
{
    QFETCH(QList<QByteArray>, lines);
    for (const QByteArray& bytes : lines) {
        Cp932RecordLine checked;
        // The checked parser must report success exactly when IsCp932 accepts the bytes, and in
        // every case fill kind, answer and name as the unchecked parser does.
        QCOMPARE(ParseCheckedCp932RecordLine(bytes, checked), IsCp932(bytes));
        const Cp932RecordLine read = ParseCp932RecordLine(bytes);
        QCOMPARE(checked.kind, read.kind);
        QCOMPARE(checked.answer, read.answer);
        QCOMPARE(checked.name, read.name);
    }
}

// No application object is created; none of these tests needs one.
QTEST_APPLESS_MAIN(TestRecordFormat)
#include "tst_recordformat.moc"
