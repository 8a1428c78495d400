// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The record viewer: Form2 lists the record files of the record folder and
// shows the one the teacher picks; RecordViewer opens it modally from the
// main window and runs its handlers.

#include "drill/drill.h"
#include "platform/platform.h"
#include "records/viewer_logic.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace portena {

inline const QString ViewerCaption = QStringLiteral("記録を見る");
inline const QString BackCaption = QStringLiteral("もどる");
inline const QString SummaryButtonCaption = QStringLiteral("まとめ");
inline const QString UnreadableRecordMessage = QStringLiteral("記録ファイルを読めませんでした。");
// File1's one row while the folder is being listed.
inline const QString ListingText = QStringLiteral("読みこみ中…");
// Label1, under "まとめ", while a backup copy is behind; "%1": the lines.
inline const QString BackupBehindText = QStringLiteral("バックアップに書けなかった行：%1");

// File1's rows: the record files of the folder, each row standing for the
// file its name's bytes name, so that two names that read the same open
// each its own file. A model rather than one item per file, so that a folder
// of hundreds of thousands of files goes into the list at once.
class RecordListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void SetEntries(QList<FolderEntry> entries);
    // Empties the list, handing its entries over.
    QList<FolderEntry> TakeEntries();
    const FolderEntry& Entry(int row) const { return entries_.at(row); }
    // One row, ListingText, that cannot be chosen, until SetEntries.
    void SetListing();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<FolderEntry> entries_;
    bool listing_ = false;
};

class Form2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int OuterWidth = 1024;
    static constexpr int OuterHeight = 740;
    // Text1 lays a paragraph out whole each time it grows, so a line of
    // megabytes would cost seconds per chunk. Only a damaged file has such a
    // line; it is shown as paragraphs of at most this many characters.
    static constexpr qsizetype LongLineBreak = 4096;

    explicit Form2(QWidget* parent = nullptr);

    // Sizes and places the window; runs once per creation.
    void Load();

    // File1.Path: the folder's record files, nothing chosen.
    void SetEntries(QList<FolderEntry> entries);
    // File1 says the folder is being listed.
    void SetListing();
    // Empties File1, handing its entries over.
    QList<FolderEntry> TakeEntries();
    // Text1.Text, replaced whole.
    void SetText(const QString& text);
    // Adds to the end of Text1 without moving the teacher's place in it.
    void AppendText(const QString& text);
    // Label1 says how many lines the backup copies let go this run; none:
    // it is hidden.
    void SetBackupLinesMissed(int lines);

    // True once the title-bar close box was used: the window is then to be
    // destroyed rather than kept hidden.
    bool ClosedByUser() const { return closedByUser_; }

signals:
    void file1Clicked(const portena::FolderEntry& entry);
    void summaryClicked();
    // Hidden by "もどる" or closed; a minimised window is still open.
    void dismissed();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Esc is "もどる".
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitFrame();

    QListView* file1_ = nullptr;
    RecordListModel* records_ = nullptr;
    QPlainTextEdit* text1_ = nullptr;
    QPushButton* command1_ = nullptr;
    qsizetype lastLineLength_ = 0;
    QPushButton* command2_ = nullptr;   // "まとめ"
    QPushButton* command3_ = nullptr;   // "バージョン情報"
    QLabel* label1_ = nullptr;
    bool closedByUser_ = false;
    bool fitFrameOnShow_ = false;
};

class RecordViewer final : public RecordViewerHost {
public:
    RecordViewer(Files& files, Dialogs& dialogs, QWidget* parent = nullptr);
    ~RecordViewer() override;
    RecordViewer(const RecordViewer&) = delete;
    RecordViewer& operator=(const RecordViewer&) = delete;

    // Command20's Click: returns once the viewer is hidden or closed, or
    // with false when the record folder cannot be listed. The folder is
    // listed on a thread of its own, and the main window takes its clicks
    // meanwhile; a listing that does not answer at once shows the viewer,
    // not modal, with ListingText, and the teacher may close it. Listed,
    // the viewer is modal. A click while a listing is under way only brings
    // the viewer forward.
    bool Open(const QString& recordDrive) override;
    void SetBackupLinesMissed(int lines) override;
    // A listing or a picked file's read has not answered yet; its thread
    // holds the Files given.
    bool ListingUnderway() const;

    // Null while the window is not created.
    Form2* form() const { return form_; }
    // A picked file is still being read, or its text put into the text box.
    bool Reading() const { return read_ != nullptr || shownUpTo_ < text_.size(); }

    // Run by "まとめ" with the record folder being listed, over the viewer.
    using SummaryOpener = std::function<void(const QString& recordDrive, QWidget* over)>;
    void SetSummaryOpener(SummaryOpener opener) { summaryOpener_ = std::move(opener); }

    // Listings show the viewer after this long without an answer.
    static constexpr std::chrono::milliseconds ShowListingAfter{200};

private:
    struct Listing;
    struct Read;
    // Lists on a thread of its own while the event loop goes on; an empty
    // result when the viewer was closed first.
    std::optional<FileResult<RecordFolderListing>> ListBesideTheWindow(const QString& recordDrive);
    void ShowModal();
    void File1_Click(const FolderEntry& entry);
    // Takes the picked file's text once read, then puts it into the text
    // box one chunk per turn of the event loop.
    void ReadOn();
    // Joins the threads that are done.
    void JoinFinished();
    void StopReading();
    void ShowUnreadable(const FileError& error);

    Files& files_;
    Dialogs& dialogs_;
    QWidget* parent_;
    QPointer<Form2> form_;
    QString recordDrive_;
    Folder folder_;   // as listed; its files are opened from it
    // The picked file's read; a later pick replaces it, and an earlier one
    // still under way is left to its thread.
    std::shared_ptr<Read> read_;
    QString text_;
    qsizetype shownUpTo_ = 0;
    QTimer readTimer_;
    SummaryOpener summaryOpener_;
    int backupLinesMissed_ = 0;
    bool listing_ = false;
    // Threads of listings and reads, joined once done; one left to a share
    // that stopped answering is joined on destruction.
    std::vector<std::pair<std::shared_ptr<Listing>, std::thread>> listers_;
    std::vector<std::pair<std::shared_ptr<Read>, std::thread>> readers_;
};

} // namespace portena
