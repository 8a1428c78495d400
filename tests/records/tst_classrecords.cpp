// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/class_figures.h"
#include "records/class_summary.h"
#include "records/record_format.h"
#include "records/summary_csv.h"
#include "records/summary_reading.h"
#include "platform/cp932.h"
#include "problems/generation.h"
#include "support/class_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace portena;
using namespace portena::testing;

namespace {

// Checks the reading of a class's record files from end to end: record lines parsed from text and
// from CP932 bytes, record file names, the figures and CSV made from a fixture class, the rounding
// of rates and medians, how answer lines group into questions, CSV quoting, code point order, and
// how the folder reader fails or stops. initTestCase, which Qt runs once before the other slots,
// writes the fixture into a temporary folder and reads it by day into fixture_; the fixture tests
// share that folder and that summary and only read them. The other tests write their own files
// into a fresh temporary folder or build figures straight from counts. Find returns the first
// pupil of a given name, or nullptr when there is none, as a pointer into the summary it is given.
const PupilSummary* Find(const ClassSummary& summary, const QString& name)
{
    for (const PupilSummary& pupil : summary.pupils)
        if (pupil.name == name)
            return &pupil;
    return nullptr;
}

// "divisor:questions:rate" per row, in the order given.
QStringList DivisorList(const QList<DivisorFigures>& rows)
{
    // TenthsText prints the rate in tenths of a percent, so a row reads like 7:2:50.0.
    QStringList list;
    for (const DivisorFigures& row : rows)
        list << QStringLiteral("%1:%2:%3").arg(row.divisor).arg(row.questions).arg(TenthsText(row.FirstTryRateTenths()));
    return list;
}

} // namespace

// dir_ holds the fixture folder for the whole run and fixture_ holds the summary read from it;
// initTestCase sets both.
class TestClassRecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void parsesLines_data();
    void parsesLines();
    void readsBackWhatTheDrillWrites_data();
    void readsBackWhatTheDrillWrites();
    void parsesFileNames_data();
    void parsesFileNames();

    void figuresOfFixture_data();
    void figuresOfFixture();
    void countsWhatItCannotRead();
    void csvOfFixture();
    void divisorsLowestRateFirst_data();
    void divisorsLowestRateFirst();
    void troubleProblemsMostFrequentFirst();
    void daysOfAPupil();

    void roundsRatesAndMedians_data();
    void roundsRatesAndMedians();
    void questionRunsAndOutcomes_data();
    void questionRunsAndOutcomes();
    void quotesCsvFields_data();
    void quotesCsvFields();
    void ordersByCodePoint();

    void oversizedFileIsUnreadable();
    void unlistableFolderGivesNothing();
    void stoppedReadingGivesNothing_data();
    void stoppedReadingGivesNothing();

private:
    // Removed together with its files when the test object goes, after the last slot.
    QTemporaryDir dir_;
    ClassSummary fixture_;
};

void TestClassRecords::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(WriteClassFixture(dir_.filePath(QStringLiteral("class"))));
    // Read with Keep::Days so that the per-day figures and the cells by date stay in the summary;
    // csvOfFixture reads the same folder again without this option.
    const FileResult<ClassSummary> read = ReadFolderOnDisk(dir_.filePath(QStringLiteral("class")), {.keep = Keep::Days});
    QVERIFY(read);
    fixture_ = *read;
}

void TestClassRecords::parsesLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");      // name, or problem|answer|mark|total|question, or level
    // Kinds are stored as int, so the column needs no metatype of its own.
    const int header = int(LineKind::Header);
    const int start = int(LineKind::LevelStart);
    const int answer = int(LineKind::Answer);
    const int menu = int(LineKind::MenuReturn);
    const int unknown = int(LineKind::Unknown);

    // A header is the program name, a blank, and the pupil's name between apostrophes.
    QTest::newRow("header") << "ポルテナ 'たろう'" << header << "たろう";
    // The name runs from the first apostrophe to the last one, so any apostrophes and commas
    // inside it are kept.
    QTest::newRow("header with apostrophes and commas") << "ポルテナ 'a 'b', c''" << header << "a 'b', c'";
    // A level start carries a two-digit level and a time; 07 reads as level 7.
    QTest::newRow("level start") << "レベル07,'スタート','10:25:33'" << start << "7";
    QTest::newRow("menu return") << "レベル01,'メニューへもどる','23:59:59'" << menu << "";
    // An answer line holds the problem, the answer, the mark, the whole seconds and the question
    // seconds, with one apostrophe closing the line.
    QTest::newRow("right") << "'738 ÷ 6 = ','123',○,35,12'" << answer << "738 ÷ 6 = |123|○|35|12";
    QTest::newRow("remainder") << "'86 ÷ 3 = ','28･･･2',○,61,20'" << answer << "86 ÷ 3 = |28･･･2|○|61|20";
    QTest::newRow("wrong") << "'86 ÷ 3 = ','27',×,80,19'" << answer << "86 ÷ 3 = |27|×|80|19";
    // The fields are found from the end of the line, so the answer may hold what looks like a mark
    // and seconds of its own.
    QTest::newRow("answer with commas and apostrophes")
        << "'8 ÷ 2 = ',''4',×,1,2'',×,3,4'" << answer << "8 ÷ 2 = |'4',×,1,2'|×|3|4";
    QTest::newRow("empty answer") << "'8 ÷ 2 = ','',×,3,4'" << answer << "8 ÷ 2 = ||×|3|4";
    // Seconds may be negative, and the past-midnight figures are kept as written.
    QTest::newRow("past midnight") << "'8 ÷ 2 = ','4',○,-86390,-5'" << answer << "8 ÷ 2 = |4|○|-86390|-5";

    // Levels 0 and 9 start nothing, and a menu return is read only at level 01.
    QTest::newRow("level nine") << "レベル09,'スタート','10:25:33'" << unknown << "";
    QTest::newRow("level zero") << "レベル00,'スタート','10:25:33'" << unknown << "";
    QTest::newRow("menu of level two") << "レベル02,'メニューへもどる','10:25:33'" << unknown << "";
    // The time is checked, so 65 minutes makes the line unknown, and so does a level start cut
    // short.
    QTest::newRow("bad time") << "レベル01,'スタート','10:65:33'" << unknown << "";
    QTest::newRow("cut level start") << "レベル01,'スタート','10:25" << unknown << "";
    // Only ○ and × are marks, the problem may hold only digits, ÷ and =, and a seconds field of
    // eleven digits is not taken.
    QTest::newRow("other mark") << "'8 ÷ 2 = ','4',△,3,4'" << unknown << "";
    QTest::newRow("letters in problem") << "'8a ÷ 2 = ','4',○,3,4'" << unknown << "";
    QTest::newRow("no closing apostrophe") << "'8 ÷ 2 = ','4',○,3,4" << unknown << "";
    QTest::newRow("seconds not a number") << "'8 ÷ 2 = ','4',○,3,x'" << unknown << "";
    QTest::newRow("number too long") << "'8 ÷ 2 = ','4',○,3,12345678901'" << unknown << "";
    QTest::newRow("cut answer") << "'8 ÷ 2 = ','4" << unknown << "";
    // With ○ straight after the problem there is no answer field, so the line is unknown.
    QTest::newRow("mark inside problem field") << "'8 ÷ 2 = ',○,3,4'" << unknown << "";
    QTest::newRow("header without name end") << "ポルテナ 'たろう" << unknown << "";
    QTest::newRow("empty") << "" << unknown << "";
}

void TestClassRecords::parsesLines()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, text);
    // The same line is parsed as text here and as CP932 bytes below, and the two readings must
    // agree on the kind and on every field.
    const RecordLine parsed = ParseRecordLine(line);
    QCOMPARE(int(parsed.kind), kind);
    // Straight from the bytes, the line reads the same.
    QByteArray bytes;
    // Encoding must succeed for every row, so the data holds only characters that CP932 can
    // encode.
    QVERIFY(EncodeCp932(line, bytes));
    const Cp932RecordLine fromBytes = ParseCp932RecordLine(bytes);
    QCOMPARE(int(fromBytes.kind), kind);
    // The byte reader gives raw CP932 pieces, which are decoded before being compared with the
    // text reader's fields.
    QCOMPARE(DecodeCp932(fromBytes.name.toByteArray()), parsed.name.toString());
    QCOMPARE(DecodeCp932(fromBytes.problem.toByteArray()), parsed.problem.toString());
    QCOMPARE(DecodeCp932(fromBytes.answer.toByteArray()), parsed.answer.toString());
    QCOMPARE(fromBytes.level, parsed.level);
    QCOMPARE(fromBytes.questionSeconds, parsed.questionSeconds);
    switch (parsed.kind) {
    case LineKind::Header:
        QCOMPARE(parsed.name.toString(), text);
        break;
    case LineKind::LevelStart:
        QCOMPARE(QString::number(parsed.level), text);
        break;
    case LineKind::Answer:
        QCOMPARE(QStringList({parsed.problem.toString(), parsed.answer.toString(),
                              parsed.mark == AnswerMark::Right ? QStringLiteral("○") : QStringLiteral("×"),
                              QString::number(parsed.totalSeconds), QString::number(parsed.questionSeconds)})
                     .join(QLatin1Char('|')),
                 text);
        // The problem text keeps the blank after the equals sign while ProblemLine stops at the
        // sign, so the parsed dividend and divisor rebuild the text with one blank added:
        // ProblemLine(738, 6) plus a blank gives 738 ÷ 6 = and its blank.
        QCOMPARE(ProblemLine(parsed.dividend, parsed.divisor) + QLatin1Char(' '), parsed.problem.toString());
        break;
    // Menu returns and unknown lines are checked only through the shared fields compared above.
    default:
        break;
    }
}

void TestClassRecords::readsBackWhatTheDrillWrites_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer");
    // The writer's own header, with an apostrophe and a comma in the name, parses back as a
    // header.
    QTest::newRow("header") << HeaderLine(QStringLiteral("O'Neil, まり")) << int(LineKind::Header) << "";
    QTest::newRow("level start") << LevelStartLine(8, QStringLiteral("09:05:00")) << int(LineKind::LevelStart) << "";
    QTest::newRow("right") << CorrectAnswerLine(QStringLiteral("738 ÷ 6 = "), QStringLiteral("123"), 35, 12)
                           << int(LineKind::Answer) << "123";
    // An answer with a remainder is written with ･･･ between the quotient and the remainder, and
    // it reads back as one answer.
    QTest::newRow("remainder")
        << CorrectAnswerWithRemainderLine(QStringLiteral("86 ÷ 3 = "), QStringLiteral("28"), QStringLiteral("2"), 61, 20)
        << int(LineKind::Answer) << "28･･･2";
    // A wrong answer that holds a comma and an apostrophe comes back whole.
    QTest::newRow("wrong") << WrongAnswerLine(QStringLiteral("86 ÷ 3 = "), QStringLiteral("2,'7"), 80, 19)
                           << int(LineKind::Answer) << "2,'7";
    QTest::newRow("menu return") << MenuReturnLine(QStringLiteral("10:31:02")) << int(LineKind::MenuReturn) << "";
}

void TestClassRecords::readsBackWhatTheDrillWrites()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, answer);
    const RecordLine parsed = ParseRecordLine(line);
    QCOMPARE(int(parsed.kind), kind);
    QCOMPARE(parsed.answer.toString(), answer);
}

void TestClassRecords::parsesFileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("parts");   // name|month|day|hour|minute, or empty when it does not fit
    // A file name is the pupil's name, then month and day, then hour and minute, then .REC.
    QTest::newRow("plain") << "たろう_0314_1025.REC" << "たろう|3|14|10|25";
    // The extension is matched in either case.
    QTest::newRow("small letters") << "たろう_1231_2359.rec" << "たろう|12|31|23|59";
    // Only the last two underscores split off the date and the time, so the name keeps its own
    // underscores.
    QTest::newRow("underscores in name") << "a_b_0101_0000.REC" << "a_b|1|1|0|0";
    // With no year in the name, February 29 is taken, while April 31 is not.
    QTest::newRow("leap day") << "x_0229_1200.REC" << "x|2|29|12|0";
    QTest::newRow("no time") << "たろう_0314.REC" << "";
    QTest::newRow("month 13") << "x_1301_1200.REC" << "";
    QTest::newRow("day 31 of April") << "x_0431_1200.REC" << "";
    // Hours run only up to 23.
    QTest::newRow("hour 24") << "x_0101_2400.REC" << "";
    QTest::newRow("other extension") << "x_0101_1200.dat" << "";
    QTest::newRow("letters") << "x_01a1_1200.REC" << "";
}

void TestClassRecords::parsesFileNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, parts);
    const std::optional<RecordFileName> parsed = ParseRecordFileName(fileName);
    // The numbers print without leading zeros, so 0314 reads as 3|14.
    const QString got = parsed ? QStringLiteral("%1|%2|%3|%4|%5")
                                     .arg(parsed->name)
                                     .arg(parsed->month)
                                     .arg(parsed->day)
                                     .arg(parsed->hour)
                                     .arg(parsed->minute)
                               : QString();
    QCOMPARE(got, parts);
}

void TestClassRecords::figuresOfFixture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("figures");   // questions first later missed rate median date
    // At level 1, たろう's seven questions are four first tries, two later and one missed, and 4 of 7
    // gives 57.1.
    QTest::newRow("たろう 1") << Taro << 1 << "7 4 2 1 57.1 10.0 2005-03-16";
    QTest::newRow("たろう 3") << Taro << 3 << "2 2 0 0 100.0 25.0 2005-03-14";
    QTest::newRow("たろう all") << Taro << int(AllLevels) << "9 6 2 1 66.7 11.0 2005-03-16";
    // With no questions, the rate, the median and the date print as empty text, which leaves
    // blanks at the end.
    QTest::newRow("たろう 2, none") << Taro << 2 << "0 0 0 0   ";
    QTest::newRow("まり 2") << Mari << 2 << "5 3 1 1 60.0 6.0 2005-03-15";
    QTest::newRow("はなこ 8") << Hanako << 8 << "2 1 1 0 50.0 10.0 2005-03-17";
    // けん opened a set but answered nothing, so only the last date shows.
    QTest::newRow("けん, open only") << Ken << int(AllLevels) << "0 0 0 0   2005-03-18";
}

void TestClassRecords::figuresOfFixture()
{
    QFETCH(QString, name);
    QFETCH(int, level);
    QFETCH(QString, figures);
    const PupilSummary* pupil = Find(fixture_, name);
    QVERIFY(pupil);
    // FiguresOf takes a single level or AllLevels.
    const Figures got = FiguresOf(*pupil, level);
    QCOMPARE(QStringList({QString::number(got.Questions()), QString::number(got.first), QString::number(got.later),
                          QString::number(got.missed), TenthsText(got.FirstTryRateTenths()),
                          TenthsText(got.medianSecondsTenths), DateText(got.lastDate)})
                 .join(QLatin1Char(' ')),
             figures);
}

void TestClassRecords::countsWhatItCannotRead()
{
    // The fixture supplies its own expected counts, including the files and lines it could not
    // read.
    QCOMPARE(fixture_.pupils.size(), FixturePupils);
    QCOMPARE(fixture_.filesRead, FixtureFilesRead);
    QCOMPARE(fixture_.unreadFiles, FixtureUnreadFiles);
    QCOMPARE(fixture_.unreadLines, FixtureUnreadLines);
    // Two files of one name make one pupil with the sets of both, by day
    // and level.
    const PupilSummary* taro = Find(fixture_, Taro);
    QVERIFY(taro);
    QStringList cells;
    // Cells come by date, then by level: たろう's level 1 and level 3 sets of the 14th come before
    // his set of the 16th.
    taro->ForEachCell([&cells](const Cell& cell) { cells << DateText(cell.date) + QLatin1Char(' ') + QString::number(cell.level); });
    QCOMPARE(cells, QStringList({"2005-03-14 1", "2005-03-14 3", "2005-03-16 1"}));
    // たろう has cells at level 3, yet the highest level reached is 1, and はなこ, with cells at level
    // 8, has none, so this is not simply the highest level that has a cell.
    QCOMPARE(HighestLevelReached(*taro), std::optional<int>(1));
    QCOMPARE(HighestLevelReached(*Find(fixture_, Hanako)), std::nullopt);
}

void TestClassRecords::csvOfFixture()
{
    // The CSV of the summary must match the fixture's own CSV byte for byte.
    QCOMPARE(SummaryCsv(fixture_), ClassFixtureCsv());
    // Kept per level only, as the command line reads it, the same bytes.
    const FileResult<ClassSummary> levels = ReadFolderOnDisk(dir_.filePath(QStringLiteral("class")));
    QVERIFY(levels);
    QCOMPARE(levels->keep, Keep::Levels);
    QCOMPARE(SummaryCsv(*levels), ClassFixtureCsv());
}

void TestClassRecords::divisorsLowestRateFirst_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("divisors");
    // Equal rates: more questions first, then the smaller divisor; 47÷5 and
    // 96÷4 are open and count nowhere.
    QTest::newRow("class") << int(AllLevels)
                           << QStringList{"4:2:0.0", "9:1:0.0", "12:1:0.0", "7:2:50.0", "6:4:75.0",
                                          "8:4:100.0", "3:1:100.0", "25:1:100.0"};
    // Only level 1 answers are taken, so ÷8 has three questions here against four over the class.
    QTest::newRow("level 1") << 1 << QStringList{"4:2:0.0", "9:1:0.0", "8:3:100.0", "7:1:100.0"};
    // A level that nobody answered gives an empty list.
    QTest::newRow("level 5, nobody") << 5 << QStringList{};
}

void TestClassRecords::divisorsLowestRateFirst()
{
    QFETCH(int, level);
    QFETCH(QStringList, divisors);
    QCOMPARE(DivisorList(FiguresByDivisor(fixture_, level)), divisors);
}

void TestClassRecords::troubleProblemsMostFrequentFirst()
{
    // For たろう, 12 ÷ 4 comes first with a later count of 2, and 81 ÷ 9 follows with one miss.
    const QList<TroubleProblem> problems = TroubleProblems(*Find(fixture_, Taro));
    QCOMPARE(problems.size(), 2);
    QCOMPARE(ProblemLine(problems.at(0).dividend, problems.at(0).divisor), QStringLiteral("12 ÷ 4 ="));
    QCOMPARE(problems.at(0).later, 2);
    QCOMPARE(ProblemLine(problems.at(1).dividend, problems.at(1).divisor), QStringLiteral("81 ÷ 9 ="));
    QCOMPARE(problems.at(1).missed, 1);
}

void TestClassRecords::daysOfAPupil()
{
    // There is one entry per day with counted questions, in date order: the 14th, then the 16th.
    const QList<DayFigures> days = FiguresByDay(*Find(fixture_, Taro));
    QCOMPARE(days.size(), 2);
    QCOMPARE(days.at(0).date, QDate(FixtureYear, 3, 14));
    // A day takes in all its levels, so the 14th's 60.0 is three first tries out of five questions
    // from its level 1 and level 3 sets together.
    QCOMPARE(TenthsText(days.at(0).figures.FirstTryRateTenths()), QStringLiteral("60.0"));
    QCOMPARE(TenthsText(days.at(0).figures.medianSecondsTenths), QStringLiteral("18.0"));
    QCOMPARE(TenthsText(days.at(1).figures.FirstTryRateTenths()), QStringLiteral("75.0"));
    QCOMPARE(TenthsText(days.at(1).figures.medianSecondsTenths), QStringLiteral("9.0"));
    // けん has a set, but no day with a counted question.
    QVERIFY(FiguresByDay(*Find(fixture_, Ken)).isEmpty());
}

void TestClassRecords::roundsRatesAndMedians_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("later");
    QTest::addColumn<QList<qint32>>("seconds");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("median");
    // The rate is first over first plus later, in tenths of a percent, rounded half up: 1 of 16 is
    // 62.5 tenths, shown as 6.3.
    QTest::newRow("a half rounds up") << 1 << 15 << QList<qint32>{3} << "6.3" << "3.0";
    // 1 of 3 is 333.3 tenths, rounded down to 33.3; the values 5 and 1 have 3.0 as their median,
    // midway between them.
    QTest::newRow("below a half rounds down") << 1 << 2 << QList<qint32>{5, 1} << "33.3" << "3.0";
    QTest::newRow("two thirds") << 2 << 1 << QList<qint32>{9, 2, 4} << "66.7" << "4.0";
    // With an even count, the median is the mean of the two middle values, so 4 and 7 give 5.5.
    QTest::newRow("even count, half second") << 1 << 1 << QList<qint32>{4, 7} << "50.0" << "5.5";
    // Negative seconds from past midnight stay in the median, so -3 and 2 give -0.5.
    QTest::newRow("past midnight") << 1 << 0 << QList<qint32>{-3, 2} << "100.0" << "-0.5";
    // With no questions, both the rate and the median print as empty text.
    QTest::newRow("nothing") << 0 << 0 << QList<qint32>{} << "" << "";
}

void TestClassRecords::roundsRatesAndMedians()
{
    QFETCH(int, first);
    QFETCH(int, later);
    QFETCH(QList<qint32>, seconds);
    QFETCH(QString, rate);
    QFETCH(QString, median);
    Figures figures;
    figures.first = first;
    figures.later = later;
    QCOMPARE(TenthsText(figures.FirstTryRateTenths()), rate);
    std::vector<SecondsCount> counts;
    // Each value is given a count of one.
    for (const qint32 value : seconds)
        counts.push_back({value, 1});
    QCOMPARE(TenthsText(MedianTenths(counts)), median);
}

void TestClassRecords::questionRunsAndOutcomes_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("outcomes");   // one letter per question: F L M O
    const QString head = QStringLiteral("ポルテナ 'x'");
    const QString start = QStringLiteral("レベル01,'スタート','10:00:00'");
    const QString right = QStringLiteral("'8 ÷ 2 = ','4',○,1,1'");
    const QString wrong = QStringLiteral("'8 ÷ 2 = ','5',×,1,1'");
    const QString other = QStringLiteral("'9 ÷ 3 = ','3',○,1,1'");
    // Each row is a whole file; the row names tie F to a first try, L to right later and M to
    // missed, and O is a question that ends some other way.
    QTest::newRow("first try") << QStringList{head, start, right} << "F";
    // Right after two wrong answers counts as right later.
    QTest::newRow("right at the third") << QStringList{head, start, wrong, wrong, right} << "L";
    // A third wrong answer to one problem ends the question as missed.
    QTest::newRow("three wrong") << QStringList{head, start, wrong, wrong, wrong} << "M";
    // Another problem after two wrong answers ends the first question as O, and the new problem,
    // answered right, is F.
    QTest::newRow("two wrong, then another problem") << QStringList{head, start, wrong, wrong, other} << "OF";
    // A repeat of the same problem straight after is read as part of the same question.
    QTest::newRow("the same problem twice in a row is one question")
        << QStringList{head, start, right, right} << "F";
    // A new level start ends an open question as O, and the two wrong answers after it also end as
    // O when the file ends.
    QTest::newRow("a level start ends the question")
        << QStringList{head, start, wrong, start, wrong, wrong} << "OO";
    // After the second header no level has started, so the last wrong answer is not read.
    QTest::newRow("a header ends the set") << QStringList{head, start, wrong, head, wrong} << "O";
    QTest::newRow("answers before a level start are unread") << QStringList{head, right, start, right} << "F";
    // Without a header, the level start and the answer are not read, and the header alone makes no
    // question.
    QTest::newRow("a level start before any header is unread") << QStringList{start, right, head} << "";
}

void TestClassRecords::questionRunsAndOutcomes()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, outcomes);
    QTemporaryDir dir;
    // The name fits the record file name form, so the reader takes the file.
    QFile file(dir.filePath(QStringLiteral("x_0101_1000.REC")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A last line without its line end is read too.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray encoded;
        QVERIFY(EncodeCp932(lines.at(i), encoded));
        // Lines are joined with CRLF, and nothing follows the last one.
        file.write(encoded + (i + 1 < lines.size() ? "\r\n" : ""));
    }
    file.close();
    // The reference reader keeps every question with its outcome, and its letters are then checked
    // against the summary's counts.
    const FileResult<reference::ClassRecords> reference = ReadReferenceOnDisk(dir.path());
    QVERIFY(reference);
    QString got;
    // The outcome's enum value picks the letter from FLMO, so the letters follow the enum's order.
    for (const reference::Pupil& pupil : reference->pupils)
        for (const reference::RecordSet& set : pupil.sets)
            for (const reference::Question& question : set.questions)
                got += QStringLiteral("FLMO").at(int(question.outcome));
    QCOMPARE(got, outcomes);
    // The summary counts the questions that ended, each by its outcome.
    const FileResult<ClassSummary> read = ReadFolderOnDisk(dir.path(), {.keep = Keep::Days});
    QVERIFY(read);
    Figures counted;
    // Questions ending as O add to none of first, later and missed, so only the F, L and M letters
    // are matched.
    for (const PupilSummary& pupil : read->pupils) {
        const Figures figures = FiguresOf(pupil);
        counted.first += figures.first;
        counted.later += figures.later;
        counted.missed += figures.missed;
    }
    QCOMPARE(QStringList({QString::number(counted.first), QString::number(counted.later),
                          QString::number(counted.missed)}),
             QStringList({QString::number(outcomes.count(u'F')), QString::number(outcomes.count(u'L')),
                          QString::number(outcomes.count(u'M'))}));
}

void TestClassRecords::quotesCsvFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "たろう" << "たろう";
    // An apostrophe or a blank alone needs no quotes.
    QTest::newRow("apostrophe and blank") << "O'Neil まり" << "O'Neil まり";
    // Commas, quotes and line breaks put the field in double quotes, with each inner quote
    // doubled.
    QTest::newRow("comma") << "a,b" << "\"a,b\"";
    QTest::newRow("quote") << "a\"b" << "\"a\"\"b\"";
    QTest::newRow("line break") << "a\nb" << "\"a\nb\"";
    // A field starting with =, +, -, @, a tab or a carriage return gets a leading apostrophe, and
    // quoting then applies on top when the field needs it.
    QTest::newRow("formula") << "=HYPERLINK(\"http://x\")" << "\"'=HYPERLINK(\"\"http://x\"\")\"";
    QTest::newRow("formula with comma") << "=1+2,3" << "\"'=1+2,3\"";
    QTest::newRow("plus") << "+81" << "'+81";
    QTest::newRow("minus text") << "-たろう" << "'-たろう";
    QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
    QTest::newRow("tab") << "\tたろう" << "'\tたろう";
    // A carriage return also needs quotes, so this field is both prefixed and quoted.
    QTest::newRow("carriage return") << "\rたろう" << "\"'\rたろう\"";
    // A negative number keeps its minus sign without an apostrophe, while a minus before text gets
    // one.
    QTest::newRow("negative figure") << "-0.5" << "-0.5";
    QTest::newRow("negative whole figure") << "-3" << "-3";
    // Only the first character can call for the apostrophe.
    QTest::newRow("equals inside") << "a=b" << "a=b";
}

void TestClassRecords::quotesCsvFields()
{
    QFETCH(QString, field);
    QFETCH(QString, written);
    QCOMPARE(CsvField(field), written);
}

void TestClassRecords::ordersByCodePoint()
{
    // U+FF21 is above U+D83D in UTF-16 units, but below U+1F600 as a code point.
    const QString fullWidthA = QStringLiteral("\uFF21");
    // fromUcs4 with a length of one makes a single code point, which takes two UTF-16 units here.
    const QString emoji = QString::fromUcs4(U"\U0001F600", 1);
    QVERIFY(CodePointLess(fullWidthA, emoji));
    QVERIFY(!CodePointLess(emoji, fullWidthA));
    // A shorter prefix sorts first, and equal strings are not less than each other.
    QVERIFY(CodePointLess(QStringLiteral("ab"), QStringLiteral("abc")));
    QVERIFY(!CodePointLess(QStringLiteral("ab"), QStringLiteral("ab")));
}

void TestClassRecords::oversizedFileIsUnreadable()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("x_0101_1000.REC")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A real header comes first, so only the size can make the file unreadable.
    QByteArray header;
    QVERIFY(EncodeCp932(HeaderLine(QStringLiteral("x")), header));
    file.write(header + "\r\n");
    // One byte past the limit is enough.
    QVERIFY(file.resize(MaxRecordFileBytes + 1));
    file.close();
    const FileResult<ClassSummary> read = ReadFolderOnDisk(dir.path());
    // The folder itself reads, but the file is counted as unread and gives no pupil.
    QVERIFY(read);
    QCOMPARE(read->unreadFiles, 1);
    QVERIFY(read->pupils.isEmpty());
}

void TestClassRecords::unlistableFolderGivesNothing()
{
    // A missing path gives no result, unlike a folder with an unreadable file in it.
    QVERIFY(!ReadFolderOnDisk(dir_.filePath(QStringLiteral("missing"))));
    // A file is no folder.
    QVERIFY(!ReadFolderOnDisk(dir_.filePath(QStringLiteral("class/たろう_0314_1025.REC"))));
}

void TestClassRecords::stoppedReadingGivesNothing_data()
{
    QTest::addColumn<int>("stopAt");   // files done when the progress says stop; -1: never
    // The callback says stop on its very first call, when no file is done.
    QTest::newRow("at once") << 0;
    QTest::newRow("at the last file") << FixtureFilesRead + FixtureUnreadFiles - 1;
    // With stopAt at the total, the final report, with all files done, already says stop, and the
    // read still gives nothing.
    QTest::newRow("after the last file") << FixtureFilesRead + FixtureUnreadFiles;
    QTest::newRow("never") << -1;
}

void TestClassRecords::stoppedReadingGivesNothing()
{
    QFETCH(int, stopAt);
    // forward stays true only if done never goes back and never passes total.
    int lastDone = 0;
    int lastTotal = 0;
    bool forward = true;
    const FileResult<ClassSummary> read =
        ReadFolderOnDisk(dir_.filePath(QStringLiteral("class")), {}, [&](int done, int total) {
            forward = forward && done >= lastDone && done <= total;
            lastDone = done;
            lastTotal = total;
            // Returning true goes on and false stops; with stopAt at -1 the read never stops.
            return stopAt < 0 || done < stopAt;
        });
    // Any stop, however late, gives no summary.
    QCOMPARE(bool(read), stopAt < 0);
    QVERIFY(forward);
    // The progress is told the files of the folder, and the last word is
    // told with all of them read.
    QCOMPARE(lastTotal, FixtureFilesRead + FixtureUnreadFiles);
    if (stopAt < 0)
        QCOMPARE(lastDone, lastTotal);
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestClassRecords)
#include "tst_classrecords.moc"
