// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/summary_window.h"

#include "board/fonts.h"
#include "platform/parallel_parts.h"
#include "records/class_figures.h"
#include "records/pupil_trend.h"
#include "records/record_files.h"
#include "state/levels.h"
#include "ui/about/about_dialog.h"
#include "records/summary_csv.h"
#include "ui/summary/skipped_list.h"
#include "ui/summary/elided_label.h"
#include "ui/summary/period_chooser.h"
#include "ui/summary/print_choice.h"
#include "ui/summary/save_dialog.h"
#include "ui/summary/pupil_chart.h"
#include "ui/summary/saved_files.h"
#include "ui/summary/summary_print.h"
#include "ui/summary/summary_report.h"
#include "ui/summary/summary_style.h"
#include "ui/summary/summary_tables.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QFileDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace portena {

namespace {

// Shows a record folder's summary in a window of its own. The folder is read on a worker thread,
// and then the window shows the class table, the class by level, the divisors and one pupil's
// levels, chart and problems for the chosen period. Its buttons export a CSV, print, make practice
// sheets and open the folder. The constructor lays out the widgets and starts the reading;
// ShowSummary stores the summary and each pupil's overview, and ShowPeriod refills the tables
// whenever the period changes. Every table sits behind a sort proxy, so moving between a shown row
// and a pupil's index in the summary goes through mapToSource or mapFromSource.
const QString ExportCaption = QStringLiteral("CSV に書き出す");
const QString PrintCaption = QStringLiteral("印刷");
const QString OpenFolderCaption = QStringLiteral("フォルダを開く");
// Square, with its name as a tip: the row of buttons has no room to spare.
const QString AboutButtonCaption = QStringLiteral("？");
const QString ClassPageCaption = QStringLiteral("クラス");
const QString ClassLevelPageCaption = QStringLiteral("クラスのレベル");
const QString DivisorPageCaption = QStringLiteral("よくまちがえる問題");
const QString LevelPageCaption = QStringLiteral("レベルごと");
const QString ChartPageCaption = QStringLiteral("グラフ");
const QString TroubleCaption = QStringLiteral("まちがえた問題・あとで正解した問題");
const QString DivisorCaption = QStringLiteral("1回目の正答率が低いわる数から");
const QString ClassTroubleCaption = QStringLiteral("まちがえることの多い問題（まちがえた・あとで正解した）");
const QString ReadingText = QStringLiteral("%1 を読んでいます…");
const QString CountsText = QStringLiteral("%1人・%2ファイル");
const QString EmptyListText = QStringLiteral("ありません");
const QString UnreadableFolderText = QStringLiteral("%1 を読めませんでした。");
const QString PupilCaption = QStringLiteral("%1 さん");
const QString CsvFileName = QStringLiteral("記録のまとめ_%1.csv");
const QString CsvFilter = QStringLiteral("CSV (*.csv)");
const QString CsvFailedMessage = QStringLiteral("CSV を書き出せませんでした。");
const QString OpenFolderFailedMessage = QStringLiteral("フォルダを開けませんでした。");
const QString PdfFailedMessage = QStringLiteral("PDF に保存できませんでした。");
const QString FolderAndReason = QStringLiteral("%1\n\n%2");
const QString NoFileManagerReason =
    QStringLiteral("フォルダを開くアプリケーションが、このコンピュータで見つかりませんでした。"
                   "上のパスを選んでコピーし、ファイルを見るアプリケーションで開いてください。");

// The pupil's name, beside the pupil's tabs, is drawn at this size.
constexpr int NamePixels = 24;
// The class table shows at least this many pupils at 1024 × 768, its rows
// this much taller than their text.
constexpr int ShownPupils = 20;
constexpr int ClassRowPadding = 2;
// The least height of the pupil's tabs beneath the class table.
constexpr int DetailLeastPixels = 120;
// The class by level: 35 pupils fit a window of 1024 × 740.
constexpr int LevelTablePixels = 13;
constexpr int LevelRowPixels = 16;
constexpr int LegendPixels = 13;
// Small enough for a small screen, large enough for the buttons and a table.
constexpr int MinimumWidth = 800;
constexpr int MinimumHeight = 560;
// A folder read faster than this never shows its progress bar.
constexpr int ProgressDelayMilliseconds = 300;
// After the first tick, the progress bar is refreshed at this interval.
constexpr int ProgressStepMilliseconds = 100;

QLabel* AddLabel(QWidget* parent, QBoxLayout* layout, int pixels, bool bold)
{
    // The label is owned by the parent and uses the window's text face, at the given size and
    // weight.
    auto* label = new QLabel(parent);
    label->setFont(MakeFont(Face::PGothic, pixels, bold));
    layout->addWidget(label);
    return label;
}

// The rows of a sorted table in the order shown, as rows of its model.
QList<int> ShownOrder(const QTableView* view)
{
    // The cast holds only for tables made by AddTable, whose model is a QSortFilterProxyModel.
    const auto* proxy = static_cast<const QSortFilterProxyModel*>(view->model());
    QList<int> order;
    // Each shown row is mapped back through column 0 to its model row; for example, {3, 0, 1, 2}
    // means model row 3 is shown first.
    for (int row = 0; row < proxy->rowCount(); ++row)
        order << proxy->mapToSource(proxy->index(row, 0)).row();
    return order;
}

// The row of a model's row in the sorted table.
int ShownRow(const QTableView* view, int row)
{
    const auto* proxy = static_cast<const QSortFilterProxyModel*>(view->model());
    // The inverse of ShownOrder for one row; a row outside the model gives an invalid index and so
    // -1.
    return proxy->mapFromSource(proxy->sourceModel()->index(row, 0)).row();
}

} // namespace

QString AskCsvPath(QWidget* parent, const QString& suggested)
{
    // ExportCsv treats an empty answer as nothing to write.
    return AskSavePath(parent, ExportCaption, suggested, CsvFilter);
}

SummaryWindow::SummaryWindow(const Files& files, Folder folder, QWidget* parent, const SummaryServices& services)
    : QDialog(parent), files_(files), folder_(std::move(folder)), keptFolders_{folder_.path}, services_(services)
{
    setObjectName(QStringLiteral("SummaryWindow"));
    setWindowTitle(SummaryCaption);
    // A window of its own that can be maximised, not a fixed dialog.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(MinimumWidth, MinimumHeight);
    StyleSummaryWindow(this);
    // Over the viewer it was opened from, at its size.
    if (parent)
        setGeometry(parent->geometry());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(SummaryMarginPixels, SummaryMarginPixels, SummaryMarginPixels, SummaryMarginPixels);
    // The folder and its counts on a line of their own, so that the
    // buttons never squeeze them out.
    auto* facts = new QHBoxLayout;
    root->addLayout(facts);
    // Elided in the middle, so a long path keeps both its start and its end.
    status_ = new ElidedLabel(this, Qt::ElideMiddle);
    status_->setObjectName(QStringLiteral("Status"));
    facts->addWidget(status_, 1);
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("Counts"));
    facts->addWidget(counts_);
    skippedButton_ = new QPushButton(this);
    skippedButton_->setObjectName(QStringLiteral("SkippedButton"));
    skippedButton_->setToolTip(SkippedButtonCaption);
    facts->addWidget(skippedButton_);
    // Shown by ShowSummary only when files, lines or other entries were left out.
    skippedButton_->hide();
    auto* top = new QHBoxLayout;
    root->addLayout(top);
    top->addStretch(1);
    exportButton_ = AddButton(this, top, ExportCaption);
    printButton_ = AddButton(this, top, PrintCaption);
    sheetButton_ = AddButton(this, top, PracticeSheetCaption);
    QPushButton* openButton = AddButton(this, top, OpenFolderCaption);
    QPushButton* aboutButton = AddButton(this, top, AboutButtonCaption);
    aboutButton->setObjectName(QStringLiteral("AboutButton"));
    aboutButton->setToolTip(AboutCaption);
    aboutButton->setAccessibleName(AboutCaption);
    aboutButton->setFixedWidth(aboutButton->minimumHeight());
    QPushButton* closeButton = AddButton(this, top, CloseCaption);
    // Disabled until a summary has been read; ShowSummary enables them.
    exportButton_->setEnabled(false);
    printButton_->setEnabled(false);
    sheetButton_->setEnabled(false);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress"));
    // Hidden until ShowProgress first runs.
    progress_->hide();
    root->addWidget(progress_);

    pages_ = new QTabWidget(this);
    pages_->setFont(MakeFont(Face::PGothic, SummaryTextPixels, true));
    classPage_ = MakeClassPage();
    pages_->addTab(classPage_, ClassPageCaption);
    pages_->addTab(MakeClassLevelPage(), ClassLevelPageCaption);
    pages_->addTab(MakeDivisorPage(), DivisorPageCaption);
    // Beside the pages' tabs, where it takes no room from the tables.
    period_ = new PeriodChooser(services_.today, pages_);
    period_->setFont(MakeFont(Face::PGothic, SummaryTextPixels, false));
    pages_->setCornerWidget(period_, Qt::TopRightCorner);
    root->addWidget(pages_, 1);
    // Each change of period runs ShowPeriod, which refills every table.
    connect(period_, &PeriodChooser::changed, this, &SummaryWindow::ShowPeriod);
    saved_ = new SavedLine(this);
    root->addWidget(saved_);
    connect(saved_, &SavedLine::openFolder, this, &SummaryWindow::OpenFolderAt);

    connect(skippedButton_, &QPushButton::clicked, this, [this] {
        if (summary_)
            SkippedList(*summary_, this).exec();
    });
    connect(exportButton_, &QPushButton::clicked, this, &SummaryWindow::ExportCsv);
    connect(printButton_, &QPushButton::clicked, this, &SummaryWindow::Print);
    connect(sheetButton_, &QPushButton::clicked, this, &SummaryWindow::OpenPracticeSheet);
    connect(openButton, &QPushButton::clicked, this, [this] { OpenFolderAt(folder_.path); });
    connect(aboutButton, &QPushButton::clicked, this, [this] { ShowAbout(this); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // The status line shows the reading text until ShowSummary replaces it.
    StartReading();
}

// Setting cancel makes the progress callback set up in StartReading return false, which is the
// reader's signal to stop.
SummaryWindow::~SummaryWindow()
{
    // Not waited for: on a share that stopped answering the file being read
    // may hold its thread for as long as the share is away. The reading
    // stops after the files it is reading; it holds its own copy of the
    // folder and a share of the progress, and the program's Files outlives
    // it (the program ends without destroying what such a thread uses).
    reading_->cancel = true;
}

QTableView* SummaryWindow::AddTable(SummaryTableModel* model, const QString& name)
{
    // The proxy is a child of the model, so it goes when the model goes; its sort role makes
    // sorting use each cell's sort key.
    auto* proxy = new QSortFilterProxyModel(model);
    proxy->setSourceModel(model);
    proxy->setSortRole(SummaryTableModel::SortRole);
    // Made without a parent; the view takes one when it is added to a layout, splitter or tab
    // widget.
    auto* view = new QTableView;
    view->setObjectName(name);
    view->setModel(proxy);
    view->setFont(MakeFont(Face::PGothic, SummaryTextPixels, false));
    view->horizontalHeader()->setFont(MakeFont(Face::PGothic, SummaryTextPixels, true));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    // The view owns the delegate, which frames the outlined cells.
    view->setItemDelegate(new SummaryCellDelegate(view));
    // Tab goes on to the next control; the arrow keys move inside.
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    // Columns fit their contents, and the last one takes up what is left unless a caller turns
    // that off.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    // Unsorted until the teacher picks a column: the rows' own order.
    constexpr int NoColumn = -1;
    // The indicator is set before sorting is enabled, so enabling it sorts by no column; -1 means
    // none.
    view->horizontalHeader()->setSortIndicator(NoColumn, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    // An empty list says so, once it is filled.
    auto* empty = new QLabel(EmptyListText, view->viewport());
    empty->setObjectName(QStringLiteral("EmptyNote"));
    empty->hide();
    auto* centre = new QVBoxLayout(view->viewport());
    centre->addWidget(empty, 0, Qt::AlignCenter);
    // This is checked on every reset, and SetRows is the only way the rows change.
    connect(model, &QAbstractItemModel::modelReset, empty, [model, empty] { empty->setVisible(model->rowCount() == 0); });
    return view;
}

QWidget* SummaryWindow::MakeClassPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    classSplit_ = new QSplitter(Qt::Vertical, page);
    classSplit_->setObjectName(QStringLiteral("ClassSplit"));
    // Neither part of the splitter can be dragged shut.
    classSplit_->setChildrenCollapsible(false);
    layout->addWidget(classSplit_);
    classModel_ = new SummaryTableModel(ClassTitles(), this);
    classTable_ = AddTable(classModel_, QStringLiteral("ClassTable"));
    classSplit_->addWidget(classTable_);
    // Rows close together, so that a class shows at once.
    classTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font's line height plus the padding, and rows are fixed so that every
    // row is alike.
    const int rowPixels = classTable_->fontMetrics().height() + ClassRowPadding;
    classTable_->verticalHeader()->setMinimumSectionSize(rowPixels);
    classTable_->verticalHeader()->setDefaultSectionSize(rowPixels);

    // The chosen pupil beneath the class, each view at the full width.
    // A long name is cut short rather than widening the window; the scroll
    // bar always there, so that its coming never pushes the last column out.
    classTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    classTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The name column takes the spare width; with the last section not stretched, the last column
    // stays as wide as its contents.
    classTable_->horizontalHeader()->setStretchLastSection(false);
    auto* detail = new QTabWidget(classSplit_);
    detail_ = detail;
    detail->setFont(MakeFont(Face::PGothic, SummaryTextPixels, true));
    classSplit_->addWidget(detail);
    // The pupil's views give up height to the class first; a taller
    // window gives it to them.
    detail->setMinimumHeight(DetailLeastPixels);
    // Splitter index 1 is the pupil's tabs, the only part given extra height on a resize.
    classSplit_->setStretchFactor(1, 1);
    // The name beside the pupil's tabs, where it takes no height.
    pupilName_ = new ElidedLabel(detail);
    pupilName_->setFont(MakeFont(Face::PGothic, NamePixels, true));
    pupilName_->setObjectName(QStringLiteral("PupilName"));
    // A least width of 24 × 20 / 2 = 240 pixels.
    pupilName_->setMinimumWidth(NamePixels * ShownPupils / 2);
    detail->setCornerWidget(pupilName_, Qt::TopRightCorner);
    levelModel_ = new SummaryTableModel(LevelTitles(), this);
    levelTable_ = AddTable(levelModel_, QStringLiteral("LevelTable"));
    detail->addTab(levelTable_, LevelPageCaption);
    detail->addTab(MakeChartPage(), ChartPageCaption);
    troubleModel_ = new SummaryTableModel(TroubleTitles(), this);
    detail->addTab(AddTable(troubleModel_, QStringLiteral("TroubleTable")), TroubleCaption);

    // A change of current row, by mouse or by keys, shows that pupil; the index is the proxy's,
    // and ShowPupil maps it back.
    connect(classTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &SummaryWindow::ShowPupil);
    return page;
}

void SummaryWindow::DivideClassPage()
{
    // The table's height covers at most ShownPupils rows: 12 pupils take 12 rows, while 30 take
    // only 20 and the rest scroll.
    const int rows = std::min(ShownPupils, classModel_->rowCount());
    const int frame = 2 * classTable_->frameWidth();
    const int table = frame + classTable_->horizontalHeader()->sizeHint().height()
        + rows * classTable_->verticalHeader()->defaultSectionSize();
    const int whole = classSplit_->height();
    // Not laid out yet: the splitter's own division.
    if (whole <= table)
        return;
    // The handle's width comes out of what is left; for example, a 700-pixel splitter with a
    // 450-pixel table leaves 250 pixels less the handle for the pupil's tabs.
    classSplit_->setSizes({table, std::max(0, whole - table - classSplit_->handleWidth())});
}

// The chart of one level or all, its trend in words beneath.
QWidget* SummaryWindow::MakeChartPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* choice = new QHBoxLayout;
    layout->addLayout(choice);
    AddLabel(page, choice, SummaryTextPixels, false)->setText(LevelTitle);
    chartLevel_ = new QComboBox(page);
    chartLevel_->setObjectName(QStringLiteral("ChartLevel"));
    chartLevel_->setFont(MakeFont(Face::PGothic, SummaryTextPixels, false));
    // Each item's data is its level, with AllLevels first, so currentData gives the level to
    // chart.
    chartLevel_->addItem(LevelName(AllLevels), AllLevels);
    for (int level = FirstLevel; level <= LastLevel; ++level)
        chartLevel_->addItem(LevelName(level), level);
    choice->addWidget(chartLevel_);
    choice->addStretch(1);
    chart_ = new QChartView(page);
    chart_->setObjectName(QStringLiteral("PupilChart"));
    chart_->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(chart_, 1);
    trend_ = AddLabel(page, layout, SummaryTextPixels, false);
    trend_->setObjectName(QStringLiteral("PupilTrend"));
    trend_->setWordWrap(true);
    // The current pupil is redrawn at the new level; ShowPupilAt ignores the call before a summary
    // exists.
    connect(chartLevel_, &QComboBox::currentIndexChanged, this, [this] { ShowPupilAt(pupil_); });
    return page;
}

QWidget* SummaryWindow::MakeClassLevelPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    classLevelModel_ = new SummaryTableModel(ClassLevelTitles(), this);
    classLevelTable_ = AddTable(classLevelModel_, QStringLiteral("ClassLevelTable"));
    // A smaller font and shorter fixed rows than the other tables.
    classLevelTable_->setFont(MakeFont(Face::PGothic, LevelTablePixels, false));
    classLevelTable_->horizontalHeader()->setFont(MakeFont(Face::PGothic, LevelTablePixels, true));
    classLevelTable_->verticalHeader()->setMinimumSectionSize(LevelRowPixels);
    classLevelTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    classLevelTable_->verticalHeader()->setDefaultSectionSize(LevelRowPixels);
    classLevelTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    classLevelTable_->horizontalHeader()->setStretchLastSection(false);
    // A cell is the choice, and its colour stays readable.
    classLevelTable_->setSelectionBehavior(QAbstractItemView::SelectItems);
    classLevelTable_->setAlternatingRowColors(false);
    layout->addWidget(classLevelTable_, 1);
    QLabel* legend = AddLabel(page, layout, LegendPixels, false);
    legend->setObjectName(QStringLiteral("StuckLegend"));
    legend->setText(StuckLegend);
    // A click, not a change of current cell, opens the pupil, so the arrow keys can move inside
    // the table without leaving the page.
    connect(classLevelTable_, &QTableView::clicked, this, &SummaryWindow::OpenPupilAtLevel);
    return page;
}

QWidget* SummaryWindow::MakeDivisorPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* choice = new QHBoxLayout;
    layout->addLayout(choice);
    AddLabel(page, choice, SummaryTextPixels, true)->setText(DivisorCaption);
    choice->addSpacing(SummaryTextPixels);
    AddLabel(page, choice, SummaryTextPixels, false)->setText(LevelTitle);
    divisorLevel_ = new QComboBox(page);
    divisorLevel_->setObjectName(QStringLiteral("DivisorLevel"));
    divisorLevel_->setFont(MakeFont(Face::PGothic, SummaryTextPixels, false));
    // The same level items as the chart's choice, starting with all levels.
    divisorLevel_->addItem(LevelName(AllLevels), AllLevels);
    for (int level = FirstLevel; level <= LastLevel; ++level)
        divisorLevel_->addItem(LevelName(level), level);
    choice->addWidget(divisorLevel_);
    choice->addStretch(1);

    auto* tables = new QHBoxLayout;
    layout->addLayout(tables, 1);
    divisorModel_ = new SummaryTableModel(DivisorTitles(), this);
    divisorTable_ = AddTable(divisorModel_, QStringLiteral("DivisorTable"));
    tables->addWidget(divisorTable_, 1);
    auto* problems = new QVBoxLayout;
    tables->addLayout(problems, 1);
    AddLabel(page, problems, SummaryTextPixels, true)->setText(ClassTroubleCaption);
    classTroubleModel_ = new SummaryTableModel(TroubleTitles(), this);
    problems->addWidget(AddTable(classTroubleModel_, QStringLiteral("ClassTroubleTable")), 1);
    AddLabel(page, layout, LegendPixels, false)->setText(FewDivisorsLegend);
    // The new index goes to ShowDivisors, which refills both the divisor table and the class's
    // problems.
    connect(divisorLevel_, &QComboBox::currentIndexChanged, this, &SummaryWindow::ShowDivisors);
    return page;
}

void SummaryWindow::StartReading()
{
    status_->SetText(ReadingText.arg(Label()));
    // Connected before the future is set, so even a read that finishes at once still reaches
    // ShowSummary.
    connect(&watcher_, &QFutureWatcher<Result>::finished, this, [this] {
        progressTimer_.stop();
        progress_->hide();
        // Taken, not copied: the counts of a school are large.
        ShowSummary(watcher_.future().takeResult());
    });
    connect(&progressTimer_, &QTimer::timeout, this, &SummaryWindow::ShowProgress);

    // The thread captures the shared Reading, a pointer to Files and a copy of the folder, but not
    // this, so it can go on after the window is gone.
    const std::shared_ptr<Reading> reading = reading_;
    const Files* files = &files_;
    watcher_.setFuture(QtConcurrent::run([reading, files, folder = folder_]() -> Result {
        return ReadClassSummary(*files, folder, {.keep = Keep::Days}, [&reading](int done, int total) {
            // Progress is stored where ShowProgress reads it on the window's thread.
            reading->done = done;
            reading->total = total;
            return !reading->cancel;
        });
    }));
    // A repeating timer: its first timeout comes after ProgressDelayMilliseconds, and ShowProgress
    // then shortens the interval.
    progressTimer_.start(ProgressDelayMilliseconds);
}

void SummaryWindow::ShowProgress()
{
    progressTimer_.setInterval(ProgressStepMilliseconds);
    // The maximum is kept at 1 or more, since a maximum of 0 would turn the bar into a busy
    // indicator.
    progress_->setMaximum(std::max(1, reading_->total.load()));
    progress_->setValue(reading_->done);
    progress_->show();
}

void SummaryWindow::ShowSummary(Result summary)
{
    // On failure any summary is dropped, and the status shows the folder with the error's detail
    // on a line of its own.
    if (!summary) {
        summary_.reset();
        status_->SetText(UnreadableFolderText.arg(Label()) + QLatin1Char('\n') + summary.error().detail);
        // ready is emitted whether or not the folder could be read.
        emit ready();
        return;
    }
    summary_ = std::move(*summary);
    // Every pupil's counts are gone through, side by side.
    wholes_ = MapParts(std::size_t(summary_->pupils.size()),
                       [&pupils = summary_->pupils](std::size_t i) { return OverviewOf(pupils.at(qsizetype(i))); });
    status_->SetText(Label());
    counts_->setText(CountsText.arg(summary_->pupils.size()).arg(summary_->filesRead));
    // The count of what could not be read on the button that lists it.
    skippedButton_->setText(UnreadText.arg(summary_->unreadFiles).arg(summary_->unreadLines));
    // Shown when anything at all was left out.
    skippedButton_->setVisible(summary_->unreadFiles > 0 || summary_->unreadLines > 0 || !summary_->skipped.empty());
    period_->SetRecordedDays(RecordedDays(*summary_));
    exportButton_->setEnabled(true);
    printButton_->setEnabled(true);
    sheetButton_->setEnabled(true);

    // The first pupil in the summary is shown, and ShowPeriod fills the tables before row 0 is
    // selected.
    pupil_ = 0;
    ShowPeriod();
    // Run after the class rows are filled, so that the row count is known; before the first layout
    // it leaves the splitter as it is.
    DivideClassPage();
    if (!summary_->pupils.isEmpty())
        classTable_->selectRow(0);
    emit ready();
}

void SummaryWindow::ShowPeriod()
{
    range_ = period_->Range();
    if (!summary_)
        return;
    // The two tables of the whole class go through every pupil's counts:
    // side by side, on two processors where there are two.
    QFuture<QList<SummaryRow>> levelRows =
        QtConcurrent::run([summary = &*summary_, range = range_] { return ClassLevelRows(*summary, range); });
    classModel_->SetRows(ClassRows(*summary_, range_, &wholes_));
    classLevelModel_->SetRows(levelRows.result());
    // The divisor tables follow the level chosen at present.
    ShowDivisors(divisorLevel_->currentIndex());
    if (pupil_ < summary_->pupils.size()) {
        // Selecting the row again shows the pupil, unless it was selected
        // still.
        const int shown = pupilsShown_;
        // pupilsShown_ counts the calls to ShowPupilAt; when selecting the row changes nothing,
        // ShowPupilAt is called here so the pupil's views follow the new period.
        SelectPupil(pupil_);
        if (pupilsShown_ == shown)
            ShowPupilAt(pupil_);
    }
}

void SummaryWindow::ShowPupil(const QModelIndex& current)
{
    const auto* proxy = static_cast<const QSortFilterProxyModel*>(classTable_->model());
    ShowPupilAt(proxy->mapToSource(current).row());
}

void SummaryWindow::ShowPupilAt(int row)
{
    // A row outside the summary, including the -1 of an invalid index, is ignored.
    if (!summary_ || row < 0 || row >= summary_->pupils.size())
        return;
    pupil_ = row;
    ++pupilsShown_;
    const PupilSummary& pupil = summary_->pupils.at(row);
    pupilName_->SetText(PupilCaption.arg(pupil.name));
    levelModel_->SetRows(LevelRows(pupil, range_));
    troubleModel_->SetRows(TroubleRows(pupil, range_));
    const int level = chartLevel_->currentData().toInt();
    QChart* old = chart_->chart();
    // setChart releases the old chart without deleting it, so it is deleted here only once the
    // view holds the new one.
    chart_->setChart(MakePupilChart(pupil, range_, level));
    delete old;
    trend_->setText(TrendSentence(HalvesOf(pupil, TrendOf(pupil, level, range_), level, range_)));
}

void SummaryWindow::SelectPupil(int pupil)
{
    // The summary's index is first mapped to its shown row, since the table may be sorted.
    const int row = ShownRow(classTable_, pupil);
    classTable_->selectRow(row);
    classTable_->scrollTo(classTable_->model()->index(row, 0));
}

void SummaryWindow::OpenPupilAtLevel(const QModelIndex& cell)
{
    const auto* proxy = static_cast<const QSortFilterProxyModel*>(classLevelTable_->model());
    // The clicked cell's row is mapped back to the pupil's index in the summary.
    const int pupil = proxy->mapToSource(cell).row();
    if (!summary_ || pupil < 0 || pupil >= summary_->pupils.size())
        return;
    // A level's cell, or the mark of the level the pupil is stuck at.
    int level = AllLevels;
    // Columns from FirstLevelColumn onward map to levels in order, column 2 to FirstLevel; the
    // name column, or a mark cell with no stuck level, keeps all levels.
    if (cell.column() >= FirstLevelColumn)
        level = cell.column() - FirstLevelColumn + FirstLevel;
    else if (cell.column() == StuckColumn)
        level = LevelsOf(summary_->pupils.at(pupil), range_).StuckLevel().value_or(AllLevels);
    pages_->setCurrentWidget(classPage_);
    {
        // The pupil is shown once, at the level.
        const QSignalBlocker blocked(chartLevel_);
        chartLevel_->setCurrentIndex(chartLevel_->findData(level));
    }
    SelectPupil(pupil);
    // Called even when selecting the row already showed the pupil, so the level set above is
    // charted.
    ShowPupilAt(pupil);
    detail_->setCurrentWidget(levelTable_);
    if (level == AllLevels)
        return;
    const QList<SummaryRow>& rows = levelModel_->Rows();
    for (int row = 0; row < rows.size(); ++row)
        if (rows.at(row).at(0).sortKey.toInt() == level) {
            levelTable_->setFocus();
            levelTable_->selectRow(ShownRow(levelTable_, row));
        }
}

void SummaryWindow::ShowDivisors(int choice)
{
    if (!summary_)
        return;
    // choice is an index in the combo box, and its data is the level, which may be AllLevels.
    const int level = divisorLevel_->itemData(choice).toInt();
    divisorModel_->SetRows(DivisorRows(*summary_, level, range_));
    classTroubleModel_->SetRows(ClassTroubleRows(*summary_, level, range_));
}

void SummaryWindow::ExportCsv()
{
    // The suggested file is in the Documents folder, with today's date in ISO form in its name.
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(CsvFileName.arg(services_.today().toString(Qt::ISODate)));
    const QString path = services_.csvPath(this, suggested);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty() || !summary_)
        return;
    // The CSV covers the period shown.
    const FileResult<> written = WriteTeacherFile(path, SummaryCsv(*summary_, range_), Kept());
    if (!written) {
        ShowFailure(this, SummaryCaption, CsvFailedMessage, written.error().detail);
        return;
    }
    // The saved line shows the path, and its openFolder signal leads to OpenFolderAt.
    saved_->Show(path);
}

void SummaryWindow::Print()
{
    if (!summary_)
        return;
    // The page shown: the pupil of the class page, or the page itself.
    PrintPart shown = PrintPart::Pupil;
    // QList::value gives a default pupil, with an empty name, when pupil_ is not a pupil's index.
    QString shownText = PupilCaption.arg(summary_->pupils.value(pupil_).name);
    if (pages_->currentIndex() != pages_->indexOf(classPage_)) {
        // The page is compared with the class-by-level table's parent, the page MakeClassLevelPage
        // built; any other page is taken as the divisors.
        shown = pages_->currentWidget() == classLevelTable_->parentWidget() ? PrintPart::ClassLevels
                                                                          : PrintPart::Divisors;
        shownText = pages_->tabText(pages_->currentIndex());
    }
    PrintChoiceDialog choice(shown, shownText, this);
    if (choice.exec() != QDialog::Accepted)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // When the sheets service returns false, nothing is printed.
    if (!services_.sheets.printer(printer, this))
        return;
    // Page bounds are passed only when a range of pages was chosen; otherwise 0 leaves them open.
    const bool range = printer.printRange() == QPrinter::PageRange;
    const PrintView view{.range = range_,
                         .periodText = period_->Text(),
                         .pupilOrder = ShownOrder(classTable_),
                         .levelOrder = ShownOrder(classLevelTable_),
                         .divisorOrder = ShownOrder(divisorTable_),
                         .divisorLevel = divisorLevel_->currentData().toInt(),
                         .chartLevel = choice.ChartLevel(),
                         .part = choice.Part(),
                         .pupil = pupil_,
                         .firstPage = range ? printer.fromPage() : 0,
                         .lastPage = range ? printer.toPage() : 0};
    const FileResult<Printout> printed = PrintOrSave(printer, Kept(), [&](QPagedPaintDevice& device) {
        return PrintSummary(device, *summary_, Label(), view);
    });
    // A failure to write the file is reported with its detail, pages that could not be drawn get a
    // warning, and a saved file is shown on the saved line.
    if (!printed)
        ShowFailure(this, SummaryCaption, PdfFailedMessage, printed.error().detail);
    else if (!printed->drawn)
        QMessageBox::warning(this, SummaryCaption, PrintFailedMessage);
    else if (!printed->savedTo.isEmpty())
        saved_->Show(printed->savedTo);
}

void SummaryWindow::OpenPracticeSheet()
{
    if (!summary_)
        return;
    // The dialog gets the period and pupil shown, and the same kept folders as the window's other
    // writes.
    PracticeSheetDialog dialog(files_, Kept(), *summary_, range_, pupil_, services_.today, this, services_.sheets);
    connect(&dialog, &PracticeSheetDialog::saved, saved_, &SavedLine::Show);
    dialog.exec();
}

QString SummaryWindow::Label() const
{
    return FolderLabel(folder_);
}

KeptFiles SummaryWindow::Kept() const
{
    return RecordFilesKept(keptFolders_);
}

void SummaryWindow::OpenFolderAt(const QString& path)
{
    // When openUrl fails, the message says whether the folder is gone or no application could open
    // it.
    if (services_.openUrl(QUrl::fromLocalFile(path)))
        return;
    const QString reason = QFileInfo(path).isDir() ? NoFileManagerReason : NoFolderReason;
    ShowFailure(this, SummaryCaption, OpenFolderFailedMessage, FolderAndReason.arg(path, reason));
}

} // namespace portena
