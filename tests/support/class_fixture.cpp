// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/class_fixture.h"

#include "platform/cp932.h"
#include "platform/disk_files.h"
#include "records/record_format.h"
#include "support/files_on_disk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace portena::testing {

namespace {

struct FixtureFile {
    QString name;
    QDateTime written;
    QStringList lines;
    QByteArray raw;    // used instead of the lines when not empty
};

QDateTime At(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(FixtureYear, month, day), QTime(hour, minute));
}

QList<FixtureFile> Files()
{
    return {
        // たろう, two files: a first try, a later one and three wrong tries;
        // then level 3 with remainders, a damaged line and a question left
        // open at the end of the file.
        {QStringLiteral("たろう_0314_1025.REC"), At(3, 14, 10, 40),
         {QStringLiteral("ポルテナ 'たろう'"),
          QStringLiteral("レベル01,'スタート','10:25:40'"),
          QStringLiteral("'56 ÷ 8 = ','7',○,10,10'"),
          QStringLiteral("'12 ÷ 4 = ','2',×,20,10'"),
          QStringLiteral("'12 ÷ 4 = ','3',○,26,16'"),
          QStringLiteral("'81 ÷ 9 = ','8',×,40,14'"),
          QStringLiteral("'81 ÷ 9 = ','7',×,45,19'"),
          QStringLiteral("'81 ÷ 9 = ','6',×,50,24'"),
          QStringLiteral("レベル01,'メニューへもどる','10:27:00'"),
          QStringLiteral("レベル03,'スタート','10:28:00'"),
          QStringLiteral("'86 ÷ 3 = ','28･･･2',○,20,20'"),
          QStringLiteral("'75 ÷ 6 = ','12･･･3',○,50,30'"),
          QStringLiteral("これはこわれた行"),
          QStringLiteral("'47 ÷ 5 = ','9',×,60,10'")},
         {}},
        {QStringLiteral("たろう_0316_0900.REC"), At(3, 16, 9, 5),
         {QStringLiteral("ポルテナ 'たろう'"),
          QStringLiteral("レベル01,'スタート','09:00:10'"),
          QStringLiteral("'56 ÷ 8 = ','7',○,8,8'"),
          QStringLiteral("'63 ÷ 7 = ','9',○,20,12'"),
          QStringLiteral("'24 ÷ 8 = ','3',○,30,10'"),
          QStringLiteral("'12 ÷ 4 = ','4',×,40,10'"),
          QStringLiteral("'12 ÷ 4 = ','3',○,47,7'"),
          QStringLiteral("レベル01,'メニューへもどる','09:01:00'")},
         {}},
        // A name with an apostrophe, a comma and a blank; an answer holding
        // a comma and an apostrophe.
        {QStringLiteral("O'Neil, まり_0315_1100.REC"), At(3, 15, 11, 5),
         {QStringLiteral("ポルテナ 'O'Neil, まり'"),
          QStringLiteral("レベル02,'スタート','11:00:05'"),
          QStringLiteral("'49 ÷ 7 = ','7,'a',×,15,15'"),
          QStringLiteral("'49 ÷ 7 = ','7',○,25,10'"),
          QStringLiteral("'18 ÷ 6 = ','3',○,30,5'"),
          QStringLiteral("'42 ÷ 6 = ','6',×,40,10'"),
          QStringLiteral("'42 ÷ 6 = ','8',×,50,10'"),
          QStringLiteral("'42 ÷ 6 = ','5',×,60,10'"),
          QStringLiteral("'30 ÷ 6 = ','5',○,66,6'"),
          QStringLiteral("'72 ÷ 8 = ','9',○,72,6'"),
          QStringLiteral("レベル01,'メニューへもどる','11:02:00'")},
         {}},
        {QStringLiteral("さとう はなこ_0317_1300.REC"), At(3, 17, 13, 5),
         {QStringLiteral("ポルテナ 'さとう はなこ'"),
          QStringLiteral("レベル08,'スタート','13:00:00'"),
          QStringLiteral("'100 ÷ 25 = ','4',○,9,9'"),
          QStringLiteral("'144 ÷ 12 = ','11',×,20,11'"),
          QStringLiteral("'144 ÷ 12 = ','12',○,31,11'"),
          QStringLiteral("レベル01,'メニューへもどる','13:01:00'")},
         {}},
        // Two wrong tries, then back to the menu: no counted question.
        {QStringLiteral("けん_0318_0800.REC"), At(3, 18, 8, 5),
         {QStringLiteral("ポルテナ 'けん'"),
          QStringLiteral("レベル04,'スタート','08:00:00'"),
          QStringLiteral("'96 ÷ 4 = ','23',×,12,12'"),
          QStringLiteral("'96 ÷ 4 = ','25',×,20,8'"),
          QStringLiteral("レベル01,'メニューへもどる','08:01:00'")},
         {}},
        // Not CP932: a lead byte followed by a byte no character has.
        {QStringLiteral("じろう_0314_1030.REC"), At(3, 14, 10, 35), {},
         QByteArray("\x83\x7F\x81\xFF\r\n")},
        // A record file by its lines, not by its name.
        {QStringLiteral("メモ.rec"), At(3, 14, 12, 0),
         {QStringLiteral("ポルテナ 'メモ'"), QStringLiteral("レベル01,'スタート','12:00:00'"),
          QStringLiteral("'56 ÷ 8 = ','7',○,10,10'")},
         {}},
        // A backup copy: not a record file, neither read nor counted.
        {QStringLiteral("たろう.dat"), At(3, 16, 9, 5),
         {QStringLiteral("ポルテナ 'たろう'")}, {}},
    };
}

} // namespace

bool WriteClassFixture(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const FixtureFile& fixture : Files()) {
        QByteArray bytes = fixture.raw;
        for (const QString& line : fixture.lines) {
            QByteArray encoded;
            if (!EncodeCp932(line, encoded))
                return false;
            bytes += encoded + "\r\n";
        }
        QFile file(QDir(folder).filePath(fixture.name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(fixture.written, QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

QByteArray ClassFixtureCsv()
{
    // By hand from the lines above: たろう level 1 has 56÷8, 56÷8, 63÷7,
    // 24÷8 at the first try, 12÷4 twice later, 81÷9 missed; its ○ seconds
    // 10 16 8 12 10 7 have the median (10 + 10) / 2. Level 3 counts two
    // questions; 47÷5 is open. Over all levels the seconds 7 8 10 10 12 16
    // 20 30 give (10 + 12) / 2.
    return QByteArray("\xEF\xBB\xBF")
        + QStringLiteral(
              "名前,レベル,問題数,1回目で正解,あとで正解,まちがい,1回目の正答率,秒数の中央値,最後の日付\r\n"
              "\"O'Neil, まり\",2,5,3,1,1,60.0,6.0,2005-03-15\r\n"
              "\"O'Neil, まり\",全体,5,3,1,1,60.0,6.0,2005-03-15\r\n"
              "けん,全体,0,0,0,0,,,2005-03-18\r\n"
              "さとう はなこ,8,2,1,1,0,50.0,10.0,2005-03-17\r\n"
              "さとう はなこ,全体,2,1,1,0,50.0,10.0,2005-03-17\r\n"
              "たろう,1,7,4,2,1,57.1,10.0,2005-03-16\r\n"
              "たろう,3,2,2,0,0,100.0,25.0,2005-03-14\r\n"
              "たろう,全体,9,6,2,1,66.7,11.0,2005-03-16\r\n")
              .toUtf8();
}

const portena::Files& TestDisk()
{
    static const DiskFiles disk({}, QDir::temp().filePath(QStringLiteral("portena-test-drives")), {}, {});
    return disk;
}

Folder FolderOnDisk(const QString& path)
{
    const FileResult<Folder> folder = TestDisk().MapFolder(path, PathBase::WorkingFolder);
    return folder ? *folder : Folder{path, path};
}

FileResult<ClassSummary> ReadFolderOnDisk(const QString& path, const ReadOptions& options, const ReadProgress& progress)
{
    const FileResult<Folder> folder = TestDisk().MapFolder(path, PathBase::WorkingFolder);
    if (!folder)
        return std::unexpected(folder.error());
    return ReadClassSummary(TestDisk(), *folder, options, progress);
}

FileResult<reference::ClassRecords> ReadReferenceOnDisk(const QString& path)
{
    const FileResult<Folder> folder = TestDisk().MapFolder(path, PathBase::WorkingFolder);
    if (!folder)
        return std::unexpected(folder.error());
    return reference::ReadClassRecords(TestDisk(), *folder);
}

bool WriteSet(const QString& folder, const QString& name, QDate day, int level, int first, int missed)
{
    QStringList lines{HeaderLine(name), QStringLiteral("レベル%1,'スタート','10:00:00'").arg(level, 2, 10, QLatin1Char('0'))};
    int seconds = 0;
    // Each question another problem: a repeated one is a further try.
    for (int quotient = 2; quotient < first + 2; ++quotient)
        lines << QStringLiteral("'%1 ÷ 4 = ','%2',○,%3,5'").arg(4 * quotient).arg(quotient).arg(seconds += 5);
    for (int quotient = 2; quotient < missed + 2; ++quotient)
        for (int wrong = 0; wrong < 3; ++wrong)
            lines << QStringLiteral("'%1 ÷ 9 = ','%2',×,%3,5'").arg(9 * quotient).arg(quotient + 1).arg(seconds += 5);
    const QString path = QStringLiteral("%1/%2_%3_1000.REC").arg(folder, name, day.toString(QStringLiteral("MMdd")));
    if (!QDir().mkpath(folder))
        return false;
    WriteFileBytes(path, Cp932Lines(lines));
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime(day, QTime(10, 30)), QFileDevice::FileModificationTime);
}

} // namespace portena::testing
