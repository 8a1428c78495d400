// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The teacher's view of the whole class: who works at which level, which
// problems the class gets wrong, and how each pupil's days went. The record
// folder is read once, on worker threads, into counts per pupil, level and
// day that every view is drawn from; closing the window stops the reading.

#include "platform/teacher_files.h"
#include "records/class_figures.h"
#include "records/class_periods.h"
#include "records/summary_reading.h"
#include "ui/summary/practice_sheet_dialog.h"

#include <QDate>
#include <QDesktopServices>
#include <QDialog>
#include <QFutureWatcher>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QChartView;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QTabWidget;
class QTableView;
class QUrl;

namespace portena {

class ElidedLabel;
class PeriodChooser;
class SavedLine;
class SummaryTableModel;

inline const QString SummaryCaption = QStringLiteral("記録のまとめ");

// The CSV file the teacher names, starting from suggested; empty when they
// name none.
QString AskCsvPath(QWidget* parent, const QString& suggested);

// What the window asks of the computer, replaced in a test. The window
// prints through the sheets' printer dialog.
struct SummaryServices {
    TodayFunction today = &QDate::currentDate;
    bool (*openUrl)(const QUrl& url) = &QDesktopServices::openUrl;
    PracticeSheetServices sheets = {};
    QString (*csvPath)(QWidget* parent, const QString& suggested) = &AskCsvPath;
};

class SummaryWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the folder through the folder operations of files, which must
    // outlive the window and its reading, which is not waited for.
    SummaryWindow(const Files& files, Folder folder, QWidget* parent = nullptr,
                  const SummaryServices& services = {});
    ~SummaryWindow() override;

    // The record files of folder (the backup folder) are never written over
    // either, as those of the folder read are not.
    void KeepRecordFilesOf(const QString& folder) { keptFolders_ << folder; }

    // Empty until the folder is read, and when it could not be.
    const std::optional<ClassSummary>& Summary() const { return summary_; }

signals:
    // The folder is read, or could not be.
    void ready();

private:
    // Shared with the worker, which may outlive a window closed meanwhile.
    struct Reading {
        std::atomic<bool> cancel{false};
        std::atomic<int> done{0};
        std::atomic<int> total{0};
    };
    using Result = FileResult<ClassSummary>;

    QTableView* AddTable(SummaryTableModel* model, const QString& name);
    QWidget* MakeClassPage();
    QWidget* MakeChartPage();
    QWidget* MakeClassLevelPage();
    QWidget* MakeDivisorPage();
    // Every view anew over the chosen period, from the counts in memory.
    void ShowPeriod();
    void StartReading();
    void ShowProgress();
    void ShowSummary(Result summary);
    void ShowPupil(const QModelIndex& current);
    void ShowPupilAt(int pupil);
    void SelectPupil(int pupil);
    // The pupil of a cell of the class by level, at the cell's level.
    void OpenPupilAtLevel(const QModelIndex& cell);
    void ShowDivisors(int choice);
    // The class table as tall as its first pupils, the chosen pupil beneath.
    void DivideClassPage();
    void ExportCsv();
    void Print();
    void OpenPracticeSheet();
    void OpenFolderAt(const QString& path);
    // The record files, which no file saved from the window may replace.
    KeptFiles Kept() const;
    // The folder as the teacher wrote it and, where that differs, where it
    // is on this computer.
    QString Label() const;

    const Files& files_;
    Folder folder_;
    QStringList keptFolders_;
    SummaryServices services_;
    std::shared_ptr<Reading> reading_ = std::make_shared<Reading>();
    QFutureWatcher<Result> watcher_;
    QTimer progressTimer_;
    std::optional<ClassSummary> summary_;
    std::vector<PupilOverview> wholes_;   // each pupil's of every day, for ClassRows
    int pupilsShown_ = 0;                 // pupils shown so far, to tell whether a selection showed one
    DateRange range_;
    int pupil_ = 0;   // the one shown, in the summary's order

    ElidedLabel* status_ = nullptr;   // the folder, cut short in its middle
    QLabel* counts_ = nullptr;         // of pupils and files, never cut short
    SavedLine* saved_ = nullptr;
    PeriodChooser* period_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QWidget* classPage_ = nullptr;
    QTabWidget* detail_ = nullptr;
    QSplitter* classSplit_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* skippedButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* sheetButton_ = nullptr;
    SummaryTableModel* classModel_ = nullptr;
    SummaryTableModel* classLevelModel_ = nullptr;
    SummaryTableModel* levelModel_ = nullptr;
    SummaryTableModel* troubleModel_ = nullptr;
    SummaryTableModel* divisorModel_ = nullptr;
    SummaryTableModel* classTroubleModel_ = nullptr;
    QTableView* classTable_ = nullptr;
    QTableView* classLevelTable_ = nullptr;
    QTableView* levelTable_ = nullptr;
    QTableView* divisorTable_ = nullptr;
    ElidedLabel* pupilName_ = nullptr;
    QChartView* chart_ = nullptr;
    QComboBox* chartLevel_ = nullptr;
    QLabel* trend_ = nullptr;
    QComboBox* divisorLevel_ = nullptr;
};

} // namespace portena
