// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/cp932.h"

#include <QTest>
#include <random>

using namespace portena;

// Each _data slot fills a table, and QTest runs the slot of the same name without the suffix once
// per row. QTEST_APPLESS_MAIN below means no application object is created, so these checks touch
// only the CP932 functions.
class TestCp932 : public QObject {
    Q_OBJECT
private slots:
    void roundTripsByteExact_data();
    void roundTripsByteExact();
    void reportsUnencodable_data();
    void reportsUnencodable();
    void decodesBadBytesAsReplacement_data();
    void decodesBadBytesAsReplacement();
    void decodesUtf8OrCp932_data();
    void decodesUtf8OrCp932();
    void judgesBytesAsTheDecoderDoes_data();
    void judgesBytesAsTheDecoderDoes();
    void asciiBytesAreAlwaysAscii();
};

// Each row pairs text with its exact CP932 bytes, and the test checks both directions. The
// backslash and tilde rows check that 0x5C and 0x7E stay themselves. The halfwidth middle dot is
// the single byte a5, so the answer line's three dots become a5a5a5 between the ASCII pieces.
void TestCp932::roundTripsByteExact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("circle") << QStringLiteral("○") << QByteArray::fromHex("819b");
    QTest::newRow("cross") << QStringLiteral("×") << QByteArray::fromHex("817e");
    QTest::newRow("division sign") << QStringLiteral("÷") << QByteArray::fromHex("8180");
    QTest::newRow("halfwidth middle dot") << QStringLiteral("･") << QByteArray::fromHex("a5");
    QTest::newRow("backslash stays, no yen") << QStringLiteral("A:\\") << QByteArray("A:\\");
    QTest::newRow("tilde stays, no overline") << QStringLiteral("~") << QByteArray("~");
    QTest::newRow("answer line") << QStringLiteral("'86 ÷ 3 = ','28･･･2',○,61,20'")
                                 << QByteArray("'86 ") + QByteArray::fromHex("8180")
            + QByteArray(" 3 = ','28") + QByteArray::fromHex("a5a5a5") + QByteArray("2',")
            + QByteArray::fromHex("819b") + QByteArray(",61,20'");
    QTest::newRow("hiragana") << QStringLiteral("たろう") << QByteArray::fromHex("82bd82eb82a4");
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << QByteArray::fromHex("8140");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestCp932::roundTripsByteExact()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // The output starts non-empty, so the hex comparison proves EncodeCp932 replaces the earlier
    // contents rather than appending to them.
    QByteArray encoded("left over");
    QVERIFY(EncodeCp932(text, encoded));
    QCOMPARE(encoded.toHex(), bytes.toHex());
    // Decoding the expected bytes must give back the row's text, so one row checks both encode and
    // decode.
    QCOMPARE(DecodeCp932(bytes), text);
}

// Each row holds text that CP932 cannot carry or that a record line must not hold. Each offending
// character becomes one '?': the emoji's two UTF-16 code units give a single '?' in "a?b", while
// CR LF gives two.
void TestCp932::reportsUnencodable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("substituted");
    QTest::newRow("emoji, one character of two code units")
        << QStringLiteral("a😀b") << QByteArray("a?b");
    QTest::newRow("hangul between kana") << QStringLiteral("た한う")
                                         << QByteArray::fromHex("82bd3f82a4");
    QTest::newRow("several in a row") << QStringLiteral("한한") << QByteArray("??");
    QTest::newRow("euro sign") << QStringLiteral("€5") << QByteArray("?5");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    // Written as they stand, these would break one record line into two or
    // cut a name short.
    QTest::newRow("CR LF inside") << QStringLiteral("12\r\n',○,1,1'") << QByteArray("12?" "?',\x81\x9b,1,1'");
    QTest::newRow("CR alone") << QStringLiteral("a\rb") << QByteArray("a?b");
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QByteArray("a?b");
    QTest::newRow("tab and escape") << QStringLiteral("\t\x1b") << QByteArray("??");
    QTest::newRow("delete") << QStringLiteral("a\x7f") << QByteArray("a?");
    QTest::newRow("next line, a C1 control") << QStringLiteral("た\u0085") << QByteArray::fromHex("82bd3f");
}

void TestCp932::reportsUnencodable()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, substituted);
    QByteArray encoded;
    // Plain encoding fails and CanEncodeCp932 agrees. The call with the third argument true still
    // reports failure, and only its output is compared with the substituted bytes.
    QVERIFY(!EncodeCp932(text, encoded));
    QVERIFY(!CanEncodeCp932(text));
    QVERIFY(!EncodeCp932(text, encoded, true));
    QCOMPARE(encoded.toHex(), substituted.toHex());
}

// Each malformed spot decodes to one U+FFFD and decoding goes on. A blank after a lead byte is
// kept rather than taken as its trail byte, and a good pair after a bad byte still decodes.
void TestCp932::decodesBadBytesAsReplacement_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QChar bad(0xFFFD);
    QTest::newRow("lead byte cut off at the end") << QByteArray("ab\x82", 3) << QStringLiteral("ab") + bad;
    QTest::newRow("lead byte before a blank") << QByteArray("\x81 x", 3) << QString(bad) + QStringLiteral(" x");
    QTest::newRow("byte outside the table") << QByteArray("\xff" "A", 2) << QString(bad) + QStringLiteral("A");
    QTest::newRow("good text after bad") << QByteArray("\xff\x82\xbd", 3) << QString(bad) + QStringLiteral("た");
}

void TestCp932::decodesBadBytesAsReplacement()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeCp932(bytes), text);
}

void TestCp932::decodesUtf8OrCp932_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString folder = QStringLiteral("E:\\きろく\\");
    QByteArray cp932;
    // QVERIFY in a data slot fails the test before any row runs if the folder cannot be encoded.
    QVERIFY(EncodeCp932(folder, cp932));
    QTest::newRow("CP932 kana") << cp932 << folder;
    QTest::newRow("UTF-8 kana") << folder.toUtf8() << folder;
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xef\xbb\xbf") + folder.toUtf8() << folder;
    QTest::newRow("byte-order mark and ASCII") << QByteArray("\xef\xbb\xbf" "A:\\") << QStringLiteral("A:\\");
    QTest::newRow("ASCII, backslash and tilde kept") << QByteArray("A:\\~") << QStringLiteral("A:\\~");
    // Bytes b1 b2 cannot start valid UTF-8, so they are read as CP932 half-width kana.
    QTest::newRow("half-width kana, no UTF-8 lead") << QByteArray("\xb1\xb2") << QStringLiteral("ｱｲ");
    // Chopping two bytes removes the final backslash and the last byte of く's three-byte UTF-8
    // form. The input is then not valid UTF-8, and the expected text is whatever the plain CP932
    // decode gives.
    QTest::newRow("UTF-8 cut short is CP932") << folder.toUtf8().chopped(2) << DecodeCp932(folder.toUtf8().chopped(2));
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestCp932::decodesUtf8OrCp932()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeUtf8OrCp932(bytes), text);
}

// There are three exhaustive sets: all 256 single bytes, all 65536 pairs, and each pair after ten
// ASCII letters and before "xyz". After them come 20000 random runs of 0 to 40 bytes.
void TestCp932::judgesBytesAsTheDecoderDoes_data()
{
    QTest::addColumn<QList<QByteArray>>("samples");
    constexpr int ByteValues = 256;
    QList<QByteArray> bytes;
    QList<QByteArray> pairs;
    QList<QByteArray> afterText;
    for (int first = 0; first < ByteValues; ++first) {
        bytes << QByteArray(1, char(first));
        for (int second = 0; second < ByteValues; ++second) {
            const char pair[] = {char(first), char(second)};
            pairs << QByteArray(pair, sizeof pair);
            // Past the ASCII run that is skipped eight bytes at a time.
            afterText << QByteArray("ABCDEFGHIJ") + char(first) + char(second) + "xyz";
        }
    }
    QTest::newRow("every byte") << bytes;
    QTest::newRow("every pair") << pairs;
    QTest::newRow("every pair after text") << afterText;
    // A fixed seed of 1 makes the random runs the same on every test run, so a failure can be
    // repeated.
    std::mt19937 random(1);
    std::uniform_int_distribution<int> byte(0, ByteValues - 1);
    std::uniform_int_distribution<int> length(0, 40);
    QList<QByteArray> runs;
    for (int i = 0; i < 20000; ++i) {
        QByteArray run;
        for (int n = length(random); n > 0; --n)
            run += char(byte(random) % 2 == 0 ? byte(random) : 'a');
        runs << run;
    }
    QTest::newRow("random runs") << runs;
}

void TestCp932::judgesBytesAsTheDecoderDoes()
{
    QFETCH(QList<QByteArray>, samples);
    const QChar replacement(0xFFFD);
    for (const QByteArray& sample : samples)
        QVERIFY2(IsCp932(sample) == !DecodeCp932(sample).contains(replacement), sample.toHex().constData());
}

void TestCp932::asciiBytesAreAlwaysAscii()
{
    // The record lines are read from their bytes by their ASCII marks: an
    // apostrophe, a comma or a digit must never be half of a character, nor
    // a character of two bytes an ASCII one.
    constexpr int ByteValues = 256;
    // Every byte below 0x80 must decode to the code point of the same value.
    constexpr int AsciiEnd = 0x80;
    for (int first = 0; first < ByteValues; ++first) {
        const QByteArray single(1, char(first));
        if (first < AsciiEnd)
            QCOMPARE(DecodeCp932(single), QString(QChar(first)));
        for (int second = 0; second < ByteValues; ++second) {
            const char bytes[] = {char(first), char(second)};
            const QByteArray pair(bytes, sizeof bytes);
            // Only pairs where the first byte is invalid alone but the pair is valid are checked
            // further, that is, a lead byte followed by a trail byte.
            if (IsCp932(single) || !IsCp932(pair))
                continue;
            const QString text = DecodeCp932(pair);
            QCOMPARE(text.size(), 1);
            // The pair must decode to one character at or above 0x80, and its second byte must be
            // at least 0x40. That excludes digits (0x30 to 0x39), the comma (0x2C) and the
            // apostrophe (0x27), so none of these can be a trail byte.
            QVERIFY2(text.at(0).unicode() >= AsciiEnd, pair.toHex().constData());
            QVERIFY2(second >= 0x40, pair.toHex().constData());
        }
    }
}

// The moc include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_APPLESS_MAIN(TestCp932)
#include "tst_cp932.moc"
