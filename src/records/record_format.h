// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The record lines and the record file names, written and read back by the
// same pieces. A line is read from its fixed ends, so names and answers may
// hold any character, apostrophes and commas included. Nothing is escaped.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace portena {

// "ポルテナ '<name>'"
QString HeaderLine(const QString& name);
// "レベル03,'スタート','10:25:33'"
QString LevelStartLine(int level, const QString& timeText);
// "'738 ÷ 6 = ','123',○,35,12'"
QString CorrectAnswerLine(const QString& problemText, const QString& quotientText,
                          int totalSeconds, int questionSeconds);
// "'86 ÷ 3 = ','28･･･2',○,61,20'"
QString CorrectAnswerWithRemainderLine(const QString& problemText, const QString& quotientText,
                                       const QString& remainderText, int totalSeconds,
                                       int questionSeconds);
// "'86 ÷ 3 = ','27',×,80,19'"
QString WrongAnswerLine(const QString& problemText, const QString& quotientText,
                        int totalSeconds, int questionSeconds);
// "レベル01,'メニューへもどる','10:31:02'", whatever level the seat was on.
QString MenuReturnLine(const QString& timeText);
// The line of a checked answer: a wrong answer keeps the quotient alone, a
// right one adds a typed remainder.
QString CheckedAnswerLine(const QString& problemText, const QString& quotientText,
                          const QString& remainderText, bool right, int totalSeconds, int questionSeconds);

enum class LineKind { Unknown, Header, LevelStart, Answer, MenuReturn };
enum class AnswerMark { Right, Wrong };

// A line as read, its texts as views of type Text into the line.
template <class Text>
struct BasicRecordLine {
    LineKind kind = LineKind::Unknown;
    Text name;                 // header
    int level = 0;             // level start
    Text timeText;             // level start and menu return: "HH:MM:SS"
    Text problem;              // answer: "738 ÷ 6 = ", the blank included
    qint32 dividend = 0;
    qint32 divisor = 0;
    Text answer;               // as written, "28･･･2" for a right one with a remainder
    AnswerMark mark = AnswerMark::Wrong;
    // Within a day either way: a line with more is unknown, so that no
    // figure drawn from the seconds can overflow.
    qint32 totalSeconds = 0;
    qint32 questionSeconds = 0;
};

struct RecordLine : BasicRecordLine<QStringView> {
    QStringView quotient;
    std::optional<QStringView> remainder;   // only a right answer's typed remainder
};

// The views point into text, which must outlive the result.
RecordLine ParseRecordLine(QStringView text);

// A line straight from its CP932 bytes, read as ParseRecordLine reads the
// decoded line, for bytes that IsCp932 accepts; the views point into the
// bytes. The answer is not split: a byte of "･" may be half of another
// character there.
using Cp932RecordLine = BasicRecordLine<QByteArrayView>;
Cp932RecordLine ParseCp932RecordLine(QByteArrayView bytes);

// As ParseCp932RecordLine, for any bytes, into line (as it was made);
// whether IsCp932 accepts the bytes. An answer line as the drill writes it
// is checked only in its answer: the rest is the format's own characters,
// and every line of a school counts.
bool ParseCheckedCp932RecordLine(QByteArrayView bytes, Cp932RecordLine& line);

inline const QString RecordFileExtension = QStringLiteral(".REC");
// "<name>.dat" in the backup folder.
inline const QString BackupFileExtension = QStringLiteral(".dat");

// "<name>_MMDD_HHMM.REC": the month and day of a Start and the hour and
// minute of its time text "HH:MM:SS".
QString RecordFileNameText(const QString& name, int month, int day, const QString& timeText);

struct RecordFileName {
    QString name;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;

    int MinuteOfDay() const;
};

// The extension in any case.
std::optional<RecordFileName> ParseRecordFileName(const QString& fileName);

} // namespace portena
