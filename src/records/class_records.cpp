/*
 * Reads a folder's record files into ClassRecords. ReadClassRecords lists the files in code-point
 * name order, checks each file's name, date and CP932 decoding, and passes the text of each usable
 * file to one Builder. The Builder walks the lines while keeping the current pupil, the open set
 * and the question being tallied; a header, level start or menu return closes whatever is open,
 * and a run of answer lines with one problem text makes one question. Finish then orders each
 * pupil's sets by time and the pupils by name. Unusable files and lines are only counted.
 */
#include "records/class_records.h"

#include "platform/cp932.h"
#include "platform/platform.h"
#include "records/record_format.h"

#include <QHash>
#include <algorithm>

namespace portena {

namespace {

// Used to filter entry names in the listing; each name is still checked with ParseRecordFileName
// before its file is read.
const QString RecordPattern = QLatin1Char('*') + RecordFileExtension;
const QString StoppedMessage = QStringLiteral("stopped");
// U+FFFD is the Unicode replacement character; a decoded text that holds it makes the whole file
// count as unreadable, and none of its lines is read.
constexpr QChar ReplacementCharacter(0xFFFD);
// A question with no right line ends as Missed at three or more wrong lines, and stays Open with
// fewer.
constexpr int TriesPerQuestion = 3;

// The lines of one question so far.
struct Tally {
    // Set from the mark of the question's first line only.
    bool firstRight = false;
    bool anyRight = false;
    int wrong = 0;
    // True until an answer line starts the question; EndQuestion does nothing while it stays true.
    bool empty = true;
};

// The checks run in this order, so a right line outweighs any number of wrong ones: wrong, wrong,
// right gives LaterTry; three wrongs give Missed; two wrongs give Open.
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

// High surrogates sort below U+E000..U+FFFF in UTF-16 but stand for code
// points above them.
char32_t CodePointRank(char16_t unit)
{
    constexpr char16_t SurrogateFirst = 0xD800;
    constexpr char16_t PrivateUseFirst = 0xE000;
    constexpr char32_t SurrogateLift = 0x2000;
    constexpr char32_t PrivateUseDrop = 0x800;
    // Units from U+E000 move down by 0x800 into 0xD800..0xF7FF, and surrogates move up by 0x2000
    // into 0xF800..0xFFFF. So 0xE000 ranks 0xD800 and lead surrogate 0xD83D ranks 0xF83D, above
    // every other unit, and order within each range is kept.
    if (unit >= PrivateUseFirst)
        return unit - PrivateUseDrop;
    if (unit >= SurrogateFirst)
        return unit + SurrogateLift;
    return unit;
}

// Collects lines from many files into records, which is public so that ReadClassRecords can count
// files itself. pupil_ stays -1 until a header names a pupil; set_, question_, tally_ and problem_
// hold what is still open.
class Builder {
public:
    void AddFile(QStringView text, QDate date, int hour, int minute);
    ClassRecords Finish();

    ClassRecords records;

private:
    int PupilIndex(QStringView name);
    void EndQuestion();
    void EndSet();

    QHash<QString, int> pupilIndex_;
    int pupil_ = -1;
    std::optional<RecordSet> set_;
    Question question_;
    Tally tally_;
    // Views the text given to AddFile. It is set by a question's first line and cleared when that
    // question ends, and AddFile's closing EndSet makes sure that happens.
    QStringView problem_;
};

// Appends a new Pupil the first time a name is seen, so headers with one name in many files
// collect into one pupil.
int Builder::PupilIndex(QStringView name)
{
    const QString key = name.toString();
    const auto found = pupilIndex_.constFind(key);
    if (found != pupilIndex_.constEnd())
        return found.value();
    records.pupils.append(Pupil{key, {}});
    const int index = int(records.pupils.size()) - 1;
    pupilIndex_.insert(key, index);
    return index;
}

void Builder::EndQuestion()
{
    if (tally_.empty)
        return;
    question_.outcome = OutcomeOf(tally_);
    set_->questions.append(std::move(question_));
    question_ = Question{};
    tally_ = Tally{};
    problem_ = {};
}

// Closes the open question first. A set is made only while pupil_ is valid, so the index used here
// is valid.
void Builder::EndSet()
{
    if (!set_)
        return;
    EndQuestion();
    records.pupils[pupil_].sets.append(std::move(*set_));
    set_.reset();
}

void Builder::AddFile(QStringView text, QDate date, int hour, int minute)
{
    // A file's sets belong to no pupil until the file's own header line, even if the file before
    // it named one.
    pupil_ = -1;
    qsizetype start = 0;
    // Splits on CR, LF or CRLF, with CRLF taken as one break: "a\r\nb\n" gives a and b, while
    // "a\r\rb" gives a, an empty line and b. A last line without a break is still read.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView lineText = text.sliced(start, end - start);
        start = end;
        if (start < text.size()) {
            const bool crlf = text[start] == u'\r' && start + 1 < text.size() && text[start + 1] == u'\n';
            start += crlf ? 2 : 1;
        }

        const RecordLine line = ParseRecordLine(lineText);
        switch (line.kind) {
        case LineKind::Header:
            // Each header, level start and menu return closes the set so far, so a set runs until
            // the next of these or until the file ends.
            EndSet();
            pupil_ = PupilIndex(line.name);
            break;
        case LineKind::LevelStart:
            EndSet();
            // A level start before any header belongs to no pupil.
            if (pupil_ < 0) {
                ++records.unreadLines;
                break;
            }
            // The set's date and time come from the file's name, not from its lines.
            set_ = RecordSet{line.level, date, hour, minute, {}, {}};
            break;
        case LineKind::MenuReturn:
            EndSet();
            break;
        case LineKind::Answer:
            if (!set_) {
                ++records.unreadLines;
                break;
            }
            // Answer lines in a row with the same problem text make one question. The same problem
            // after a different one starts a new question.
            if (line.problem != problem_)
                EndQuestion();
            // The first line of a question fixes its numbers and whether it was right at once.
            if (tally_.empty) {
                problem_ = line.problem;
                question_.dividend = line.dividend;
                question_.divisor = line.divisor;
                tally_.firstRight = line.mark == AnswerMark::Right;
                tally_.empty = false;
            }
            // Seconds are kept for every right line, including a later right after a first right.
            if (line.mark == AnswerMark::Right) {
                tally_.anyRight = true;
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
    // Closes the last set, so nothing is carried into the next file.
    EndSet();
}

// stable_sort keeps sets of the same minute in the order they were added, which is by file name
// and then by place in the file. Names are unique, so the plain sort of pupils meets no ties.
ClassRecords Builder::Finish()
{
    for (Pupil& pupil : records.pupils)
        std::stable_sort(pupil.sets.begin(), pupil.sets.end(), [](const RecordSet& a, const RecordSet& b) {
            return std::tie(a.date, a.hour, a.minute) < std::tie(b.date, b.hour, b.minute);
        });
    std::sort(records.pupils.begin(), records.pupils.end(),
              [](const Pupil& a, const Pupil& b) { return CodePointLess(a.name, b.name); });
    return std::move(records);
}

} // namespace

// The first unit that differs decides, by rank. When one string begins the other, the shorter
// comes first, so "ab" sorts before "abc".
bool CodePointLess(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return CodePointRank(x) < CodePointRank(y);
    }
    return a.size() < b.size();
}

FileResult<ClassRecords> ReadClassRecords(const Files& files, const Folder& folder, const ReadProgress& progress)
{
    FileResult<QList<FolderEntry>> entries = files.ListEntries(folder, RecordPattern);
    if (!entries)
        return std::unexpected(entries.error());
    // Sets of the same minute keep the order of their files' names.
    std::sort(entries->begin(), entries->end(),
              [](const FolderEntry& a, const FolderEntry& b) { return CodePointLess(a.name, b.name); });

    // bytes is reused for every file. A file's bytes are decoded only when its read succeeded and
    // its date is valid.
    Builder builder;
    QByteArray bytes;
    const int total = int(entries->size());
    for (int done = 0; done < total; ++done) {
        const FolderEntry& entry = entries->at(done);
        const std::optional<RecordFileName> parsedName = ParseRecordFileName(entry.name);
        const FileResult<EntryFacts> file = parsedName
            ? files.ReadEntry(folder, entry, MaxRecordFileBytes, bytes)
            : FileResult<EntryFacts>(std::unexpected(FileError()));
        // The year is the file's modification year; the month and day come from its name. A failed
        // read, or a day that year lacks (such as February 29 in a common year), gives an invalid
        // date, and the file is counted unreadable.
        const QDate date = file ? QDate(file->modifiedYear, parsedName->month, parsedName->day) : QDate();
        const QString text = date.isValid() ? DecodeCp932(bytes) : QString();
        if (!date.isValid() || text.contains(ReplacementCharacter)) {
            ++builder.records.unreadFiles;
        } else {
            builder.AddFile(text, date, parsedName->hour, parsedName->minute);
            ++builder.records.filesRead;
        }
        // progress hears of every file, used or not, as done + 1 of total. A false return drops
        // everything read so far.
        if (progress && !progress(done + 1, total))
            return std::unexpected(FileError(StoppedMessage));
    }
    return builder.Finish();
}

} // namespace portena
