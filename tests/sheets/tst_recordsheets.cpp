// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/system_platform.h"
#include "records/record_format.h"
#include "sheets/record_sheets.h"
#include "support/class_fixture.h"
#include "support/files_on_disk.h"
#include "support/level_rules.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace portena;
using namespace portena::testing;

// Lets QList<ProblemToRetry> serve as a QTest data column, which headingNamesTheLevels_data needs.
Q_DECLARE_METATYPE(ProblemToRetry)

namespace {

// A question as "dividend divisor outcome": f right at the first try, l
// right later, m missed (three wrong tries), o open (one wrong try).
QStringList QuestionLines(const QString& question)
{
    // Expects exactly three space-separated parts, a non-empty outcome and a non-zero divisor; "56
    // 8 f" gives "56", "8" and "f".
    const QStringList parts = question.split(QLatin1Char(' '));
    const QString problem = QStringLiteral("%1 ÷ %2 = ").arg(parts.at(0), parts.at(1));
    // Integer division drops any remainder, so "980 89 m" writes 11 as the correct quotient.
    const QString quotient = QString::number(parts.at(0).toInt() / parts.at(1).toInt());
    // Every question in these tests has a dividend at least as large as its divisor, so its
    // quotient is at least 1 and "0" is always a wrong answer.
    const QString wrong = QStringLiteral("0");
    const QChar outcome = parts.at(2).at(0);
    QStringList lines;
    // Any letter other than l, o or m gets no wrong try; "o" writes one wrong line and, since only
    // f and l get a correct line below, nothing more, so the question stays unanswered.
    const int wrongTries = outcome == u'l' || outcome == u'o' ? 1 : outcome == u'm' ? 3 : 0;
    for (int i = 0; i < wrongTries; ++i)
        lines << WrongAnswerLine(problem, wrong, 5, 5);
    // So "l" becomes one wrong line then the correct one, and "m" three wrong lines with no
    // correct one.
    if (outcome == u'f' || outcome == u'l')
        lines << CorrectAnswerLine(problem, quotient, 9, 4);
    return lines;
}

// One set: its level, then its questions.
struct SetPlan {
    int level;
    // Each entry is in QuestionLines' format; an empty list writes only the level's start line,
    // which is a level opened and left.
    QStringList questions;
};

// A file of the pupil's sets started at month-day hour-minute, as "MMDD_HHMM".
void WriteSets(const QString& folder, const QString& pupil, const QString& when, const QList<SetPlan>& sets)
{
    // The header comes first, then each set's start line followed by its questions in order, and
    // one menu return closes the file.
    QStringList lines{HeaderLine(pupil)};
    for (const SetPlan& set : sets) {
        // All sets in a file get the same clock time, so their order within a file is only the
        // order of the list.
        lines << LevelStartLine(set.level, QStringLiteral("10:00:00"));
        for (const QString& question : set.questions)
            lines << QuestionLines(question);
    }
    lines << MenuReturnLine(QStringLiteral("10:30:00"));
    // The file name carries the pupil and the start, as folder/<pupil>_0314_1000.REC, with no year
    // in it.
    WriteFileBytes(folder + QLatin1Char('/') + pupil + QLatin1Char('_') + when + QStringLiteral(".REC"),
                   Cp932Lines(lines));
}

ClassSummary Summary(const QString& folder)
{
    // A failed read yields an empty ClassSummary instead of ending the test, so it shows up as a
    // wrong pupil count or a missing pupil.
    FileResult<ClassSummary> summary = ReadFolderOnDisk(folder, {.keep = Keep::Days});
    return summary ? std::move(*summary) : ClassSummary{};
}

const PupilSummary& PupilOf(const ClassSummary& summary, const QString& name)
{
    // An unknown name gets this empty summary; being static, the returned reference stays valid,
    // and the "no such pupil" row expects PupilSheetInputOf to give no input for it.
    static const PupilSummary none;
    const auto found = std::find_if(summary.pupils.cbegin(), summary.pupils.cend(),
                                    [&](const PupilSummary& pupil) { return pupil.name == name; });
    return found == summary.pupils.cend() ? none : *found;
}

// たろう played level 1 on 3/14 and level 3 on 3/16; はなこ level 1 on 3/15.
void WriteTwoPupils(const QString& folder)
{
    // Traced: 12÷4 (l) and 81÷9 (m) become retries, 56÷8 is right at the first try and 20÷5 stays
    // open.
    WriteSets(folder, Taro, QStringLiteral("0314_1000"),
              {{1, {"56 8 f", "12 4 l", "81 9 m", "20 5 o"}}});
    // This adds the retries 245÷5 and 112÷4 and makes level 3 the last one played, so over every
    // day Taro's weak divisors are 4, 5 and 9, while 8 and 3 were only ever right at the first
    // try.
    WriteSets(folder, Taro, QStringLiteral("0316_1000"), {{3, {"186 3 f", "245 5 m", "112 4 l"}}});
    WriteSets(folder, Hanako, QStringLiteral("0315_1000"), {{1, {"12 4 f", "63 7 m", "56 8 l"}}});
}

QStringList Texts(const QList<ProblemToRetry>& retries)
{
    QStringList texts;
    // Each retry becomes its problem line and its count, e.g. 12 ÷ 4 retried once gives "12 ÷ 4 =
    // x1".
    for (const ProblemToRetry& retry : retries)
        texts << QStringLiteral("%1 x%2").arg(ProblemLine(retry.dividend, retry.divisor)).arg(retry.times);
    // Sorting makes the comparison ignore the order of the retries; it compares strings, so "112 ÷
    // 4 = x1" precedes "12 ÷ 4 = x1", as the expected rows are written.
    texts.sort();
    return texts;
}

// Each call seeds a new generator, so every sheet made with a given seed starts from the same
// sequence and a failing seed can be rerun alone.
PracticeSheet Seeded(quint32 seed, const std::function<PracticeSheet(RandomSource&)>& make)
{
    MersenneRandom random;
    random.Seed(seed);
    return make(random);
}

void VerifyKeepsLevel(const PracticeSheet& sheet, int level)
{
    for (const SheetProblem& entry : sheet.problems) {
        // Breaks returns an empty string for a problem that keeps the level's rule and a
        // description otherwise, which becomes the failure message.
        const QString broken = Breaks(LevelOf(level).rule, entry.problem);
        // A failing QVERIFY2 returns from this helper only; the calling test has the failure
        // recorded and carries on.
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }
}

qsizetype OfDivisor(const PracticeSheet& sheet, int divisor)
{
    // Only problems placed because their divisor is weak are counted; a problem with that divisor
    // but any other origin is left out.
    return std::count_if(sheet.problems.cbegin(), sheet.problems.cend(), [&](const SheetProblem& entry) {
        return entry.origin == SheetProblemOrigin::WeakDivisor && entry.problem.Divisor == divisor;
    });
}

// Each check of randomly drawn sheets is repeated for seeds 1 to 30.
constexpr int Seeds = 30;

} // namespace

// QTest runs the private slots one by one, and each slot with a _data twin runs once for every row
// that twin adds.
class TestRecordSheets : public QObject {
    Q_OBJECT
private slots:
    void pupilInputFromCells_data();
    void pupilInputFromCells();
    void levelOpenedAndLeftIsNotTheLevelPlayedLast();
    void oneRankingForTheClassAndThePupil();
    void onlyWeakDivisorIsOnEverySheet();
    void periodWithoutWeakDivisorsIsALevelPractice();
    void levelsText_data();
    void levelsText();
    void headingNamesTheLevels_data();
    void headingNamesTheLevels();
    void retriesKeepTheirLevels();
    void classSheetNamesItsPeriod_data();
    void classSheetNamesItsPeriod();
};

void TestRecordSheets::pupilInputFromCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("retries");
    QTest::addColumn<QList<int>>("weakDivisors");
    QTest::addColumn<int>("lastLevel");
    // The record files name month and day alone, so the rows build their dates in the current
    // year.
    const int year = QDate::currentDate().year();
    // Open questions are no retries and count for no divisor; a divisor
    // right at the first try is not weak; 12 ÷ 4 missed twice ranks first.
    QTest::newRow("every day") << Taro << QDate() << QDate() << true
                               << QStringList{"112 ÷ 4 = x1", "12 ÷ 4 = x1", "245 ÷ 5 = x1", "81 ÷ 9 = x1"}
                               << QList<int>{4, 5, 9} << 3;
    // Only the 3/14 file counts here: retries 12÷4 and 81÷9, weak divisors 4 and 9, last level 1.
    QTest::newRow("up to the 14th") << Taro << QDate() << QDate(year, 3, 14) << true
                                    << QStringList{"12 ÷ 4 = x1", "81 ÷ 9 = x1"} << QList<int>{4, 9} << 1;
    // Only the 3/16 file counts: retries 112÷4 and 245÷5, weak divisors 4 and 5, last level 3.
    QTest::newRow("the 16th alone") << Taro << QDate(year, 3, 16) << QDate(year, 3, 16) << true
                                    << QStringList{"112 ÷ 4 = x1", "245 ÷ 5 = x1"} << QList<int>{4, 5} << 3;
    // Taro has no set from 3/17 on, so no input is given, whatever Hanako's records hold.
    QTest::newRow("no set in the range") << Taro << QDate(year, 3, 17) << QDate() << false << QStringList{}
                                         << QList<int>{} << 0;
    QTest::newRow("no such pupil") << QStringLiteral("じろう") << QDate() << QDate() << false << QStringList{}
                                   << QList<int>{} << 0;
}

void TestRecordSheets::pupilInputFromCells()
{
    QFETCH(QString, name);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, found);
    QFETCH(QStringList, retries);
    QFETCH(QList<int>, weakDivisors);
    QFETCH(int, lastLevel);
    QTemporaryDir dir;
    WriteTwoPupils(dir.path());
    const ClassSummary summary = Summary(dir.path());
    // Checks the reading itself first: a failed read gives zero pupils here.
    QCOMPARE(summary.pupils.size(), 2);
    // A null QDate on either side leaves that end of the period open.
    const std::optional<PupilSheetInput> input = PupilSheetInputOf(PupilOf(summary, name), {from, to});
    QCOMPARE(input.has_value(), found);
    // Rows without input leave the other columns empty, and they are not checked.
    if (!found)
        return;
    QCOMPARE(Texts(input->retries), retries);
    QCOMPARE(input->weakDivisors, weakDivisors);
    QCOMPARE(input->lastLevel, lastLevel);
}

void TestRecordSheets::levelOpenedAndLeftIsNotTheLevelPlayedLast()
{
    // Level 2 with answers, then level 8 opened and left at once, later in
    // the same file and in a file of its own.
    QTemporaryDir dir;
    // Level 8 has no questions here, so it is started but never answered; the 11:00 file repeats
    // that as the latest record.
    WriteSets(dir.path(), Taro, QStringLiteral("0401_1000"), {{2, {"36 3 l", "48 4 f"}}, {8, {}}});
    WriteSets(dir.path(), Taro, QStringLiteral("0401_1100"), {{8, {}}});
    const ClassSummary summary = Summary(dir.path());
    const std::optional<PupilSheetInput> input = PupilSheetInputOf(PupilOf(summary, Taro), {});
    QVERIFY(input);
    // Sets without answers do not move the last level, which stays at 2.
    QCOMPARE(input->lastLevel, 2);
    for (quint32 seed = 1; seed <= Seeds; ++seed) {
        const std::optional<PracticeSheet> sheet = Seeded(seed, [&](RandomSource& random) {
            // The dereference relies on a sheet being made whenever the input above was found.
            return *PupilWorksheet(summary, Taro, {}, std::nullopt, DefaultSheetProblems, random);
        });
        QVERIFY2(sheet->heading.about.startsWith(QStringLiteral("レベル2")), qPrintable(sheet->heading.about));
        VerifyKeepsLevel(*sheet, 2);
    }
}

void TestRecordSheets::oneRankingForTheClassAndThePupil()
{
    // At level 4: ÷84 missed at all 8 of its questions, ÷13 right at the
    // first try 12 times of 30, ÷25 20 times of 30. The divisor of few
    // questions comes after those of ten or more, for the class's list
    // and both sheets alike.
    QStringList questions;
    // Eight ÷84 questions, dividends 924 to 1512, all missed: the worst share, but fewer than ten
    // questions.
    for (int i = 0; i < 8; ++i)
        questions << QStringLiteral("%1 84 m").arg(84 * (11 + i));
    // Thirty ÷13 questions, the first 12 right at the first try and the rest right later: 12 of
    // 30, or 40%.
    for (int i = 0; i < 30; ++i)
        questions << QStringLiteral("%1 13 %2").arg(13 * (11 + i)).arg(i < 12 ? QStringLiteral("f") : QStringLiteral("l"));
    // Thirty ÷25 questions, 20 right at the first try and 10 missed: 20 of 30, about 67%.
    for (int i = 0; i < 30; ++i)
        questions << QStringLiteral("%1 25 %2").arg(25 * (11 + i)).arg(i < 20 ? QStringLiteral("f") : QStringLiteral("m"));
    QTemporaryDir dir;
    WriteSets(dir.path(), Taro, QStringLiteral("0401_1000"), {{4, questions}});
    const ClassSummary summary = Summary(dir.path());
    // Among divisors with ten or more questions the lower first-try share ranks first, so 13 (40%)
    // precedes 25 (67%); 84 follows both despite 0 of 8.
    const QList<int> ranked{13, 25, 84};
    // The class list, the list from MostMissedDivisors and the pupil's input must all give this
    // one order.
    QCOMPARE(ClassWeakDivisors(summary, 4, {}), ranked);
    QCOMPARE(WeakDivisors(MostMissedDivisors(summary, 4, {})), ranked);
    QCOMPARE(PupilSheetInputOf(PupilOf(summary, Taro), {})->weakDivisors, ranked);
}

void TestRecordSheets::onlyWeakDivisorIsOnEverySheet()
{
    // Level 6 draws ÷89 with 20 dividends only, 980 to 999.
    QTemporaryDir dir;
    // The answers with divisors 40, 30, 50 and Hanako's 20 are all right at the first try, which
    // leaves ÷89 as the class's only weak divisor.
    WriteSets(dir.path(), Taro, QStringLiteral("0401_1000"),
              {{6, {"980 89 m", "990 89 l", "500 40 f", "600 30 f", "700 50 f"}}});
    WriteSets(dir.path(), Hanako, QStringLiteral("0401_1000"), {{6, {"985 89 l", "300 20 f"}}});
    const ClassSummary summary = Summary(dir.path());
    for (quint32 seed = 1; seed <= Seeds; ++seed) {
        const PracticeSheet classSheet = Seeded(seed, [&](RandomSource& random) {
            return ClassWorksheet(summary, 6, {}, DefaultSheetProblems, random);
        });
        QVERIFY2(classSheet.heading.about.contains(QStringLiteral("÷89")), qPrintable(classSheet.heading.about));
        // Every problem of the class sheet is a ÷89 weak-divisor problem, and the notice stays
        // empty because a weak divisor exists.
        QCOMPARE(OfDivisor(classSheet, 89), DefaultSheetProblems);
        QVERIFY(classSheet.notice.isEmpty());
        VerifyKeepsLevel(classSheet, 6);

        const std::optional<PracticeSheet> pupilSheet = Seeded(seed, [&](RandomSource& random) {
            return *PupilWorksheet(summary, Hanako, {}, std::nullopt, DefaultSheetProblems, random);
        });
        QVERIFY2(pupilSheet->heading.about.contains(QStringLiteral("÷89")), qPrintable(pupilSheet->heading.about));
        // Counts only Hanako's ÷89 problems of weak-divisor origin.
        QCOMPARE(OfDivisor(*pupilSheet, 89), ProblemsPerWeakDivisor);
        VerifyKeepsLevel(*pupilSheet, 6);
    }
}

void TestRecordSheets::periodWithoutWeakDivisorsIsALevelPractice()
{
    // Right at the first try in April; ÷7 missed at level 1 in May, which
    // level 6 never draws.
    QTemporaryDir dir;
    // In April every answer at level 6 is right at the first try.
    WriteSets(dir.path(), Taro, QStringLiteral("0401_1000"), {{6, {"500 40 f", "600 30 f"}}});
    // The May file ends at level 6, which stays Taro's last level; its ÷7 miss becomes a retry
    // from level 1.
    WriteSets(dir.path(), Taro, QStringLiteral("0501_1000"), {{1, {"63 7 m"}}, {6, {"700 50 f"}}});
    const ClassSummary summary = Summary(dir.path());
    const PracticeSheet classSheet =
        Seeded(1, [&](RandomSource& random) { return ClassWorksheet(summary, 6, {}, DefaultSheetProblems, random); });
    // With no weak divisor at level 6 the class sheet is a plain level practice, and the notice
    // says so.
    QCOMPARE(classSheet.heading.about, QStringLiteral("レベル6 のれんしゅう"));
    QCOMPARE(classSheet.notice, ClassHasNoWeakDivisors.arg(6));
    VerifyKeepsLevel(classSheet, 6);

    const PracticeSheet pupilSheet = Seeded(1, [&](RandomSource& random) {
        return *PupilWorksheet(summary, Taro, {}, std::nullopt, DefaultSheetProblems, random);
    });
    // The missed problem is of level 1: the heading names both levels.
    QCOMPARE(pupilSheet.heading.about, QStringLiteral("レベル1・6　まちがえた問題 1問"));
    QCOMPARE(pupilSheet.notice, PupilHasNoWeakDivisors.arg(Taro).arg(6));

    // A class sheet of a level with a weak divisor tells nothing more.
    const PracticeSheet levelOne =
        Seeded(1, [&](RandomSource& random) { return ClassWorksheet(summary, 1, {}, DefaultSheetProblems, random); });
    QVERIFY(levelOne.notice.isEmpty());
    // ÷7 is weak at level 1, so that sheet names it and leaves the notice empty.
    QVERIFY(levelOne.heading.about.contains(QStringLiteral("÷7")));
}

void TestRecordSheets::levelsText_data()
{
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << QList<int>{4} << QStringLiteral("レベル4");
    QTest::newRow("two in a row") << QList<int>{1, 2} << QStringLiteral("レベル1・2");
    // Runs of three or more levels are joined with 〜 and two neighbours with ・, e.g. {1, 2, 3, 5}
    // gives レベル1〜3・5.
    QTest::newRow("a run") << QList<int>{1, 2, 3, 4, 5, 6} << QStringLiteral("レベル1〜6");
    QTest::newRow("apart") << QList<int>{2, 5} << QStringLiteral("レベル2・5");
    QTest::newRow("a run and one apart") << QList<int>{1, 2, 3, 5} << QStringLiteral("レベル1〜3・5");
    QTest::newRow("one apart and a run") << QList<int>{2, 4, 5, 6, 7, 8} << QStringLiteral("レベル2・4〜8");
}

void TestRecordSheets::levelsText()
{
    QFETCH(QList<int>, levels);
    QFETCH(QString, text);
    QCOMPARE(LevelsText(levels), text);
}

void TestRecordSheets::headingNamesTheLevels_data()
{
    QTest::addColumn<QList<ProblemToRetry>>("retries");
    QTest::addColumn<QList<int>>("weakDivisors");
    QTest::addColumn<int>("lastLevel");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("about");
    const QList<ProblemToRetry> none;
    QTest::newRow("one level") << none << QList<int>{7} << 2 << DefaultSheetProblems
                               << QStringLiteral("レベル2　にがてなわる数 ÷7");
    QTest::newRow("one level, nothing weak") << none << QList<int>{} << 2 << DefaultSheetProblems
                                             << QStringLiteral("レベル2 のれんしゅう");
    // Missed at levels 1 to 5, played last at 6.
    const QList<ProblemToRetry> fiveLevels{{63, 7, 2, {1}}, {36, 3, 1, {2}}, {738, 6, 1, {3}},
                                           {952, 34, 1, {4}}, {86, 3, 1, {5}}};
    // The retries' levels 1 to 5 and the last level 6 form one run, written 1〜6.
    QTest::newRow("several levels in a row") << fiveLevels << QList<int>{26} << 6 << DefaultSheetProblems
                                             << QStringLiteral("レベル1〜6　まちがえた問題 5問　にがてなわる数 ÷26");
    const QList<ProblemToRetry> levelTwo{{36, 3, 1, {2}}};
    // The retry's level 2 and the last level 5 are not neighbours, so they are joined with ・.
    QTest::newRow("levels apart") << levelTwo << QList<int>{7} << 5 << DefaultSheetProblems
                                  << QStringLiteral("レベル2・5　まちがえた問題 1問　にがてなわる数 ÷7");
    // One problem missed at two levels counts once, for both.
    const QList<ProblemToRetry> twice{{63, 7, 1, {1}}, {63, 7, 1, {8}}, {36, 3, 1, {2}}};
    // With room for one problem the heading names only that problem's levels; the last level 5 and
    // ÷7 are left out.
    QTest::newRow("missed problems only") << twice << QList<int>{7} << 5 << 1
                                          << QStringLiteral("まちがえた問題から（レベル1・8）");
}

void TestRecordSheets::headingNamesTheLevels()
{
    QFETCH(QList<ProblemToRetry>, retries);
    QFETCH(QList<int>, weakDivisors);
    QFETCH(int, lastLevel);
    QFETCH(int, count);
    QFETCH(QString, about);
    // Builds the input directly, without records, and uses the overload that returns the sheet
    // itself.
    const PupilSheetInput input{.retries = retries, .weakDivisors = weakDivisors, .lastLevel = lastLevel};
    const PracticeSheet sheet =
        Seeded(1, [&](RandomSource& random) { return PupilWorksheet(Taro, input, count, random); });
    QCOMPARE(sheet.heading.about, about);
}

// From the records: a problem missed at two levels carries both, and the
// sheet's heading names every level its problems come from.
void TestRecordSheets::retriesKeepTheirLevels()
{
    QTemporaryDir dir;
    // 63÷7 is missed at level 1; 12÷4 is right at the first try and is no retry.
    WriteSets(dir.path(), Taro, QStringLiteral("0401_1000"), {{1, {"63 7 m", "12 4 f"}}});
    // On 4/2, 63÷7 comes again at level 8 and is right later, 952÷34 is missed, and level 6 comes
    // last.
    WriteSets(dir.path(), Taro, QStringLiteral("0402_1000"), {{8, {"63 7 l", "952 34 m"}}, {6, {"500 40 f"}}});
    const ClassSummary summary = Summary(dir.path());
    const std::optional<PupilSheetInput> input = PupilSheetInputOf(PupilOf(summary, Taro), {});
    QVERIFY(input);
    QCOMPARE(input->lastLevel, 6);
    const PracticeSheet sheet = Seeded(1, [&](RandomSource& random) {
        return *PupilWorksheet(summary, Taro, {}, std::nullopt, DefaultSheetProblems, random);
    });
    // With seed 1 the sheet opens with 63 ÷ 7, which carries both levels it was missed at.
    QCOMPARE(sheet.problems.first().problem.Line, ProblemLine(63, 7));
    QCOMPARE(sheet.problems.first().levels, (QList<int>{1, 8}));
    // LevelsOf gives the sorted union of the problems' levels: 1 and 8 from the retries, and 6,
    // the last level, from the sheet's other problems.
    QCOMPARE(LevelsOf(sheet.problems), (QList<int>{1, 6, 8}));
    // 2問 because 63 ÷ 7 counts once, though it was missed at two levels.
    QVERIFY2(sheet.heading.about.startsWith(QStringLiteral("レベル1・6・8　まちがえた問題 2問")),
             qPrintable(sheet.heading.about));
}

void TestRecordSheets::classSheetNamesItsPeriod_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("period");
    QTest::newRow("a term") << QDate(2026, 4, 1) << QDate(2026, 7, 20) << QStringLiteral("2026年4月1日〜2026年7月20日");
    // A one-day period still names both ends.
    QTest::newRow("one day") << QDate(2026, 12, 1) << QDate(2026, 12, 1) << QStringLiteral("2026年12月1日〜2026年12月1日");
    // An open end drops its date but keeps the 〜.
    QTest::newRow("from a day") << QDate(2026, 4, 1) << QDate() << QStringLiteral("2026年4月1日〜");
    QTest::newRow("up to a day") << QDate() << QDate(2026, 7, 20) << QStringLiteral("〜2026年7月20日");
    // With both ends open the text names every day that has records.
    QTest::newRow("every day") << QDate() << QDate() << QStringLiteral("記録のあるすべての日");
}

void TestRecordSheets::classSheetNamesItsPeriod()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, period);
    QTemporaryDir dir;
    WriteTwoPupils(dir.path());
    const ClassSummary summary = Summary(dir.path());
    const PracticeSheet sheet = Seeded(
        1, [&](RandomSource& random) { return ClassWorksheet(summary, 1, {from, to}, DefaultSheetProblems, random); });
    QCOMPARE(sheet.heading.period, period);
    // A pupil's sheet and a level's are headed by what they hold alone.
    QVERIFY(Seeded(1, [](RandomSource& random) { return LevelWorksheet(1, 1, random); }).heading.period.isEmpty());
}

// Runs under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestRecordSheets)
#include "tst_recordsheets.moc"
