// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/system_platform.h"
#include "state/levels.h"
#include "problems/worksheet.h"
#include "support/level_rules.h"

#include <QSet>
#include <QTest>
#include <algorithm>
#include <optional>
#include <vector>
#include <functional>
#include <utility>

using namespace portena;
using namespace portena::testing;

// Registers the list type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<ProblemToRetry>)

namespace {

using ProblemKey = std::pair<int, int>;

// How many different problems the level's rule admits.
qsizetype AdmittedProblems(const LevelRule& rule)
{
    // Brute-force reference count: every quotient, divisor and remainder allowed by the rule's
    // ranges is built into a problem, and those with no broken rule are kept. The set merges any
    // that share a dividend and divisor.
    QSet<ProblemKey> keys;
    for (int q = rule.quotient.first; q <= Last(rule.quotient); ++q) {
        for (int d = rule.divisor.first; d <= Last(rule.divisor); ++d) {
            for (int r = 0; r < d; ++r) {
                Problem problem;
                problem.Quotient = q;
                problem.Divisor = d;
                problem.Remainder = r;
                problem.Dividend = q * d + r;
                problem.Line = ProblemLine(problem.Dividend, d);
                if (Breaks(rule, problem).isEmpty())
                    keys.insert({problem.Dividend, d});
            }
        }
    }
    return keys.size();
}

// Counts different problems by their dividend and divisor pair, so any repeat on a sheet lowers
// the count.
qsizetype Distinct(const QList<SheetProblem>& sheet)
{
    QSet<ProblemKey> keys;
    for (const SheetProblem& entry : sheet)
        keys.insert({entry.problem.Dividend, entry.problem.Divisor});
    return keys.size();
}

QStringList Lines(const QList<SheetProblem>& sheet)
{
    QStringList lines;
    for (const SheetProblem& entry : sheet)
        lines << entry.problem.Line;
    return lines;
}

// A fresh MersenneRandom with the given seed, so equal seeds give the maker equal draw sequences.
QList<SheetProblem> Seeded(quint32 seed, const std::function<QList<SheetProblem>(RandomSource&)>& make)
{
    MersenneRandom random;
    random.Seed(seed);
    return make(random);
}

} // namespace

class TestWorksheet : public QObject {
    Q_OBJECT
private slots:
    void levelSheetKeepsItsLevelsRules_data();
    void levelSheetKeepsItsLevelsRules();
    void sameSeedSameSheet_data();
    void sameSeedSameSheet();
    void pupilSheetFromHandMadeInput();
    void retriesComeMostFrequentFirst_data();
    void retriesComeMostFrequentFirst();
    void classSheetTakesTheWeakestDivisorsInTurn_data();
    void classSheetTakesTheWeakestDivisorsInTurn();
    void dividendsOfADivisorAreThoseTheRulesAdmit();
    void rareDivisorIsHeldWhateverTheSeed_data();
    void rareDivisorIsHeldWhateverTheSeed();
};

void TestWorksheet::levelSheetKeepsItsLevelsRules_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("count");
    // Each level at the default sheet size and at the largest.
    for (int level = FirstLevel; level <= LastLevel; ++level) {
        for (const int count : {DefaultSheetProblems, MostSheetProblems})
            QTest::addRow("level %d, %d problems", level, count) << level << count;
    }
}

// Every problem of a level sheet must keep the level's rule and be marked as coming from the
// level.
void TestWorksheet::levelSheetKeepsItsLevelsRules()
{
    QFETCH(int, level);
    QFETCH(int, count);
    const LevelRule& rule = LevelOf(level).rule;
    const QList<SheetProblem> sheet =
        Seeded(quint32(level), [&](RandomSource& random) { return LevelSheet(level, count, random); });
    QCOMPARE(sheet.size(), count);
    for (const SheetProblem& entry : sheet) {
        const QString broken = Breaks(rule, entry.problem);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        QCOMPARE(entry.origin, SheetProblemOrigin::Level);
    }
    // A problem comes twice only when the level has too few: level 1 has 64.
    QCOMPARE(Distinct(sheet), std::min<qsizetype>(count, AdmittedProblems(rule)));
}

// One maker for each kind of sheet: level, pupil and class.
void TestWorksheet::sameSeedSameSheet_data()
{
    using Maker = std::function<QList<SheetProblem>(RandomSource&)>;
    QTest::addColumn<Maker>("make");
    QTest::newRow("level") << Maker([](RandomSource& random) { return LevelSheet(3, DefaultSheetProblems, random); });
    QTest::newRow("pupil") << Maker([](RandomSource& random) {
        return PupilSheet({.retries = {{86, 3, 1, {1}}}, .weakDivisors = {7, 4}, .lastLevel = 5}, DefaultSheetProblems,
                          random);
    });
    QTest::newRow("class") << Maker([](RandomSource& random) { return ClassSheet({14, 23}, 6, DefaultSheetProblems, random); });
}

void TestWorksheet::sameSeedSameSheet()
{
    using Maker = std::function<QList<SheetProblem>(RandomSource&)>;
    QFETCH(Maker, make);
    const QStringList first = Lines(Seeded(2024, make));
    QCOMPARE(Lines(Seeded(2024, make)), first);
    // A different seed must change at least one line.
    QVERIFY(Lines(Seeded(2025, make)) != first);
}

// Retries come first, ordered by their third field summed per problem: 86 ÷ 3 has 1 + 2 = 3 and 47
// ÷ 5 has 2. The 12 ÷ 0 and 63 ÷ 7 entries do not appear on the sheet.
void TestWorksheet::pupilSheetFromHandMadeInput()
{
    const int level = 3;
    const PupilSheetInput input{
        .retries = {{738, 6, 1, {3}}, {86, 3, 1, {5}}, {47, 5, 2, {2}}, {86, 3, 2, {2}}, {12, 0, 5, {1}}, {63, 7, 0, {1}}},
        // 13 is no divisor of level 3: 7, 4 and 9 are practised, 5 is not.
        .weakDivisors = {13, 7, 4, 9, 5},
        .lastLevel = level,
    };
    const int count = 12;
    const QList<SheetProblem> sheet =
        Seeded(7, [&](RandomSource& random) { return PupilSheet(input, count, random); });
    QCOMPARE(sheet.size(), count);

    struct Expected {
        QString line;
        int quotient;
        int remainder;
    };
    const QList<Expected> retries{{QStringLiteral("86 ÷ 3 ="), 28, 2},
                                  {QStringLiteral("47 ÷ 5 ="), 9, 2},
                                  {QStringLiteral("738 ÷ 6 ="), 123, 0}};
    for (qsizetype i = 0; i < retries.size(); ++i) {
        QCOMPARE(sheet.at(i).origin, SheetProblemOrigin::Retry);
        QCOMPARE(sheet.at(i).problem.Line, retries.at(i).line);
        QCOMPARE(sheet.at(i).problem.Quotient, retries.at(i).quotient);
        QCOMPARE(sheet.at(i).problem.Remainder, retries.at(i).remainder);
    }
    // Each practised weak divisor takes two problems, in the given order; the remaining places are
    // filled from the level.
    const QList<int> weakDivisors{7, 7, 4, 4, 9, 9};
    const qsizetype weakFirst = retries.size();
    for (qsizetype i = 0; i < weakDivisors.size(); ++i) {
        QCOMPARE(sheet.at(weakFirst + i).origin, SheetProblemOrigin::WeakDivisor);
        QCOMPARE(sheet.at(weakFirst + i).problem.Divisor, weakDivisors.at(i));
    }
    for (qsizetype i = weakFirst + weakDivisors.size(); i < count; ++i)
        QCOMPARE(sheet.at(i).origin, SheetProblemOrigin::Level);
    // The weak-divisor and level problems all keep level 3's rule and carry only level 3.
    for (qsizetype i = weakFirst; i < count; ++i) {
        const QString broken = Breaks(LevelOf(level).rule, sheet.at(i).problem);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        QCOMPARE(sheet.at(i).levels, QList<int>{level});
    }
    QCOMPARE(Distinct(sheet), count);
    // A problem missed at two levels comes from both; the sheet from every
    // level of its problems.
    QCOMPARE(sheet.at(0).levels, (QList<int>{2, 5}));
    // The sheet's levels are those of all its problems, each once and in ascending order.
    QCOMPARE(LevelsOf(sheet), (QList<int>{2, 3, 5}));
}

void TestWorksheet::retriesComeMostFrequentFirst_data()
{
    QTest::addColumn<QList<ProblemToRetry>>("retries");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("lines");
    // The third field orders the retries: 86 ÷ 3 with 3 comes before 738 ÷ 6 with 1.
    QTest::newRow("most frequent first") << QList<ProblemToRetry>{{738, 6, 1, {3}}, {86, 3, 3, {1}}} << 20
                                         << QStringList{QStringLiteral("86 ÷ 3 ="), QStringLiteral("738 ÷ 6 =")};
    // Whatever order the retries come in, the same sheet.
    QTest::newRow("ties by problem") << QList<ProblemToRetry>{{81, 9, 1, {1}}, {12, 4, 1, {1}}} << 20
                                     << QStringList{QStringLiteral("12 ÷ 4 ="), QStringLiteral("81 ÷ 9 =")};
    QTest::newRow("one problem twice adds up")
        << QList<ProblemToRetry>{{738, 6, 2, {3}}, {86, 3, 1, {1}}, {86, 3, 2, {1}}} << 20
        << QStringList{QStringLiteral("86 ÷ 3 ="), QStringLiteral("738 ÷ 6 =")};
    // Only as many retries as the sheet has places, the most frequent first.
    QTest::newRow("more than the sheet holds")
        << QList<ProblemToRetry>{{738, 6, 1, {3}}, {86, 3, 3, {1}}, {47, 5, 2, {1}}} << 2
        << QStringList{QStringLiteral("86 ÷ 3 ="), QStringLiteral("47 ÷ 5 =")};
    QTest::newRow("no division by 0") << QList<ProblemToRetry>{{5, 0, 4, {1}}, {12, 4, 1, {1}}} << 20
                                      << QStringList{QStringLiteral("12 ÷ 4 =")};
}

// Whatever places the retries do not fill are taken by the level's own problems.
void TestWorksheet::retriesComeMostFrequentFirst()
{
    QFETCH(QList<ProblemToRetry>, retries);
    QFETCH(int, count);
    QFETCH(QStringList, lines);
    const QList<SheetProblem> sheet = Seeded(1, [&](RandomSource& random) {
        return PupilSheet({.retries = retries, .weakDivisors = {}, .lastLevel = 2}, count, random);
    });
    QCOMPARE(sheet.size(), count);
    QCOMPARE(Lines(sheet).first(lines.size()), lines);
    for (qsizetype i = 0; i < sheet.size(); ++i)
        QCOMPARE(sheet.at(i).origin, i < lines.size() ? SheetProblemOrigin::Retry : SheetProblemOrigin::Level);
}

void TestWorksheet::classSheetTakesTheWeakestDivisorsInTurn_data()
{
    QTest::addColumn<QList<int>>("weakDivisors");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("divisors");   // of the sheet's problems, in order; none: the level's own
    // The weak divisors take problems in turn, in the given order.
    QTest::newRow("in turn") << QList<int>{7, 3} << 3 << 6 << QList<int>{7, 3, 7, 3, 7, 3};
    QTest::newRow("the weakest four only") << QList<int>{2, 3, 4, 5, 6} << 3 << 10
                                           << QList<int>{2, 3, 4, 5, 2, 3, 4, 5, 2, 3};
    // 95 is not a divisor of level 4, so only 12 is used, for all five problems.
    QTest::newRow("a divisor the level cannot give") << QList<int>{95, 12} << 4 << 5 << QList<int>{12, 12, 12, 12, 12};
    // At level 1, divisors 9 and 8 each admit only eight problems, so the turns end after 16 and
    // the level fills the last four.
    QTest::newRow("a divisor out of problems") << QList<int>{9, 8} << 1 << 20
                                               << QList<int>{9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8};
    QTest::newRow("no weak divisors") << QList<int>{} << 5 << 20 << QList<int>{};
}

// Every class-sheet problem must keep the level's rule, and the sheet must hold no repeats.
void TestWorksheet::classSheetTakesTheWeakestDivisorsInTurn()
{
    QFETCH(QList<int>, weakDivisors);
    QFETCH(int, level);
    QFETCH(int, count);
    QFETCH(QList<int>, divisors);
    const QList<SheetProblem> sheet =
        Seeded(3, [&](RandomSource& random) { return ClassSheet(weakDivisors, level, count, random); });
    QCOMPARE(sheet.size(), count);
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        const SheetProblem& entry = sheet.at(i);
        const QString broken = Breaks(LevelOf(level).rule, entry.problem);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        if (i < divisors.size()) {
            QCOMPARE(entry.origin, SheetProblemOrigin::WeakDivisor);
            QCOMPARE(entry.problem.Divisor, divisors.at(i));
        } else {
            QCOMPARE(entry.origin, SheetProblemOrigin::Level);
        }
    }
    QCOMPARE(Distinct(sheet), count);
}

void TestWorksheet::dividendsOfADivisorAreThoseTheRulesAdmit()
{
    // Every level and every divisor up to beyond the largest: the dividends
    // made from the rules are exactly those the rules' check admits.
    for (int level = FirstLevel; level <= LastLevel; ++level) {
        const LevelRule& rule = LevelOf(level).rule;
        for (int d = 1; d <= LargestDivisor + 1; ++d) {
            std::vector<int> admitted;
            // Beyond the level's divisors no dividend is admitted; within
            // them, none beyond its largest quotient and remainder.
            const bool drawn = d >= rule.divisor.first && d <= Last(rule.divisor);
            // Above this bound no dividend can be admitted: with a largest quotient of 9 and a
            // divisor of 3, every dividend from 30 up has a quotient that is too large. An
            // Unbounded rule leaves DividendsBelow as the cap.
            const int below = drawn ? std::min({DividendsBelow, (Last(rule.quotient) + 1) * d,
                                                rule.maxDividend == Unbounded ? DividendsBelow : rule.maxDividend + 1})
                                    : 0;
            for (int n = 0; n < below; ++n) {
                // Dividends for which ProblemOf yields no problem are skipped.
                const std::optional<Problem> problem = ProblemOf(n, d);
                if (problem && Breaks(rule, *problem).isEmpty())
                    admitted.push_back(n);
            }
            // The list is compared element by element, so DividendsOf must give exactly these
            // dividends in ascending order; LevelDraws must be true exactly when the list is not
            // empty.
            QVERIFY2(DividendsOf(level, d) == admitted, qPrintable(QStringLiteral("level %1 ÷%2").arg(level).arg(d)));
            QCOMPARE(LevelDraws(level, d), !admitted.empty());
        }
    }
}

void TestWorksheet::rareDivisorIsHeldWhateverTheSeed_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("divisor");
    // Divisors the level draws with few dividends: drawing the level's
    // problems until one comes would rarely find them.
    QTest::newRow("level 6 ÷89") << 6 << 89;
    QTest::newRow("level 6 ÷71") << 6 << 71;
    QTest::newRow("level 4 ÷85") << 4 << 85;
    QTest::newRow("level 8 ÷98") << 8 << 98;
}

// For 50 seeds, a lone weak divisor must always receive its share: on the class sheet up to a full
// sheet, on the pupil sheet up to ProblemsPerWeakDivisor, each capped by how many dividends the
// divisor has.
void TestWorksheet::rareDivisorIsHeldWhateverTheSeed()
{
    QFETCH(int, level);
    QFETCH(int, divisor);
    const qsizetype dividends = qsizetype(DividendsOf(level, divisor).size());
    QVERIFY(dividends > 0);
    const qsizetype held = std::min<qsizetype>(dividends, ProblemsPerWeakDivisor);
    for (quint32 seed = 1; seed <= 50; ++seed) {
        const QList<SheetProblem> classSheet =
            Seeded(seed, [&](RandomSource& random) { return ClassSheet({divisor}, level, DefaultSheetProblems, random); });
        const QList<SheetProblem> pupilSheet = Seeded(seed, [&](RandomSource& random) {
            return PupilSheet({.retries = {}, .weakDivisors = {divisor}, .lastLevel = level}, DefaultSheetProblems, random);
        });
        const auto ofDivisor = [&](const QList<SheetProblem>& sheet) {
            return std::count_if(sheet.cbegin(), sheet.cend(), [&](const SheetProblem& entry) {
                return entry.problem.Divisor == divisor && entry.origin == SheetProblemOrigin::WeakDivisor;
            });
        };
        QCOMPARE(ofDivisor(classSheet), std::min<qsizetype>(dividends, DefaultSheetProblems));
        QCOMPARE(ofDivisor(pupilSheet), held);
        for (const QList<SheetProblem>* sheet : {&classSheet, &pupilSheet}) {
            for (const SheetProblem& entry : *sheet) {
                const QString broken = Breaks(LevelOf(level).rule, entry.problem);
                QVERIFY2(broken.isEmpty(), qPrintable(broken));
            }
            // Both sheets must stay full and free of repeats even when the divisor has few
            // dividends.
            QCOMPARE(Distinct(*sheet), DefaultSheetProblems);
        }
    }
}

QTEST_GUILESS_MAIN(TestWorksheet)
#include "tst_worksheet.moc"
