#pragma once

// The teacher's view of the whole class: who works at which level, which
// problems the class gets wrong, and how each pupil's days went. The record
// folder is read once, on worker threads, into counts per pupil, level and
// day that every view is drawn from; closing the window stops the reading.

#include "records/summary_reading.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>

class QChartView;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace portena {

class SummaryTableModel;

inline const QString SummaryCaption = QStringLiteral("記録のまとめ");

class SummaryWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the folder through the folder operations of files, which must
    // outlive the window.
    SummaryWindow(const Files& files, Folder folder, QWidget* parent = nullptr);
    ~SummaryWindow() override;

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
    QWidget* MakeDivisorPage();
    void StartReading();
    void ShowProgress();
    void ShowSummary(Result summary);
    void ShowPupil(const QModelIndex& current);
    void ShowDivisors(int choice);
    void ExportCsv();
    void Print();
    void OpenFolder();
    // The folder as the teacher wrote it and, where that differs, where it
    // is on this computer.
    QString Label() const;

    const Files& files_;
    Folder folder_;
    std::shared_ptr<Reading> reading_ = std::make_shared<Reading>();
    QFutureWatcher<Result> watcher_;
    QTimer progressTimer_;
    std::optional<ClassSummary> summary_;

    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* skippedButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    SummaryTableModel* classModel_ = nullptr;
    SummaryTableModel* levelModel_ = nullptr;
    SummaryTableModel* troubleModel_ = nullptr;
    SummaryTableModel* divisorModel_ = nullptr;
    QTableView* classTable_ = nullptr;
    QLabel* pupilName_ = nullptr;
    QChartView* chart_ = nullptr;
    QComboBox* divisorLevel_ = nullptr;
};

} // namespace portena
