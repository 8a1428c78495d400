// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/form2.h"

#include "records/viewer_logic.h"
#include "board/fonts.h"
#include "ui/about/about_dialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QSignalBlocker>
#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace portena {

namespace {
// Client-area places of the controls; they stay put when the window is resized.
constexpr QRect File1Geometry{752, 76, 245, 374};
constexpr QRect Text1Geometry{4, 4, 709, 725};
constexpr QRect Command1Geometry{752, 4, 245, 65};
// Below the list, in the same column as "もどる".
constexpr QRect Command2Geometry{752, 460, 245, 65};
// At the foot of that column, smaller: seldom wanted.
constexpr QRect Command3Geometry{752, 689, 245, 40};
// Between "まとめ" and "バージョン情報".
constexpr QRect Label1Geometry{752, 535, 245, 144};
const QColor WarningColor{160, 0, 0};

constexpr int WindowFontPixels = 16;
constexpr int TextFontPixels = 19;
constexpr int ButtonFontPixels = 32;
constexpr int SmallButtonFontPixels = 20;

bool IsLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// How often the window looks whether a listing has answered.
constexpr std::chrono::milliseconds ListingLook{10};

} // namespace

// A listing's result, shared with its thread, which may outlive the
// viewer's wait for it.
struct RecordViewer::Listing {
    std::atomic<bool> done = false;
    FileResult<RecordFolderListing> result;
};

// A picked file's text, shared with the thread that reads it.
struct RecordViewer::Read {
    std::atomic<bool> done = false;
    FileResult<QString> text;
};

void RecordListModel::SetListing()
{
    beginResetModel();
    entries_.clear();
    listing_ = true;
    endResetModel();
}

void RecordListModel::SetEntries(QList<FolderEntry> entries)
{
    beginResetModel();
    entries_ = std::move(entries);
    listing_ = false;
    endResetModel();
}

QList<FolderEntry> RecordListModel::TakeEntries()
{
    beginResetModel();
    QList<FolderEntry> taken = std::exchange(entries_, {});
    endResetModel();
    return taken;
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return listing_ ? 1 : int(entries_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    if (listing_)
        return ListingText;
    if (index.row() >= entries_.size())
        return {};
    return entries_.at(index.row()).name;
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const
{
    // Read in the list's own colour, never chosen.
    return listing_ ? Qt::ItemIsEnabled : QAbstractListModel::flags(index);
}

Form2::Form2(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(ViewerCaption);
    setWindowModality(Qt::ApplicationModal);
    setFont(MakeFont(Face::PGothic, WindowFontPixels, false));

    records_ = new RecordListModel(this);
    file1_ = new QListView(this);
    file1_->setObjectName(QStringLiteral("File1"));
    file1_->setGeometry(File1Geometry);
    file1_->setSelectionMode(QAbstractItemView::SingleSelection);
    file1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One row's height serves all: laying out a long list costs no more
    // than a short one.
    file1_->setUniformItemSizes(true);
    file1_->setModel(records_);

    text1_ = new QPlainTextEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(Text1Geometry);
    text1_->setFont(MakeFont(Face::Gothic, TextFontPixels, false));
    text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Wrapping at word boundaries takes quadratic time on a long run with no
    // break in it (a damaged file can hold megabytes of one); record lines
    // are far shorter than the box, so breaking anywhere costs them nothing.
    text1_->setWordWrapMode(QTextOption::WrapAnywhere);
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setTabChangesFocus(true);

    command1_ = new QPushButton(BackCaption, this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(Command1Geometry);
    command1_->setFont(MakeFont(Face::Gothic, ButtonFontPixels, false));
    // Enter presses the button that has the focus, as Space does.
    command1_->setAutoDefault(true);

    command2_ = new QPushButton(SummaryButtonCaption, this);
    command2_->setObjectName(QStringLiteral("Command2"));
    command2_->setGeometry(Command2Geometry);
    command2_->setFont(command1_->font());
    command2_->setAutoDefault(true);

    command3_ = new QPushButton(AboutCaption, this);
    command3_->setObjectName(QStringLiteral("Command3"));
    command3_->setGeometry(Command3Geometry);
    command3_->setFont(MakeFont(Face::Gothic, SmallButtonFontPixels, false));
    command3_->setAutoDefault(true);

    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(Label1Geometry);
    label1_->setFont(MakeFont(Face::Gothic, WindowFontPixels, true));
    label1_->setWordWrap(true);
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette warning = label1_->palette();
    warning.setColor(QPalette::WindowText, WarningColor);
    label1_->setPalette(warning);
    label1_->hide();

    setTabOrder(file1_, text1_);
    setTabOrder(text1_, command1_);
    setTabOrder(command1_, command2_);
    setTabOrder(command2_, command3_);

    // A choice by mouse or by arrow key is a Click; the current row that the
    // list takes on with the focus is not, so an opened viewer stays empty.
    connect(file1_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList chosen = file1_->selectionModel()->selectedRows();
        if (!chosen.isEmpty())
            emit file1Clicked(records_->Entry(chosen.first().row()));
    });
    connect(command1_, &QPushButton::clicked, this, &QWidget::hide);
    connect(command2_, &QPushButton::clicked, this, &Form2::summaryClicked);
    connect(command3_, &QPushButton::clicked, this, [this] { ShowAbout(this); });
    file1_->installEventFilter(this);
}

bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    // The list has a current row before anything is chosen, so the first
    // Down would step past the first file; it chooses the first file instead.
    if (watched == file1_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && !file1_->selectionModel()->hasSelection()
        && records_->rowCount() > 0) {
        file1_->setCurrentIndex(records_->index(0));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form2::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        command1_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form2::Load()
{
    resize(OuterWidth, OuterHeight);
    move(0, 0);
    fitFrameOnShow_ = true;
}

void Form2::SetEntries(QList<FolderEntry> entries)
{
    records_->SetEntries(std::move(entries));
}

QList<FolderEntry> Form2::TakeEntries()
{
    return records_->TakeEntries();
}

void Form2::SetListing()
{
    records_->SetListing();
}

void Form2::SetText(const QString& text)
{
    text1_->setPlainText(text);
    const auto lastEnd = std::find_if(text.crbegin(), text.crend(), IsLineEnd);
    lastLineLength_ = lastEnd - text.crbegin();
}

void Form2::AppendText(const QString& text)
{
    QString shown;
    shown.reserve(text.size() + text.size() / LongLineBreak + 1);
    for (const QChar c : text) {
        if (IsLineEnd(c)) {
            lastLineLength_ = 0;
        } else if (lastLineLength_ == LongLineBreak) {
            shown += QLatin1Char('\n');
            lastLineLength_ = 1;
        } else {
            ++lastLineLength_;
        }
        shown += c;
    }
    // Read text is no edit of the teacher's: undo must not take it apart,
    // nor keep a second copy of it.
    QTextDocument* document = text1_->document();
    document->setUndoRedoEnabled(false);
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(shown);
    document->setUndoRedoEnabled(true);
}

void Form2::SetBackupLinesMissed(int lines)
{
    label1_->setText(BackupBehindText.arg(lines));
    label1_->setVisible(lines > 0);
}

void Form2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    file1_->setFocus();
    FitFrame();
}

void Form2::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A window manager frames the window after it is mapped and moves it
    // into the frame; only then is the frame known.
    FitFrame();
}

void Form2::FitFrame()
{
    if (!fitFrameOnShow_)
        return;
    // Load's size is the outer one, so the frame comes off the client area,
    // once, so that the teacher may move and resize the window afterwards.
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return;
    fitFrameOnShow_ = false;
    resize(OuterWidth - frame.width(), OuterHeight - frame.height());
    move(0, 0);
}

void Form2::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        emit dismissed();
}

void Form2::closeEvent(QCloseEvent* event)
{
    closedByUser_ = true;
    QWidget::closeEvent(event);
}

RecordViewer::RecordViewer(Files& files, Dialogs& dialogs, QWidget* parent)
    : files_(files), dialogs_(dialogs), parent_(parent)
{
    readTimer_.setInterval(ListingLook);
    QObject::connect(&readTimer_, &QTimer::timeout, &readTimer_, [this] { ReadOn(); });
}

RecordViewer::~RecordViewer()
{
    delete form_;
    // The program does not come here while a listing is stuck on a share
    // (it ends without destroying what the thread uses); elsewhere the
    // listing answers in the end.
    for (auto& lister : listers_)
        lister.second.join();
    for (auto& reader : readers_)
        reader.second.join();
}

bool RecordViewer::ListingUnderway() const
{
    const auto underway = [](const auto& thread) { return !thread.first->done.load(); };
    return std::ranges::any_of(listers_, underway) || std::ranges::any_of(readers_, underway);
}

void RecordViewer::JoinFinished()
{
    const auto joinIfDone = [](auto& threads) {
        for (auto& [shared, thread] : threads) {
            if (shared->done.load())
                thread.join();
        }
        std::erase_if(threads, [](const auto& entry) { return !entry.second.joinable(); });
    };
    joinIfDone(listers_);
    joinIfDone(readers_);
}

std::optional<FileResult<RecordFolderListing>> RecordViewer::ListBesideTheWindow(const QString& recordDrive)
{
    JoinFinished();
    // The thread also frees the entries of an earlier listing: hundreds of
    // thousands of them would hold the window as well. It owns what it
    // uses but the Files, which outlive it.
    auto listing = std::make_shared<Listing>();
    std::thread lister([listing, &files = files_, recordDrive, earlier = form_->TakeEntries()]() mutable {
        earlier = {};
        listing->result = ListRecordFiles(files, recordDrive);
        listing->done = true;
    });
    listers_.emplace_back(listing, std::move(lister));

    // Every event goes on meanwhile, the seats' clicks too.
    listing_ = true;
    QEventLoop waiting;
    QTimer look;
    look.setInterval(ListingLook);
    QObject::connect(&look, &QTimer::timeout, &waiting, [&] {
        if (listing->done)
            waiting.quit();
    });
    QTimer showing;
    showing.setSingleShot(true);
    QObject::connect(&showing, &QTimer::timeout, &waiting, [this] {
        if (!form_)
            return;
        form_->SetListing();
        form_->setWindowModality(Qt::NonModal);
        form_->show();
        form_->activateWindow();
    });
    QObject::connect(form_, &Form2::dismissed, &waiting, &QEventLoop::quit);
    QObject::connect(form_, &QObject::destroyed, &waiting, &QEventLoop::quit);
    look.start();
    showing.start(ShowListingAfter);
    waiting.exec();
    listing_ = false;

    // Closed while listing, or the program quits: the thread is left to end
    // on its own.
    if (!listing->done)
        return std::nullopt;
    return std::move(listing->result);
}

void RecordViewer::ShowModal()
{
    // Shown while listing, it is shown again to become modal.
    if (form_->isVisible()) {
        const QSignalBlocker quiet(form_.data());
        form_->hide();
    }
    form_->setWindowModality(Qt::ApplicationModal);
    form_->show();
    form_->activateWindow();
}

bool RecordViewer::Open(const QString& recordDrive)
{
    if (listing_) {
        if (form_ && form_->isVisible()) {
            form_->raise();
            form_->activateWindow();
        }
        return false;
    }
    if (!form_) {
        form_ = new Form2(parent_);
        QObject::connect(form_, &Form2::file1Clicked, form_,
                         [this](const FolderEntry& entry) { File1_Click(entry); });
        // The drill writes through the same handles once the viewer is gone.
        QObject::connect(form_, &Form2::dismissed, form_, [this] { StopReading(); });
        QObject::connect(form_, &QObject::destroyed, &readTimer_, [this] { StopReading(); });
        QObject::connect(form_, &Form2::summaryClicked, form_, [this] {
            if (summaryOpener_)
                summaryOpener_(recordDrive_, form_);
        });
        form_->Load();
    }
    form_->SetBackupLinesMissed(backupLinesMissed_);
    StopReading();
    recordDrive_ = recordDrive;
    form_->SetText(QString());

    std::optional<FileResult<RecordFolderListing>> listing = ListBesideTheWindow(recordDrive);
    if (!listing) {
        // Closed by the teacher, or by the program quitting.
        if (form_ && form_->ClosedByUser())
            delete form_;
        return true;
    }
    if (!*listing) {
        CloseQuietly(files_, Files::PrimaryHandle);
        if (form_)
            form_->hide();
        return false;
    }
    if (!form_)
        return false;
    folder_ = std::move((*listing)->folder);
    form_->SetEntries(std::move((*listing)->entries));

    QEventLoop loop;
    QObject::connect(form_, &Form2::dismissed, &loop, &QEventLoop::quit);
    QObject::connect(form_, &QObject::destroyed, &loop, &QEventLoop::quit);
    ShowModal();
    loop.exec(QEventLoop::DialogExec);

    if (form_ && form_->ClosedByUser())
        delete form_;
    return true;
}

void RecordViewer::SetBackupLinesMissed(int lines)
{
    backupLinesMissed_ = lines;
    if (form_)
        form_->SetBackupLinesMissed(lines);
}

void RecordViewer::File1_Click(const FolderEntry& entry)
{
    StopReading();
    JoinFinished();
    form_->SetText(ListingText);
    // The share may keep the file for as long as it likes: the window goes
    // on, and a later pick takes the text box over.
    auto read = std::make_shared<Read>();
    std::thread reader([read, &files = files_, folder = folder_, entry] {
        read->text = RecordReader::Read(files, folder, entry);
        read->done = true;
    });
    readers_.emplace_back(read, std::move(reader));
    read_ = std::move(read);
    readTimer_.setInterval(ListingLook);
    readTimer_.start();
}

void RecordViewer::ReadOn()
{
    if (!form_) {
        StopReading();
        return;
    }
    if (read_) {
        if (!read_->done)
            return;
        const std::shared_ptr<Read> read = std::exchange(read_, nullptr);
        JoinFinished();
        if (!read->text) {
            ShowUnreadable(read->text.error());
            return;
        }
        text_ = std::move(*read->text);
        shownUpTo_ = 0;
        form_->SetText(QString());
        // A zero interval puts the next chunk in once the pending events are done.
        readTimer_.setInterval(0);
    }
    const qsizetype end = RecordReader::ChunkEnd(text_, shownUpTo_);
    form_->AppendText(text_.sliced(shownUpTo_, end - shownUpTo_));
    shownUpTo_ = end;
    if (!Reading())
        StopReading();
}

void RecordViewer::StopReading()
{
    readTimer_.stop();
    read_.reset();
    text_.clear();
    shownUpTo_ = 0;
}

void RecordViewer::ShowUnreadable(const FileError& error)
{
    StopReading();
    form_->SetText(QString());
    // The teacher reads why, as under the floppy message at Start.
    dialogs_.MessageOk(UnreadableRecordMessage, {0, error.detail});
}

} // namespace portena
