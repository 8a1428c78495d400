// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// Bad input on the real main window: names no file system would take, answer
// texts no keypad would type, a damaged "RECDRV.DAT" and damaged record files
// in the viewer. The program never crashes or hangs, and writes nothing
// outside the record folders.

#include "support/fake_platform.h"
#include "support/files_on_disk.h"
#include "support/lesson.h"
#include "support/program_on_disk.h"
#include "support/viewer_shown.h"
#include "state/levels.h"
#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "ui/form1.h"
#include "ui/form2.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace portena;

namespace {

const QString Taro = QStringLiteral("たろう");
// The record file name the tests expect for Taro: the name, then a tail of RecordNameTail
// characters. names() builds the same tail for every name it accepts.
const QString TaroRecord = QStringLiteral("たろう_0314_1025.REC");
const QString TaroBackup = QStringLiteral("たろう.dat");
// Relative to the temporary folder; filesOutside never counts it, because the tests write it
// themselves.
const QString RecDrv = QStringLiteral("program/RECDRV.DAT");
const QByteArray LineEnd("\r\n");
// Used both as input the program must reject or replace, and as what the viewer shows for each
// byte CP932 cannot read.
const QChar Bad(0xFFFD);

// The program runs with its working folder two levels down, so that a
// relative path that climbs out of it would be seen.
const QString WorkingFolder = QStringLiteral("a/cwd");

constexpr int LongName = 300;
constexpr int VeryLongName = 5000;
// A file name may be at most 255 bytes.
constexpr int FileNameBytes = 255;
constexpr int RecordNameTail = 14;   // "_0314_1025.REC"
// 255 - 14 = 241 ASCII letters is the longest name whose record file name still fits; 242 letters
// must be rejected.
constexpr int LongestAsciiName = FileNameBytes - RecordNameTail;
constexpr int ManyDigits = 5000;
constexpr int LongConfigurationLine = 100 * 1024;
// One mebibyte, 1,048,576 bytes, in a single record line.
constexpr int HugeRecordLine = 1024 * 1024;

// What lies where a file belongs.
enum class InTheWay { Folder, Pipe, HardLink };

// A fixed seed makes every run check the same random texts and bytes.
constexpr quint32 FuzzSeed = 20050314;
constexpr int FuzzChecks = 150;
constexpr int FuzzMaxTokens = 12;

// Stops the test run if the expected text cannot be encoded, so an expected line can never differ
// from the record merely by how it was encoded.
QByteArray Cp932(const QString& text)
{
    QByteArray bytes;
    if (!EncodeCp932(text, bytes))
        qFatal("the expected text is not CP932: %s", qPrintable(text));
    return bytes;
}

// Text1 shows a line longer than Form2::LongLineBreak as several paragraphs.
QString AsShownInText1(const QString& text)
{
    // run counts the characters since the last line break. Once it reaches LongLineBreak, a line
    // feed goes in before the next character, which then counts as 1. With LongLineBreak 3,
    // "abcdefg" would be shown as "abc\ndef\ng".
    QString shown;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            run = 0;
        } else if (run == Form2::LongLineBreak) {
            shown += QLatin1Char('\n');
            run = 1;
        } else {
            ++run;
        }
        shown += c;
    }
    return shown;
}

// An answer line's bytes up to and including its mark.
QByteArray AnswerLineHead(const QString& problem, const QString& answer, bool right)
{
    // An answer line starts with 'problem','answer', then ○ or ×. The two numbers after the mark
    // are checked separately by each test.
    return Cp932(QLatin1Char('\'') + problem + QStringLiteral("','") + answer
                 + (right ? QStringLiteral("',○,") : QStringLiteral("',×,")));
}

// Pieces of random answer texts, each with what the record keeps of it.
struct Token {
    // What goes into the answer box.
    QString typed;
    // What the record keeps of it: the same text, nothing for a control character, or "?" for a
    // character CP932 lacks.
    QString recorded;
};

const QList<Token>& FuzzTokens()
{
    // Built on the first call and reused, so every fuzz check draws from the same list in the same
    // order.
    static const QList<Token> tokens = [] {
        QList<Token> list;
        for (char digit = '0'; digit <= '9'; ++digit)
            list.append({QString(QLatin1Char(digit)), QString(QLatin1Char(digit))});
        for (const char* same : {".", " ", "+", "-", "e", "E", "'", ",", "x"})
            list.append({QString::fromLatin1(same), QString::fromLatin1(same)});
        for (const QString& same : {QStringLiteral("１"), QStringLiteral("漢"), QStringLiteral("ｱ"),
                                    QStringLiteral("･"), QStringLiteral("○"), QStringLiteral("①"),
                                    QStringLiteral("−")})
            list.append({same, same});
        // Control characters never get into an answer box.
        for (const QString& dropped : {QStringLiteral("\t"), QStringLiteral("\r"), QStringLiteral("\n"),
                                       QString(QChar(0)), QString(QChar(0x1B)), QString(QChar(0x85))})
            list.append({dropped, QString()});
        // A lone low surrogate stays lone: no token ends in a high one.
        for (const QString& lost : {QStringLiteral("😀"), QStringLiteral("한"), QStringLiteral("é"),
                                    QStringLiteral("€"), QStringLiteral("٣"), QString(QChar(0xDC00)),
                                    QString(Bad), QStringLiteral("\u0301"), QStringLiteral("\u2028")})
            list.append({lost, QStringLiteral("?")});
        return list;
    }();
    return tokens;
}

} // namespace

// ProgramOnDisk supplies the temporary folder, the main window, the dialogs shown, Path and the
// start, reload and tear-down steps used below.
class TestBadInput : public QObject, private testing::ProgramOnDisk {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void names_data();
    void names();
    void answerTexts_data();
    void answerTexts();
    void randomAnswerTexts();
    void configurationFiles_data();
    void configurationFiles();
    void noFileWhereAFileBelongs_data();
    void noFileWhereAFileBelongs();
    void recordFilesInTheViewer_data();
    void recordFilesInTheViewer();

private:
    void writeFile(const QString& relativePath, const QByteArray& bytes);
    void configureFolders(const QString& recordFolder, const QString& backupFolder = {});
    void click(const QString& name);
    void startTaro();
    // Files below the temporary folder that are neither RECDRV.DAT nor
    // named by a pattern, joined for the failure message; the count of each
    // pattern's files goes to counts.
    QString filesOutside(const QList<QRegularExpression>& allowed, QList<int>* counts = nullptr) const;
    Seat& seat(int s) { return form->drill().State().seat(s); }

    // The working folder before init; cleanup goes back to it.
    QString previousWorkingFolder;
};

void TestBadInput::init()
{
    // The temporary folder is made first, then the working folder is moved two levels down inside
    // it.
    StartAfresh();
    QVERIFY(QDir(dir->path()).mkpath(WorkingFolder));
    previousWorkingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Path(WorkingFolder)));
}

void TestBadInput::cleanup()
{
    // The working folder is restored before TearDown, so the next test does not start inside
    // a/cwd.
    QDir::setCurrent(previousWorkingFolder);
    TearDown();
}

void TestBadInput::writeFile(const QString& relativePath, const QByteArray& bytes)
{
    // Makes the parent folders first, so a path such as program/RECDRV.DAT can be written into a
    // new temporary folder.
    QVERIFY(QDir().mkpath(QFileInfo(Path(relativePath)).absolutePath()));
    testing::WriteFileBytes(Path(relativePath), bytes);
}

void TestBadInput::configureFolders(const QString& recordFolder, const QString& backupFolder)
{
    // RECDRV.DAT gets one CP932 line per folder, ending in CRLF: the absolute native path with a
    // trailing separator. With no backup folder, the loop stops after the record line, so the file
    // has a single line and no empty folder is made.
    QByteArray bytes;
    for (const QString& folder : {recordFolder, backupFolder}) {
        QVERIFY(QDir().mkpath(Path(folder)));
        bytes += Cp932(QDir::toNativeSeparators(Path(folder) + QLatin1Char('/'))) + LineEnd;
        if (backupFolder.isEmpty())
            break;
    }
    writeFile(RecDrv, bytes);
}

void TestBadInput::click(const QString& name)
{
    testing::ClickControl(*form, name);
}

void TestBadInput::startTaro()
{
    // Typing a name into Text2(0) and clicking Command19(0) starts seat 1's pupil, which is what
    // makes the record and backup files.
    form->SetText(QStringLiteral("Text2(0)"), Taro);
    click(QStringLiteral("Command19(0)"));
}

QString TestBadInput::filesOutside(const QList<QRegularExpression>& allowed, QList<int>* counts) const
{
    // counts always has one zero per pattern, even when no file matches any of them.
    if (counts)
        *counts = QList<int>(allowed.size(), 0);
    QStringList outside;
    // Hidden and system files count too, at any depth, so a stray file anywhere below the
    // temporary folder is reported.
    QDirIterator it(dir->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(dir->path()).relativeFilePath(it.next());
        if (relative == RecDrv)
            continue;
        // Only the first matching pattern counts a file, so overlapping patterns cannot count it
        // twice.
        const auto found = std::find_if(allowed.begin(), allowed.end(), [&](const QRegularExpression& pattern) {
            return pattern.match(relative).hasMatch();
        });
        if (found == allowed.end())
            outside << relative;
        else if (counts)
            ++(*counts)[found - allowed.begin()];
    }
    return outside.join(QStringLiteral(", "));
}

void TestBadInput::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    // A QByteArray made from a string literal stops before the terminating NUL, so these nine
    // characters are each a row.
    for (const char c : QByteArray("\\/:*?\"<>|"))
        QTest::addRow("rejected %c", c) << QStringLiteral("a%1b").arg(QLatin1Char(c)) << false;
    for (const char16_t c : {u'\0', u'\t', u'\n', u'\r', u'\x01', u'\x1b', u'\x7f', u'\x85'})
        QTest::addRow("control U+%04X", unsigned(c)) << QStringLiteral("a") + QChar(c) + QStringLiteral("b") << false;
    QTest::newRow("climbing out of the folder") << "../x" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("leading dot") << ".たろう" << true;
    QTest::newRow("dot dot inside") << "a..b" << true;
    QTest::newRow("ideographic space only") << QStringLiteral("　") << true;
    QTest::newRow("apostrophe and comma") << "o'neil, jr" << true;
    QTest::newRow("percent and tilde") << "%s%n~$HOME" << true;
    QTest::newRow("mixed scripts") << QStringLiteral("漢字かなカナABCабв") << true;
    QTest::newRow("NEC special characters") << QStringLiteral("①Ⅰ㈱") << true;
    // Both characters end in the byte of a backslash in CP932, and they must be taken as part of
    // the name, not as a separator.
    QTest::newRow("trail byte 0x5C") << QStringLiteral("ソ表") << true;
    QTest::newRow("longest ASCII name") << QString(LongestAsciiName, QLatin1Char('a')) << true;
    // One letter past LongestAsciiName makes the record name 256 bytes.
    QTest::newRow("one longer") << QString(LongestAsciiName + 1, QLatin1Char('a')) << false;
    QTest::newRow("300 characters") << QString(LongName, QLatin1Char('a')) << false;
    QTest::newRow("300 kana") << QString(LongName, QChar(u'あ')) << false;
    QTest::newRow("5000 characters") << QString(VeryLongName, QLatin1Char('x')) << false;
    QTest::newRow("emoji") << QStringLiteral("たろう😀") << false;
    QTest::newRow("Hangul") << QStringLiteral("한글") << false;
    QTest::newRow("accented Latin") << QStringLiteral("José") << false;
    QTest::newRow("replacement character") << QStringLiteral("a") + Bad << false;
    QTest::newRow("lone high surrogate") << QStringLiteral("a") + QChar(0xD800) << false;
    QTest::newRow("lone low surrogate") << QChar(0xDC00) + QStringLiteral("a") << false;
    QTest::newRow("zero-width space") << QStringLiteral("a\u200Bb") << false;
}

void TestBadInput::names()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    configureFolders(QStringLiteral("rec"), QStringLiteral("bak"));
    Reload();
    form->SetText(QStringLiteral("Text2(0)"), name);
    click(QStringLiteral("Command19(0)"));

    QList<int> counts;
    // Only files directly inside rec and bak are allowed, so a file reached through a climbing
    // name like "../x" shows up in outside.
    const QString outside = filesOutside(
        {QRegularExpression(QStringLiteral("^rec/[^/]+$")), QRegularExpression(QStringLiteral("^bak/[^/]+$"))},
        &counts);
    QCOMPARE(outside, QString());
    // A rejected name shows FloppyMessage, keeps Picture8(0) visible and makes no file in either
    // folder.
    if (!accepted) {
        QCOMPARE(dialogs.Messages, QStringList{FloppyMessage});
        QVERIFY(form->IsVisible(QStringLiteral("Picture8(0)")));
        QCOMPARE(counts, (QList<int>{0, 0}));
        return;
    }
    QVERIFY(dialogs.Messages.isEmpty());
    QVERIFY(!form->IsVisible(QStringLiteral("Picture8(0)")));
    QCOMPARE(counts, (QList<int>{1, 1}));
    // An accepted name gives one record file and one backup file, each holding only the header
    // line with the name in quotes.
    const QByteArray header = Cp932(QStringLiteral("ポルテナ '") + name + QLatin1Char('\'')) + LineEnd;
    QCOMPARE(testing::ReadFileBytes(Path(QStringLiteral("rec/") + name + QStringLiteral("_0314_1025.REC"))), header);
    QCOMPARE(testing::ReadFileBytes(Path(QStringLiteral("bak/") + name + QStringLiteral(".dat"))), header);
}

void TestBadInput::answerTexts_data()
{
    QTest::addColumn<QString>("quotient");
    QTest::addColumn<QString>("remainder");
    // Rows typed on the keyboard hold no control characters, since typing must leave the box text
    // exactly as given.
    QTest::addColumn<bool>("typed");       // keyboard, else set as if pasted
    QTest::addColumn<bool>("right");       // the expected answer is 12, no remainder
    // Control characters never get into the boxes; what stays is checked
    // and recorded as it is.
    QTest::addColumn<QString>("recorded");

    QTest::newRow("plus sign") << "+12" << "" << true << false << "+12";
    QTest::newRow("minus sign") << "-12" << "" << true << false << "-12";
    QTest::newRow("minus sign U+2212") << QStringLiteral("−12") << "" << false << false << QStringLiteral("−12");
    // The check reads 12 and stops at the e, so the answer counts as right while the whole text is
    // still recorded.
    QTest::newRow("exponent stops the number") << "12e5" << "" << true << true << "12e5";
    QTest::newRow("exponent only") << "1e1" << "" << true << false << "1e1";
    QTest::newRow("hexadecimal") << "0x0C" << "" << true << false << "0x0C";
    QTest::newRow("full-width digits") << QStringLiteral("１２") << "" << false << true << QStringLiteral("１２");
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("١٢") << "" << false << false << "??";
    QTest::newRow("thousands of leading zeros")
        << QString(ManyDigits, QLatin1Char('0')) + QStringLiteral("12") << "" << false << true
        << QString(ManyDigits, QLatin1Char('0')) + QStringLiteral("12");
    QTest::newRow("thousands of nines") << QString(ManyDigits, QLatin1Char('9')) << "" << false << false
                                        << QString(ManyDigits, QLatin1Char('9'));
    QTest::newRow("12 and thousands of zeros after the point")
        << QStringLiteral("12.") + QString(ManyDigits, QLatin1Char('0')) << "" << false << false
        << QStringLiteral("12.") + QString(ManyDigits, QLatin1Char('0'));
    // A right answer with a remainder is recorded as quotient, ･･･, remainder. A wrong one keeps
    // only the quotient, as the last row shows.
    QTest::newRow("remainder of thousands of zeros")
        << "12" << QString(ManyDigits, QLatin1Char('0')) << false << true
        << QStringLiteral("12･･･") + QString(ManyDigits, QLatin1Char('0'));
    QTest::newRow("blanks typed") << " 1 2 " << "" << true << true << " 1 2 ";
    // Tabs are dropped as control characters; spaces stay.
    QTest::newRow("blanks and tabs") << "\t1\t2 " << "" << false << true << "12 ";
    QTest::newRow("CR LF pasted after the number") << "12\r\n" << "" << false << true << "12";
    QTest::newRow("line feed inside the number") << "1\n2" << "" << false << true << "12";
    QTest::newRow("line ends in both boxes") << "12\n" << "\r" << false << true << "12";
    QTest::newRow("NUL") << QStringLiteral("12") + QChar(0) << "" << false << true << "12";
    QTest::newRow("lone high surrogate") << QStringLiteral("12") + QChar(0xD800) << "" << false << true << "12?";
    QTest::newRow("lone low surrogate first") << QChar(0xDC00) + QStringLiteral("12") << "" << false << false
                                              << "?12";
    QTest::newRow("replacement character") << Bad + QStringLiteral("12") << "" << false << false << "?12";
    QTest::newRow("emoji after the number") << QStringLiteral("12😀") << "" << false << true << "12?";
    QTest::newRow("Hangul") << QStringLiteral("한12") << "" << false << false << "?12";
    QTest::newRow("apostrophes") << "'12'" << "" << true << false << "'12'";
    QTest::newRow("blank only") << " " << "" << true << false << " ";
    QTest::newRow("point only") << "." << "" << true << false << ".";
    QTest::newRow("signed zero remainder") << "12" << "-0" << true << true << QStringLiteral("12･･･-0");
    QTest::newRow("remainder 0.0") << "12" << "0.0" << true << true << QStringLiteral("12･･･0.0");
    QTest::newRow("emoji remainder") << "12" << QStringLiteral("😀") << false << true << QStringLiteral("12･･･?");
    QTest::newRow("wrong keeps no remainder") << "13" << QStringLiteral("한") << false << false << "13";
}

void TestBadInput::answerTexts()
{
    QFETCH(QString, quotient);
    QFETCH(QString, remainder);
    QFETCH(bool, typed);
    QFETCH(bool, right);
    QFETCH(QString, recorded);
    configureFolders(QStringLiteral("rec"));
    Reload();
    startTaro();
    // Starts level 8 on seat 1, then sets question 1's answer to 12 with remainder 0, so every row
    // is checked against the same answer whatever problem was drawn.
    click(ControlName(LevelOf(8).buttonName, 0));
    seat(1).SeatWork.Set(QuotientSlot(1), 12.0f);
    seat(1).SeatWork.Set(RemainderSlot(1), 0.0f);
    // Read before the check, which may move on to the next problem.
    const QString problem = seat(1).ProblemText;
    const QString record = Path(QStringLiteral("rec/") + TaroRecord);
    const QByteArray before = testing::ReadFileBytes(record);

    if (typed) {
        for (const auto& [box, text] : {std::pair{"Text1(0)", quotient}, std::pair{"Text3(0)", remainder}}) {
            auto* edit = qobject_cast<QLineEdit*>(form->control(QLatin1String(box)));
            QTest::keyClicks(edit, text);
            QCOMPARE(edit->text(), text);
        }
    } else {
        form->SetText(QStringLiteral("Text1(0)"), quotient);
        form->SetText(QStringLiteral("Text3(0)"), remainder);
    }
    // A pasted text loses only the characters of category Other_Control; a lone surrogate is of
    // another category and stays in the box.
    QString held = quotient;
    held.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    QCOMPARE(form->Text(QStringLiteral("Text1(0)")), held);
    click(QStringLiteral("Command5(0)"));

    QVERIFY(dialogs.Messages.isEmpty());
    // Each check counts as one try. A right answer moves on to question 2; a wrong one stays on
    // question 1.
    QCOMPARE(seat(1).SeatWork.Get(TryCountSlot(1)), 1.0f);
    QCOMPARE(seat(1).QuestionNumber(), right ? 2 : 1);
    QCOMPARE(seat(1).LastQuotientText, held);
    // The clock did not move between the level start and the check.
    const QByteArray line = AnswerLineHead(problem, recorded, right) + "0,0'" + LineEnd;
    QCOMPARE(testing::ReadFileBytes(record), before + line);
    QCOMPARE(filesOutside({QRegularExpression(QStringLiteral("^rec/[^/]+$"))}), QString());
}

void TestBadInput::randomAnswerTexts()
{
    configureFolders(QStringLiteral("rec"));
    Reload();
    startTaro();
    click(ControlName(LevelOf(8).buttonName, 0));
    // A set that never ends, so that every check adds exactly its own line.
    seat(1).QuestionCount = std::numeric_limits<qint16>::max();
    const QString record = Path(QStringLiteral("rec/") + TaroRecord);
    // After the mark, a line holds two unsigned numbers, then an apostrophe and CRLF.
    const QRegularExpression tail(QStringLiteral("^\\d+,\\d+'\r\n$"));

    std::mt19937 engine(FuzzSeed);
    const QList<Token>& tokens = FuzzTokens();
    std::uniform_int_distribution<int> tokenCount(0, FuzzMaxTokens);
    std::uniform_int_distribution<qsizetype> pick(0, tokens.size() - 1);
    // Picks 0 to 12 tokens and builds the typed text and its recorded form side by side, so the
    // expected record needs no second pass over the text.
    const auto randomText = [&](QString& recorded) {
        QString typed;
        recorded.clear();
        for (int n = tokenCount(engine); n > 0; --n) {
            const Token& token = tokens[pick(engine)];
            typed += token.typed;
            recorded += token.recorded;
        }
        return typed;
    };

    int messages = 0;
    for (int check = 0; check < FuzzChecks; ++check) {
        QString quotientRecorded;
        QString remainderRecorded;
        const QString quotient = randomText(quotientRecorded);
        const QString remainder = randomText(remainderRecorded);
        const QString problem = seat(1).ProblemText;
        const QByteArray before = testing::ReadFileBytes(record);
        form->SetText(QStringLiteral("Text1(0)"), quotient);
        form->SetText(QStringLiteral("Text3(0)"), remainder);
        click(QStringLiteral("Command5(0)"));

        const QByteArray added = testing::ReadFileBytes(record).mid(before.size());
        const QString row = QStringLiteral("check %1").arg(check);
        // When nothing is left to record (no tokens, or only control characters), the check shows
        // one more message and adds no line; messages counts them across all checks.
        if (quotientRecorded.isEmpty()) {
            QCOMPARE(dialogs.Messages.size(), ++messages);
            QVERIFY2(added.isEmpty(), qPrintable(row));
            continue;
        }
        const QByteArray wrong = AnswerLineHead(problem, quotientRecorded, false);
        const QByteArray right = AnswerLineHead(
            problem,
            remainderRecorded.isEmpty() ? quotientRecorded : quotientRecorded + QStringLiteral("･･･") + remainderRecorded,
            true);
        // The test does not work out whether the random text is right, so the line may start with
        // either head: the wrong head is tried first, then the right one is required.
        const QByteArray head = added.startsWith(wrong) ? wrong : right;
        QVERIFY2(added.startsWith(head), qPrintable(row));
        QVERIFY2(tail.match(QString::fromLatin1(added.mid(head.size()))).hasMatch(), qPrintable(row));
    }
    QCOMPARE(filesOutside({QRegularExpression(QStringLiteral("^rec/[^/]+$"))}), QString());
}

void TestBadInput::configurationFiles_data()
{
    // A null array writes no RECDRV.DAT at all, which differs from an empty one only in that the
    // file is absent.
    QTest::addColumn<QByteArray>("bytes");       // null: no RECDRV.DAT at all
    QTest::addColumn<QString>("recordIn");       // folder that must get the record file; "" none
    QTest::addColumn<QString>("backupIn");
    QTest::addColumn<bool>("message");

    QByteArray everyByte;
    for (int b = 0; b <= 0xFF; ++b)
        everyByte += char(b);
    const QByteArray longLine(LongConfigurationLine, 'a');

    // With no file or an empty one, the record drive is A:, found under drives/A, and there is no
    // backup.
    QTest::newRow("no file") << QByteArray() << "drives/A" << "" << false;
    QTest::newRow("empty file") << QByteArray("") << "drives/A" << "" << false;
    QTest::newRow("binary bytes without line end") << QByteArray("\x01\x02\x7f\x80\xa0\xfd\xfe\xff", 8) << ""
                                                   << "" << true;
    QTest::newRow("every byte value in order") << everyByte << "" << "" << true;
    // Too long a record folder shows the message and makes no record file in any folder.
    QTest::newRow("100 kB record folder") << longLine + "\r\nB:\\\r\n" << "" << "" << true;
    QTest::newRow("100 kB backup folder") << "A:\\\r\n" + longLine + "\r\n" << "drives/A" << "" << true;
    // A last line without a line end is still read.
    QTest::newRow("no line end") << QByteArray("A:\\") << "drives/A" << "" << false;
    QTest::newRow("second line without end") << QByteArray("A:\\\r\nB:\\") << "drives/A" << "drives/B" << false;
    // A bare CR or a bare LF ends a line just as CRLF does.
    QTest::newRow("CR only") << QByteArray("A:\\\rB:\\\r") << "drives/A" << "drives/B" << false;
    QTest::newRow("LF only") << QByteArray("A:\\\nB:\\\n") << "drives/A" << "drives/B" << false;
    QTest::newRow("invalid CP932 backup folder") << QByteArray("A:\\\r\n\x81\x20\xff\r\n") << "drives/A" << ""
                                                 << true;
    // Climbing above a drive's root stays at that root, so the files land in drives/A and
    // drives/B.
    QTest::newRow("climbing above the drives")
        << QByteArray("A:\\..\\..\\..\\\r\nB:\\KIROKU\\..\\..\\..\\..\\\r\n") << "drives/A" << "drives/B" << false;
    QTest::newRow("climbing without a backslash after the colon") << QByteArray("A:..\\..\\\r\n") << "drives/A"
                                                                   << "" << false;
    // A climb that ends in a folder that does not exist shows the message and writes nothing.
    QTest::newRow("climbing into a missing folder") << QByteArray("A:\\..\\..\\etc\\\r\n") << "" << "" << true;
    // ソ and 表 end in the byte of a backslash; it is no separator.
    QTest::newRow("trail byte 0x5C in the folder") << QByteArray("A:\\\x83\x5c\x95\x5c\r\n") << "drives/A" << ""
                                                   << false;
    // Never the working folder: a folder without a drive is the program's.
    QTest::newRow("backslashes without a drive are separators") << QByteArray("..\\a\\\r\n") << "a" << "" << false;
    // An empty first line puts the record files in the program's own folder.
    QTest::newRow("empty record folder") << QByteArray("\r\nB:\\\r\n") << "program" << "drives/B" << false;
    // The explicit size keeps the NUL and the bytes after it, which the literal constructor would
    // cut off at the NUL.
    QTest::newRow("NUL inside the record folder") << QByteArray("A:\\KIROKU\0\\\r\n", 13) << "" << "" << true;
    QTest::newRow("NUL inside the backup folder") << QByteArray("A:\\\r\nB:\\BAK\0\\\r\n", 15) << "drives/A"
                                                  << "" << true;
}

void TestBadInput::configurationFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, recordIn);
    QFETCH(QString, backupIn);
    QFETCH(bool, message);
    if (!bytes.isNull())
        writeFile(RecDrv, bytes);
    Reload();
    startTaro();
    // Without a message, one right answer on level 1 and a return to the menu write the lines
    // checked below.
    if (!message) {
        // A whole short lesson: a level, an answer and the menu.
        click(ControlName(LevelOf(1).buttonName, 0));
        const int q = seat(1).QuestionNumber();
        form->SetText(QStringLiteral("Text1(0)"), QString::number(int(seat(1).SeatWork.Get(QuotientSlot(q)))));
        click(QStringLiteral("Command5(0)"));
        click(QStringLiteral("Command18(0)"));
    }
    QCOMPARE(dialogs.Messages, message ? QStringList{FloppyMessage} : QStringList{});

    // Only the file names the record folders give, and nothing anywhere else.
    const auto inFolder = [](const QString& folder, const QString& name) {
        // Any prefix is allowed before the expected name inside the folder, so only the name's end
        // is fixed.
        return QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(folder + QLatin1Char('/'))
                                  + QStringLiteral("[^/]*") + QRegularExpression::escape(name) + QLatin1Char('$'));
    };
    QList<QRegularExpression> allowed;
    if (!recordIn.isEmpty())
        allowed << inFolder(recordIn, TaroRecord);
    if (!backupIn.isEmpty())
        allowed << inFolder(backupIn, TaroBackup);
    QList<int> counts;
    QCOMPARE(filesOutside(allowed, &counts), QString());
    // Each allowed pattern must match exactly one file: one record file and, when there is a
    // backup folder, one backup file.
    QCOMPARE(counts, QList<int>(allowed.size(), 1));
    if (message)
        return;
    const auto linesIn = [&](const QString& folder, const QString& name) {
        const QStringList names = QDir(Path(folder)).entryList(QDir::Files | QDir::Hidden);
        const auto found = std::find_if(names.begin(), names.end(), [&](const QString& n) { return n.endsWith(name); });
        // A missing file gives empty bytes and a single empty line, which then fails the line
        // count.
        const QByteArray bytes = found == names.end() ? QByteArray() : testing::ReadFileBytes(Path(folder + QLatin1Char('/') + *found));
        return DecodeCp932(bytes).split(QString::fromLatin1(LineEnd));
    };
    const QStringList lines = linesIn(recordIn, TaroRecord);
    // Four lines, each ending in CRLF, split into five parts, the last one empty.
    QCOMPARE(lines.size(), 4 + 1);
    // The third line is the answer line, and it must carry ○ for the right answer.
    QVERIFY2(lines[2].contains(QStringLiteral("',○,")), qPrintable(lines[2]));
    // The backup copy must hold the same lines as the record.
    if (!backupIn.isEmpty())
        QCOMPARE(linesIn(backupIn, TaroBackup), lines);
}

void TestBadInput::noFileWhereAFileBelongs_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<InTheWay>("inTheWay");
    QTest::addColumn<bool>("message");
    // Opening a pipe nobody writes to must not wait for a writer.
    QTest::newRow("RECDRV.DAT is a folder") << RecDrv << InTheWay::Folder << false;
    QTest::newRow("RECDRV.DAT is a pipe") << RecDrv << InTheWay::Pipe << false;
    QTest::newRow("record file is a folder") << QStringLiteral("rec/") + TaroRecord << InTheWay::Folder << true;
    QTest::newRow("record file is a pipe") << QStringLiteral("rec/") + TaroRecord << InTheWay::Pipe << true;
    QTest::newRow("backup file is a pipe") << QStringLiteral("bak/") + TaroBackup << InTheWay::Pipe << true;
    // A second name of a file outside the folders: Start must neither empty
    // it nor write the pupil's lines into it.
    QTest::newRow("record file is a hard link") << QStringLiteral("rec/") + TaroRecord << InTheWay::HardLink << true;
    QTest::newRow("backup file is a hard link") << QStringLiteral("bak/") + TaroBackup << InTheWay::HardLink << true;
}

void TestBadInput::noFileWhereAFileBelongs()
{
    QFETCH(QString, where);
    QFETCH(InTheWay, inTheWay);
    QFETCH(bool, message);
    // The RECDRV.DAT rows write no folders file, so the program falls back to its defaults.
    if (where != RecDrv)
        configureFolders(QStringLiteral("rec"), QStringLiteral("bak"));
    constexpr mode_t PipeMode = 0600;
    const QString outside = Path(QStringLiteral("a/outside.txt"));
    const QByteArray outsideBytes("the teacher's own file\r\n");
    switch (inTheWay) {
    case InTheWay::Folder:
        QVERIFY(QDir().mkpath(Path(where)));
        break;
    case InTheWay::Pipe:
        QVERIFY(::mkfifo(QFile::encodeName(Path(where)).constData(), PipeMode) == 0);
        break;
    case InTheWay::HardLink:
        testing::WriteFileBytes(outside, outsideBytes);
        // A second name, inside the record folders, for a file in "a", which lies outside them.
        QCOMPARE(::link(QFile::encodeName(outside).constData(), QFile::encodeName(Path(where)).constData()), 0);
        break;
    }
    Reload();
    startTaro();
    QCOMPARE(dialogs.Messages, message ? QStringList{FloppyMessage} : QStringList{});
    if (where == RecDrv) {
        QCOMPARE(form->drill().State().RecordDrive, QStringLiteral("A:\\"));
        QVERIFY(QFileInfo(Path(QStringLiteral("drives/A/") + TaroRecord)).isFile());
    }
    // The outside file keeps its bytes, and the first dialog's detail names the hard link.
    if (inTheWay == InTheWay::HardLink) {
        QCOMPARE(testing::ReadFileBytes(outside), outsideBytes);
        QVERIFY2(dialogs.Contexts.first().detail.contains(QStringLiteral("ハードリンク")),
                 qPrintable(dialogs.Contexts.first().detail));
    }
}

void TestBadInput::recordFilesInTheViewer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");   // null: any text, as long as bad bytes show as U+FFFD

    QByteArray kanjiAndBad;
    // Whole triplets are appended until the size reaches 1 MiB: 349,526 of them, 1,048,578 bytes,
    // so size / 3 below counts each triplet once.
    while (kanjiAndBad.size() < HugeRecordLine)
        kanjiAndBad += "\x8a\xbf\xff";   // 漢 and a byte CP932 does not have
    QString kanjiAndBadShown;
    for (qsizetype i = 0; i < kanjiAndBad.size() / 3; ++i)
        kanjiAndBadShown += QStringLiteral("漢") + Bad;
    std::mt19937 engine(FuzzSeed);
    std::uniform_int_distribution<int> byte(0, 0xFF);
    QByteArray randomBytes(HugeRecordLine, Qt::Uninitialized);
    for (char& b : randomBytes)
        b = char(byte(engine));

    // Each byte CP932 lacks becomes one U+FFFD, and the shown text always ends in a line feed.
    QTest::newRow("bytes CP932 does not have") << QByteArray("\x80\xa0\xfd\xfe\xff") << QString(5, Bad) + QLatin1Char('\n');
    // After a lead byte with a bad trail byte, one U+FFFD replaces the lead byte alone, and the
    // byte after it is read on its own again.
    QTest::newRow("lead bytes with bad trail bytes") << QByteArray("\x81\x20ok\x85\x40")
                                                     << Bad + QStringLiteral(" ok") + Bad + QStringLiteral("@\n");
    QTest::newRow("lead byte cut off by the end") << QByteArray("abc\x82") << QStringLiteral("abc") + Bad + QLatin1Char('\n');
    QTest::newRow("lead byte cut off by a line end") << QByteArray("\x82\r\nx\r\n") << Bad + QStringLiteral("\nx\n");
    // CR, LF and CRLF each end one line, so "\r\r" gives two empty lines.
    QTest::newRow("mixed line ends") << QByteArray("a\rb\nc\r\n\r\rd") << QStringLiteral("a\nb\nc\n\n\nd\n");
    QTest::newRow("one 1 MB line") << QByteArray(HugeRecordLine, 'x') << QString(HugeRecordLine, QLatin1Char('x')) + QLatin1Char('\n');
    QTest::newRow("1 MB of kanji and bad bytes") << kanjiAndBad << kanjiAndBadShown + QLatin1Char('\n');
    QTest::newRow("1 MB of random bytes") << randomBytes << QString();
}

void TestBadInput::recordFilesInTheViewer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    configureFolders(QStringLiteral("rec"));
    writeFile(QStringLiteral("rec/x.REC"), bytes);
    Reload();

    QString seen;
    bool read = false;
    // Runs when the viewer window opens. Only when x.REC is the one file listed does it pick that
    // row and read the text. It clicks Command1 in every case, so the modal window closes and the
    // click below returns.
    const testing::WhenViewerShown viewerShown([&](Form2& modal) {
        if (testing::ListedNames(modal) == QStringList{QStringLiteral("x.REC")}) {
            testing::PickRow(modal, 0);
            // A large file goes into the text box between events.
            read = QTest::qWaitFor([&] { return !viewer->Reading(); });
            seen = modal.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText();
        }
        QTest::mouseClick(modal.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    });
    click(QStringLiteral("Command20"));

    QVERIFY(viewerShown.Ran());
    QVERIFY(read);
    QVERIFY(dialogs.Messages.isEmpty());
    if (shown.isNull()) {
        QVERIFY(seen.contains(Bad));
        QVERIFY(seen.endsWith(QLatin1Char('\n')));
    } else {
        // The expected text is broken into paragraphs the way Text1 shows a long line. The sizes
        // are compared first, and QVERIFY reports a mismatch without printing a megabyte of text.
        shown = AsShownInText1(shown);
        QCOMPARE(seen.size(), shown.size());
        QVERIFY(seen == shown);
    }
    // The viewer leaves the record file's bytes unchanged and writes no other file.
    QCOMPARE(testing::ReadFileBytes(Path(QStringLiteral("rec/x.REC"))), bytes);
    QCOMPARE(filesOutside({QRegularExpression(QStringLiteral("^rec/x\\.REC$"))}), QString());
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
