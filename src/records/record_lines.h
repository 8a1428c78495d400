#pragma once

// The record lines and file names read back: each line is matched against
// the layouts the drill writes, from its fixed ends, so names and answers
// may hold any character.

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

namespace portena {

enum class LineKind { Unknown, Header, LevelStart, Answer, MenuReturn };
enum class AnswerMark { Right, Wrong };

struct RecordLine {
    LineKind kind = LineKind::Unknown;
    QStringView name;          // header
    int level = 0;             // level start
    QStringView problem;       // answer: "738 ÷ 6 = ", the blank included
    qint32 dividend = 0;
    qint32 divisor = 0;
    QStringView answer;
    AnswerMark mark = AnswerMark::Wrong;
    qint32 totalSeconds = 0;
    qint32 questionSeconds = 0;
};

// The views point into text, which must outlive the result.
RecordLine ParseRecordLine(QStringView text);

inline constexpr int FirstLevel = 1;
inline constexpr int LastLevel = 8;

// "<name>_MMDD_HHMM.REC", the extension in any case.
struct RecordFileName {
    QString name;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
};

std::optional<RecordFileName> ParseRecordFileName(const QString& fileName);

// "738 ÷ 6 =", as the board shows a problem.
QString ProblemText(qint32 dividend, qint32 divisor);

} // namespace portena
