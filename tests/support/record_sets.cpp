// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/record_sets.h"

#include "platform/cp932.h"
#include "records/record_format.h"
#include "records/summary_reading.h"

#include <QHash>
#include <algorithm>
#include <tuple>

namespace portena {

namespace {

// Reads the record files of a folder, in name order, into pupils, their sets and their questions.
// ReadRecordSets lists and sorts the entries, reads each file whose name parses, decodes it from
// CP932 and hands the text to Builder::AddFile. The Builder keeps one open set and one open
// question across lines and closes them with EndQuestion and EndSet at headers, level starts, menu
// returns and the end of each file. Finish then puts each pupil's sets in date and time order and
// the pupils in name order. A file or line that cannot be used only raises a counter.
const QString RecordPattern = QLatin1Char('*') + RecordFileExtension;
// The decoder leaves this character where bytes are not CP932, so a file that contains it is
// counted unread instead of being read.
constexpr QChar ReplacementCharacter(0xFFFD);
// A question with no right line becomes Missed only after this many wrong lines; with fewer it
// stays Open.
constexpr int TriesPerQuestion = 3;

// The lines of one question so far.
struct Tally {
    bool firstRight = false;
    bool anyRight = false;
    int wrong = 0;
    bool empty = true;
};

// The checks run in this order, so a right first line wins over any later wrong ones. For example,
// wrong then right gives LaterTry, three wrongs give Missed, and two wrongs give Open.
Outcome OutcomeOf(const Tally& tally)
{
    if (tally.firstRight)
        return Outcome::FirstTry;
    if (tally.anyRight)
        return Outcome::LaterTry;
    if (tally.wrong >= TriesPerQuestion)
        return Outcome::Missed;
    return Outcome::Open;
}

// Holds the open set and question across the lines of every AddFile call. records is public so
// that ReadRecordSets can count files into it.
class Builder {
public:
    explicit Builder(const std::optional<QString>& onlyPupil) : onlyPupil_(onlyPupil) {}
    void AddFile(QStringView text, QDate date, int hour, int minute);
    RecordSets Finish();

    RecordSets records;

private:
    int PupilIndex(QStringView name);
    void EndQuestion();
    void EndSet();

    std::optional<QString> onlyPupil_;
    bool skipping_ = false;   // the lines of another pupil than the one asked for
    // Maps a name to its place in records.pupils; the map no longer matches once Finish has sorted
    // the pupils.
    QHash<QString, int> pupilIndex_;
    // Index of the current header's pupil: -1 before any header of the file and while skipping.
    int pupil_ = -1;
    std::optional<RecordSet> set_;
    Question question_;
    Tally tally_;
    // Points into the text of the file being added; it is cleared together with the question it
    // belongs to.
    QStringView problem_;
};

// A name seen for the first time is appended with no sets, and its place in the list becomes its
// index.
int Builder::PupilIndex(QStringView name)
{
    const QString key = name.toString();
    const auto found = pupilIndex_.constFind(key);
    if (found != pupilIndex_.constEnd())
        return found.value();
    records.pupils.append(PupilSets{key, {}});
    const int index = int(records.pupils.size()) - 1;
    pupilIndex_.insert(key, index);
    return index;
}

void Builder::EndQuestion()
{
    // Nothing happens before an answer line, so a set without answers holds no questions.
    if (tally_.empty)
        return;
    question_.outcome = OutcomeOf(tally_);
    set_->questions.append(std::move(question_));
    question_ = Question{};
    tally_ = Tally{};
    problem_ = {};
}

void Builder::EndSet()
{
    if (!set_)
        return;
    // The open question is closed first so that its outcome is decided before the set moves into
    // the pupil's list.
    EndQuestion();
    records.pupils[pupil_].sets.append(std::move(*set_));
    set_.reset();
}

void Builder::AddFile(QStringView text, QDate date, int hour, int minute)
{
    // Each file starts with no pupil, so the lines before its first header belong to nobody.
    pupil_ = -1;
    skipping_ = false;
    // Counts the sets this file opens, across all its headers, and becomes each set's placeInFile.
    int setsInFile = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        // A line ends at CR or LF, so a lone CR also breaks a line.
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView lineText = text.sliced(start, end - start);
        start = end;
        if (start < text.size()) {
            // CRLF is taken as one break, so "a\r\nb" gives the lines "a" and "b" with no empty
            // line between them.
            const bool crlf = text[start] == u'\r' && start + 1 < text.size() && text[start + 1] == u'\n';
            start += crlf ? 2 : 1;
        }

        const RecordLine line = ParseRecordLine(lineText);
        // Headers are handled ahead of the skipping check, so a later header of the wanted pupil
        // ends the skipping.
        if (line.kind == LineKind::Header) {
            EndSet();
            skipping_ = onlyPupil_ && line.name != *onlyPupil_;
            pupil_ = skipping_ ? -1 : PupilIndex(line.name);
            continue;
        }
        if (skipping_)
            continue;
        switch (line.kind) {
        // Never reached, because headers are handled above.
        case LineKind::Header:
            break;
        case LineKind::LevelStart:
            EndSet();
            // A level start before any header belongs to no pupil.
            if (pupil_ < 0) {
                ++records.unreadLines;
                break;
            }
            set_ = RecordSet{line.level, date, hour, minute, {}, {}, setsInFile++};
            break;
        // Answers after a menu return count as unread lines until the next level start.
        case LineKind::MenuReturn:
            EndSet();
            break;
        case LineKind::Answer:
            if (!set_) {
                ++records.unreadLines;
                break;
            }
            // A different problem line ends the previous question. Consecutive lines with the same
            // problem are tries of one question.
            if (line.problem != problem_)
                EndQuestion();
            // The first line of a question sets its numbers and whether it was right at the first
            // try.
            if (tally_.empty) {
                problem_ = line.problem;
                question_.dividend = line.dividend;
                question_.divisor = line.divisor;
                tally_.firstRight = line.mark == AnswerMark::Right;
                tally_.empty = false;
            }
            if (line.mark == AnswerMark::Right) {
                tally_.anyRight = true;
                // The seconds of every right line are kept, including a second right line of the
                // same question.
                set_->rightSeconds.append(line.questionSeconds);
            } else {
                ++tally_.wrong;
            }
            break;
        case LineKind::Unknown:
            ++records.unreadLines;
            break;
        }
    }
    // Closes the set that is still open when the file ends.
    EndSet();
}

RecordSets Builder::Finish()
{
    // The stable sort keeps sets of the same minute in the order their files were added, which is
    // name order.
    for (PupilSets& pupil : records.pupils)
        std::stable_sort(pupil.sets.begin(), pupil.sets.end(), [](const RecordSet& a, const RecordSet& b) {
            return std::tie(a.date, a.hour, a.minute) < std::tie(b.date, b.hour, b.minute);
        });
    std::sort(records.pupils.begin(), records.pupils.end(),
              [](const PupilSets& a, const PupilSets& b) { return CodePointLess(a.name, b.name); });
    // The records are moved out, so the Builder holds nothing afterwards.
    return std::move(records);
}

} // namespace

FileResult<RecordSets> ReadRecordSets(const Files& files, const Folder& folder, const std::optional<QString>& onlyPupil)
{
    FileResult<QList<FolderEntry>> entries = files.ListEntries(folder, RecordPattern);
    // A failed listing is the only error returned; every failure after it is counted instead.
    if (!entries)
        return std::unexpected(entries.error());
    // Sets of the same minute keep the order of their files' names.
    std::sort(entries->begin(), entries->end(),
              [](const FolderEntry& a, const FolderEntry& b) { return CodePointLess(a.name, b.name); });

    Builder builder(onlyPupil);
    // One buffer is reused for every file that is read.
    QByteArray bytes;
    const int total = int(entries->size());
    for (int done = 0; done < total; ++done) {
        const FolderEntry& entry = entries->at(done);
        const std::optional<RecordFileName> parsedName = ParseRecordFileName(entry.name);
        const FileResult<EntryFacts> file = parsedName
            ? files.ReadEntry(folder, entry, MaxRecordFileBytes, bytes)
            : FileResult<EntryFacts>(std::unexpected(FileError()));
        // The year comes from the file's modification time and the month and day from its name. An
        // impossible day, such as 30 February, gives an invalid date, and the file is then counted
        // unread.
        const QDate date = file ? QDate(file->modifiedYear, parsedName->month, parsedName->day) : QDate();
        // Only a valid date means the read succeeded, so the buffer is decoded only after a
        // successful read.
        const QString text = date.isValid() ? DecodeCp932(bytes) : QString();
        if (!date.isValid() || text.contains(ReplacementCharacter)) {
            ++builder.records.unreadFiles;
        } else {
            builder.AddFile(text, date, parsedName->hour, parsedName->minute);
            ++builder.records.filesRead;
        }
    }
    return builder.Finish();
}

} // namespace portena
