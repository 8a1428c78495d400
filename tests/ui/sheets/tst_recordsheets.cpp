// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/sheets/record_sheets.h"

#include <QTest>
#include <utility>

using namespace portena;

namespace {

// Used both to build たろう's records and as the name the rows look up, so the found rows and the
// records always agree on the spelling.
const QString TaroName = QStringLiteral("たろう");

// Two pupils: たろう played level 1 on the 14th and level 3 on the 16th;
// はなこ level 1 on the 15th.
RecordSets HandMadeRecords()
{
    // Builds one RecordSet from a level, a date and its questions; the questions are moved in.
    const auto set = [](int level, QDate date, QList<Question> questions) {
        RecordSet made;
        made.level = level;
        made.date = date;
        made.questions = std::move(questions);
        return made;
    };
    // Each question lists dividend, divisor and outcome. たろう's level 1 set has one question of
    // each outcome, so both the Open filter and the first-try rule are exercised.
    PupilSets taro{TaroName,
               {set(1, QDate(2005, 3, 14),
                    {{56, 8, Outcome::FirstTry},
                     {12, 4, Outcome::LaterTry},
                     {81, 9, Outcome::Missed},
                     {20, 5, Outcome::Open}}),
                set(3, QDate(2005, 3, 16),
                    {{86, 3, Outcome::FirstTry}, {47, 5, Outcome::Missed}, {12, 4, Outcome::LaterTry}})}};
    PupilSets hanako{QStringLiteral("はなこ"),
                 {set(1, QDate(2005, 3, 15),
                      {{12, 4, Outcome::FirstTry}, {63, 7, Outcome::Missed}, {56, 8, Outcome::LaterTry}})}};
    RecordSets records;
    // はなこ comes first, so a lookup that simply took the first pupil would find the wrong one.
    records.pupils = {hanako, taro};
    return records;
}

// The class's counts by divisor that a summary keeps of the same records.
ClassSummary SummaryOf(const RecordSets& records)
{
    ClassSummary summary;
    summary.keep = Keep::Days;
    for (const PupilSets& pupil : records.pupils) {
        for (const RecordSet& set : pupil.sets) {
            for (const Question& question : set.questions) {
                // Open questions are left out here too. Each other question adds a row for its
                // set's date, level and divisor with a count of 1, and 1 in the last field only
                // when it was right at the first try.
                if (question.outcome != Outcome::Open)
                    summary.divisors.push_back({set.date, set.level, question.divisor, 1,
                                                question.outcome == Outcome::FirstTry ? 1 : 0});
            }
        }
    }
    Settle(summary.divisors);
    return summary;
}

} // namespace

class TestRecordSheets : public QObject {
    Q_OBJECT
private slots:
    void pupilInputFromRecords_data();
    void pupilInputFromRecords();
    void classWeakDivisorsFromSummary();
};

void TestRecordSheets::pupilInputFromRecords_data()
{
    // A null date leaves that end of the range open. Retries are compared as problem lines, and
    // weak divisors and the last level as lists and numbers.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("retries");
    QTest::addColumn<QList<int>>("weakDivisors");
    QTest::addColumn<int>("lastLevel");
    // Open questions are no retries and count for no divisor; a divisor
    // right at the first try is not weak.
    QTest::newRow("every day") << TaroName << QDate() << QDate() << true
                               << QStringList{QStringLiteral("12 ÷ 4 ="), QStringLiteral("81 ÷ 9 ="),
                                              QStringLiteral("47 ÷ 5 ="), QStringLiteral("12 ÷ 4 =")}
                               << QList<int>{4, 5, 9} << 3;
    QTest::newRow("up to the 14th") << TaroName << QDate() << QDate(2005, 3, 14) << true
                                    << QStringList{QStringLiteral("12 ÷ 4 ="), QStringLiteral("81 ÷ 9 =")}
                                    << QList<int>{4, 9} << 1;
    QTest::newRow("from the 15th") << TaroName << QDate(2005, 3, 15) << QDate() << true
                                   << QStringList{QStringLiteral("47 ÷ 5 ="), QStringLiteral("12 ÷ 4 =")}
                                   << QList<int>{4, 5} << 3;
    QTest::newRow("the 16th alone") << TaroName << QDate(2005, 3, 16) << QDate(2005, 3, 16) << true
                                    << QStringList{QStringLiteral("47 ÷ 5 ="), QStringLiteral("12 ÷ 4 =")}
                                    << QList<int>{4, 5} << 3;
    // たろう exists, but the 17th is after his last set, so no input is made at all.
    QTest::newRow("no set in the range") << TaroName << QDate(2005, 3, 17) << QDate() << false << QStringList{}
                                         << QList<int>{} << 0;
    QTest::newRow("no such pupil") << QStringLiteral("じろう") << QDate() << QDate() << false << QStringList{}
                                   << QList<int>{} << 0;
}

void TestRecordSheets::pupilInputFromRecords()
{
    QFETCH(QString, name);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, found);
    QFETCH(QStringList, retries);
    QFETCH(QList<int>, weakDivisors);
    QFETCH(int, lastLevel);
    // Both null dates give every set; an open start with the 14th as end gives only the 14th's
    // set.
    const std::optional<PupilSheetInput> input = PupilSheetInputFromRecords(HandMadeRecords(), name, {from, to});
    // When nothing is found, the other columns are not checked.
    QCOMPARE(input.has_value(), found);
    if (!found)
        return;
    QStringList lines;
    for (const ProblemToRetry& retry : input->retries) {
        // 12 ÷ 4 appears in both of たろう's sets and comes out as two lines of one try each, not one
        // line with 2.
        QCOMPARE(retry.times, 1);
        lines << ProblemLine(retry.dividend, retry.divisor);
    }
    QCOMPARE(lines, retries);
    QCOMPARE(input->weakDivisors, weakDivisors);
    QCOMPARE(input->lastLevel, lastLevel);
}

void TestRecordSheets::classWeakDivisorsFromSummary()
{
    // Level 1: 7 and 9 never right at the first try, one question each; 4
    // and 8 half the time, two questions each. Level 3's 5 is not counted.
    QCOMPARE(ClassWeakDivisorsFromSummary(SummaryOf(HandMadeRecords()), 1, {}), (QList<int>{7, 9, 4, 8}));
    // From the 15th only はなこ's set counts: 7 and 8 were never right at the first try, and 4 was
    // always right, so it is dropped. The ties come out in ascending order.
    QCOMPARE(ClassWeakDivisorsFromSummary(SummaryOf(HandMadeRecords()), 1, {QDate(2005, 3, 15), QDate()}), (QList<int>{7, 8}));
    // No set has level 2, so the list is empty.
    QCOMPARE(ClassWeakDivisorsFromSummary(SummaryOf(HandMadeRecords()), 2, {}), QList<int>{});
}

QTEST_GUILESS_MAIN(TestRecordSheets)
#include "tst_recordsheets.moc"
