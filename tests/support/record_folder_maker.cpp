// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/record_folder_maker.h"

#include "platform/cp932.h"
#include "state/levels.h"
#include "records/record_format.h"
#include "records/summary_reading.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <random>
#include <utility>

namespace portena::testing {

namespace {

constexpr int FirstHour = 8;
constexpr int SecondsPerHour = 3600;
constexpr int MinutesPerHour = 60;
constexpr int LatestStartHour = 22;
constexpr int AsciiEnd = 0x80;
constexpr int AllPercent = 100;

// The problems and seconds of a pupil's questions.
constexpr int FewestDivisor = 2;
constexpr int MostDivisor = 9;
constexpr int FewestQuotient = 2;
constexpr int MostQuotient = 99;
constexpr int FewestSeconds = 3;
constexpr int MostSeconds = 40;
// Of a hundred questions: right at the second try below the first, at the
// third below the second, missed below the third, right at once from there.
constexpr int SecondTryBelow = 15;
constexpr int ThirdTryBelow = 20;
constexpr int MissedBelow = 25;
constexpr int TriesToMiss = 3;

// How often, in percent, a damaged folder holds each kind of trouble.
constexpr int OddAnswerPercent = 20;
constexpr int RemainderPercent = 30;
constexpr int UnfinishedPercent = 5;
constexpr int PastMidnightPercent = 3;
constexpr int MostSecondsBack = 50;
constexpr int DoubledLinePercent = 3;
constexpr int MenuReturnPercent = 80;
constexpr int DamagedFilePercent = 40;
constexpr int MostBytesCut = 12;
constexpr int SameMinutePercent = 25;
constexpr int SmallExtensionPercent = 30;

// What a damaged file may suffer, one at a time.
enum class Damage {
    CutLine,          // its last line cut short
    LoneLineEnds,     // CRs alone, or LFs alone, for line ends
    StrangeLines,     // a line of nothing the drill writes, and an empty one
    NoLevelStart,     // answers before a level start: the first one dropped
    NoHeader,         // the level starts belong to nobody
    OtherHeader,      // another pupil's header in the middle
    MoreThanADay,     // seconds beyond a day
    NoLastLineEnd,
    NotCp932,         // bytes that are no CP932
    CutCharacter,     // a lead byte cut off at the end
    Nul,              // a NUL inside a line
    OtherNameBytes,   // the header's name in the other form of its bytes
    Kinds,
};
const QByteArray LineEnd = QByteArrayLiteral("\r\n");
const QString Takahashi = QStringLiteral("髙橋");
// The two forms CP932 has of 髙: the NEC-selected and the IBM extension.
const QByteArray TakaNec = QByteArray::fromHex("eee0");
const QByteArray TakaIbm = QByteArray::fromHex("fbfc");

// CP932 a character at a time, each character encoded once: a school year
// is too many lines to open a converter for each.
class Encoder {
public:
    QByteArray Encode(const QString& line)
    {
        QByteArray bytes;
        bytes.reserve(line.size() * 2);
        for (const QChar c : line) {
            if (c.unicode() < AsciiEnd) {
                bytes.append(char(c.unicode()));
                continue;
            }
            auto known = characters_.constFind(c.unicode());
            if (known == characters_.constEnd()) {
                QByteArray encoded;
                EncodeCp932(QString(c), encoded);
                known = characters_.insert(c.unicode(), encoded);
            }
            bytes.append(known.value());
        }
        return bytes;
    }

private:
    QHash<char16_t, QByteArray> characters_;
};

QString TimeText(int seconds)
{
    return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
}

class Maker {
public:
    Maker(const FolderShape& shape, quint32 seed) : shape_(shape), random_(seed) {}

    MadeFolder Write(const QString& folder)
    {
        MadeFolder made;
        if (!QDir().mkpath(folder))
            return made;
        folder_ = QDir(folder);
        const QStringList damagedNames = DamagedFolderNames();
        for (int group = 0; group < shape_.classes; ++group)
            for (int pupil = 0; pupil < shape_.pupilsPerClass; ++pupil) {
                const int index = group * shape_.pupilsPerClass + pupil;
                const QString name = shape_.damaged ? damagedNames.at(index % damagedNames.size())
                                                    : QStringLiteral("%1組%2")
                                                          .arg(group + 1)
                                                          .arg(pupil + 1, 2, 10, QLatin1Char('0'));
                for (int file = 0; file < shape_.filesPerPupil; ++file)
                    if (!WritePupilFile(name, file, made))
                        return made;
            }
        if (shape_.damaged && !WriteOddFiles(made))
            return made;
        made.written = true;
        return made;
    }

private:
    int Draw(int first, int last) { return std::uniform_int_distribution<int>(first, last)(random_); }
    bool Chance(int percent) { return Draw(0, AllPercent - 1) < percent; }

    QByteArray Line(const QString& text)
    {
        ++lines_;
        return encoder_.Encode(text) + LineEnd;
    }

    // A wrong answer as a pupil may type it, commas and apostrophes
    // included once the folder is damaged.
    QString WrongAnswer(int quotient)
    {
        if (!shape_.damaged || !Chance(OddAnswerPercent))
            return QString::number(quotient + 1);
        const QStringList odd{QStringLiteral("1,2"), QStringLiteral("'3'"), QStringLiteral("4･･･5"),
                              QStringLiteral("','"), QString(), QStringLiteral("７")};
        return odd.at(Draw(0, int(odd.size()) - 1));
    }

    QByteArray Set(int& clock)
    {
        QByteArray bytes = Line(LevelStartLine(Draw(FirstLevel, LastLevel), TimeText(clock)));
        int total = 0;
        const int questions = shape_.damaged ? Draw(0, shape_.questionsPerSet) : shape_.questionsPerSet;
        for (int question = 0; question < questions; ++question) {
            const int divisor = Draw(FewestDivisor, MostDivisor);
            const int quotient = Draw(FewestQuotient, MostQuotient);
            const int remainder = shape_.damaged && Chance(RemainderPercent) ? Draw(1, divisor - 1) : 0;
            const QString problem = QStringLiteral("%1 ÷ %2 = ").arg(divisor * quotient + remainder).arg(divisor);
            // Most right at once, some right at the second or third try, a
            // few missed; a damaged folder leaves some open.
            const int roll = Draw(0, AllPercent - 1);
            const bool missed = roll >= ThirdTryBelow && roll < MissedBelow;
            const int tries = roll < SecondTryBelow ? 2 : roll < ThirdTryBelow || missed ? TriesToMiss : 1;
            const int lastTry = shape_.damaged && Chance(UnfinishedPercent) ? Draw(1, TriesToMiss - 1) : tries;
            for (int attempt = 1; attempt <= lastTry; ++attempt) {
                const int took = shape_.damaged && Chance(PastMidnightPercent) ? -Draw(0, MostSecondsBack)
                                                                               : Draw(FewestSeconds, MostSeconds);
                total += took;
                const bool right = attempt == tries && !missed;
                bytes += Line(right && remainder > 0
                                  ? CorrectAnswerWithRemainderLine(problem, QString::number(quotient),
                                                                   QString::number(remainder), total, took)
                              : right ? CorrectAnswerLine(problem, QString::number(quotient), total, took)
                                      : WrongAnswerLine(problem, WrongAnswer(quotient), total, took));
                // The same line twice, as after a double click.
                if (right && shape_.damaged && Chance(DoubledLinePercent))
                    bytes += Line(CorrectAnswerLine(problem, QString::number(quotient), total, took));
            }
        }
        clock += std::max(total, 0);
        if (!shape_.damaged || Chance(MenuReturnPercent))
            bytes += Line(MenuReturnLine(TimeText(clock)));
        return bytes;
    }

    // One kind of damage, now and then, to a file's lines.
    QByteArray Damaged(QByteArray bytes, const QString& name)
    {
        if (!Chance(DamagedFilePercent))
            return bytes;
        switch (Damage(Draw(0, int(Damage::Kinds) - 1))) {
        case Damage::CutLine:
            bytes.truncate(bytes.size() - Draw(1, MostBytesCut));
            break;
        case Damage::LoneLineEnds:
            bytes.replace("\r\n", Chance(AllPercent / 2) ? "\r" : "\n");
            break;
        case Damage::StrangeLines:
            bytes.insert(bytes.indexOf(LineEnd) + LineEnd.size(), Line(QStringLiteral("これはこわれた行")) + LineEnd);
            break;
        case Damage::NoLevelStart: {
            const qsizetype start = bytes.indexOf(LineEnd) + LineEnd.size();
            bytes.remove(start, bytes.indexOf(LineEnd, start) + LineEnd.size() - start);
            break;
        }
        case Damage::NoHeader:
            bytes.remove(0, bytes.indexOf(LineEnd) + LineEnd.size());
            break;
        case Damage::OtherHeader: {
            const QStringList names = DamagedFolderNames();
            bytes.insert(bytes.size() / 2, LineEnd + Line(HeaderLine(names.at(Draw(0, int(names.size()) - 1)))));
            break;
        }
        case Damage::MoreThanADay:
            bytes += Line(CorrectAnswerLine(QStringLiteral("8 ÷ 2 = "), QStringLiteral("4"), 1, SecondsPerDay + 1));
            break;
        case Damage::NoLastLineEnd:
            bytes.chop(LineEnd.size());
            break;
        case Damage::NotCp932:
            bytes.insert(bytes.size() / 2, QByteArray::fromHex("837f"));
            break;
        case Damage::CutCharacter:
            bytes += QByteArray::fromHex("82");
            break;
        case Damage::Nul:
            bytes.insert(bytes.indexOf(LineEnd) - 1, '\0');
            break;
        case Damage::OtherNameBytes:
            if (name == Takahashi)
                bytes.contains(TakaNec) ? bytes.replace(TakaNec, TakaIbm) : bytes.replace(TakaIbm, TakaNec);
            break;
        case Damage::Kinds:
            break;
        }
        return bytes;
    }

    bool WritePupilFile(const QString& name, int file, MadeFolder& made)
    {
        const QDate day = shape_.firstDay.addDays(qint64(file) * shape_.days / shape_.filesPerPupil);
        const int hour = Draw(FirstHour, LatestStartHour);
        // A damaged folder has Starts of one pupil in the same minute.
        const int minute = shape_.damaged ? Draw(0, 1) : file % MinutesPerHour;
        int clock = hour * SecondsPerHour + minute * MinutesPerHour;
        QByteArray bytes = Line(HeaderLine(name));
        for (int set = 0; set < shape_.setsPerFile; ++set)
            bytes += Set(clock);
        const QString fileName =
            RecordFileNameText(name, day.month(), day.day(), TimeText(hour * SecondsPerHour + minute * MinutesPerHour));
        if (!shape_.damaged)
            return Write(fileName, bytes, day.startOfDay(), made);
        // Another Start in the same minute: a name that differs in case.
        const QString stem = fileName.chopped(RecordFileExtension.size());
        const QString lower = stem + RecordFileExtension.toLower();
        if (Chance(SameMinutePercent)
            && !Write(lower, Damaged(Line(HeaderLine(name)) + Set(clock), name), day.startOfDay(), made))
            return false;
        return Write(Chance(SmallExtensionPercent) ? lower : fileName, Damaged(bytes, name), day.startOfDay(), made);
    }

    bool Write(const QString& fileName, const QByteArray& bytes, const QDateTime& modified, MadeFolder& made)
    {
        const qint64 lines = std::exchange(lines_, 0);
        QFile file(folder_.filePath(fileName));
        if (file.exists())
            return true;
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(modified, QFileDevice::FileModificationTime))
            return false;
        ++made.files;
        made.bytes += bytes.size();
        made.lines += lines;
        return true;
    }

    // Files no pupil's Start wrote.
    bool WriteOddFiles(MadeFolder& made)
    {
        const QDateTime modified = shape_.firstDay.startOfDay();
        const QDateTime common(QDate(2005, 1, 1), QTime(12, 0));
        const QDateTime leap(QDate(2004, 1, 1), QTime(12, 0));
        const QByteArray header = Line(HeaderLine(QStringLiteral("メモ")));
        const QByteArray set = Line(LevelStartLine(1, QStringLiteral("10:00:00")))
            + Line(CorrectAnswerLine(QStringLiteral("8 ÷ 2 = "), QStringLiteral("4"), 5, 5));
        QFile big(folder_.filePath(QStringLiteral("大きい_0101_1000.REC")));
        if (!big.open(QIODevice::WriteOnly) || !big.resize(MaxRecordFileBytes + 1))
            return false;
        big.close();
        return Write(QStringLiteral("メモ.rec"), header + set, modified, made)
            && Write(QStringLiteral("うるう_0229_1000.REC"), header + set, common, made)
            && Write(QStringLiteral("うるう_0229_1100.REC"), header + set, leap, made)
            && Write(QStringLiteral("から_0101_1000.REC"), {}, modified, made)
            && Write(QStringLiteral("名前だけ_0102_1000.REC"), Line(HeaderLine(QStringLiteral("名前だけ"))), modified, made)
            && Write(QStringLiteral("たろう.dat"), header + set, modified, made)
            && Write(QStringLiteral("x_1301_1000.REC"), header + set, modified, made);
    }

    const FolderShape& shape_;
    std::mt19937 random_;
    Encoder encoder_;
    QDir folder_;
    qint64 lines_ = 0;
};

} // namespace

QStringList DamagedFolderNames()
{
    return {QStringLiteral("たろう"), QStringLiteral("O\"Neil, まり"), Takahashi, QStringLiteral("さとう はなこ"),
            QStringLiteral("けん"), QString(), QStringLiteral("'")};
}

MadeFolder WriteRecordFolder(const QString& folder, const FolderShape& shape, quint32 seed)
{
    return Maker(shape, seed).Write(folder);
}

} // namespace portena::testing
