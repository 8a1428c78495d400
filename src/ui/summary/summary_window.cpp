#include "ui/summary/summary_window.h"

#include "board/fonts.h"
#include "records/class_figures.h"
#include "problems/levels.h"
#include "records/summary_csv.h"
#include "ui/summary/skipped_list.h"
#include "ui/layout_table.h"
#include "ui/summary/pupil_chart.h"
#include "ui/summary/summary_print.h"
#include "ui/summary/summary_tables.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace portena {

namespace {

const QString ExportCaption = QStringLiteral("CSV に書き出す");
const QString PrintCaption = QStringLiteral("印刷");
const QString OpenFolderCaption = QStringLiteral("フォルダを開く");
const QString CloseCaption = QStringLiteral("とじる");
const QString ClassPageCaption = QStringLiteral("クラス");
const QString DivisorPageCaption = QStringLiteral("よくまちがえる問題");
const QString LevelPageCaption = QStringLiteral("レベルごと");
const QString ChartPageCaption = QStringLiteral("日ごとのグラフ");
const QString TroubleCaption = QStringLiteral("まちがえた問題・あとで正解した問題");
const QString DivisorCaption = QStringLiteral("1回目の正答率が低いわる数から");
const QString ReadingText = QStringLiteral("%1 を読んでいます…");
const QString ReadText = QStringLiteral("%1　%2人・%3ファイル");
const QString FolderLabel = QStringLiteral("%1（%2）");
const QString UnreadableFolderText = QStringLiteral("%1 を読めませんでした。");
const QString PupilCaption = QStringLiteral("%1 さん");
const QString CsvFileName = QStringLiteral("記録のまとめ_%1.csv");
const QString CsvFilter = QStringLiteral("CSV (*.csv)");
const QString CsvFailedMessage = QStringLiteral("CSV を書き出せませんでした。");
const QString PrintFailedMessage = QStringLiteral("印刷できませんでした。");
const QString OpenFolderFailedMessage = QStringLiteral("フォルダを開けませんでした。");

constexpr int ButtonPixels = 24;
constexpr int TextPixels = 18;
constexpr int NamePixels = 24;
constexpr int ButtonHeight = 52;
constexpr int ClassTableStretch = 2;
constexpr int DetailStretch = 3;
// A folder read faster than this never shows its progress bar.
constexpr int ProgressDelayMilliseconds = 300;
constexpr int ProgressStepMilliseconds = 100;

QColor ColorOf(Rgb rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

QPushButton* AddButton(QWidget* parent, QHBoxLayout* row, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setFont(MakeFont(Face::Gothic, ButtonPixels, false));
    button->setMinimumHeight(ButtonHeight);
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

QLabel* AddLabel(QWidget* parent, QBoxLayout* layout, int pixels, bool bold)
{
    auto* label = new QLabel(parent);
    label->setFont(MakeFont(Face::PGothic, pixels, bold));
    layout->addWidget(label);
    return label;
}

} // namespace

SummaryWindow::SummaryWindow(const Files& files, Folder folder, QWidget* parent)
    : QDialog(parent), files_(files), folder_(std::move(folder))
{
    setObjectName(QStringLiteral("SummaryWindow"));
    setWindowTitle(SummaryCaption);
    setFont(MakeFont(Face::PGothic, TextPixels, false));
    QPalette colors = palette();
    colors.setColor(QPalette::Window, ColorOf(LightYellow));
    colors.setColor(QPalette::AlternateBase, ColorOf(LightCyan));
    setPalette(colors);
    setAutoFillBackground(true);
    // Over the viewer it was opened from, at its size.
    if (parent)
        setGeometry(parent->geometry());

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setWordWrap(true);
    top->addWidget(status_, 1);
    skippedButton_ = AddButton(this, top, SkippedButtonCaption);
    skippedButton_->setObjectName(QStringLiteral("SkippedButton"));
    skippedButton_->hide();
    exportButton_ = AddButton(this, top, ExportCaption);
    printButton_ = AddButton(this, top, PrintCaption);
    QPushButton* openButton = AddButton(this, top, OpenFolderCaption);
    QPushButton* closeButton = AddButton(this, top, CloseCaption);
    exportButton_->setEnabled(false);
    printButton_->setEnabled(false);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress"));
    progress_->hide();
    root->addWidget(progress_);

    auto* pages = new QTabWidget(this);
    pages->setFont(MakeFont(Face::PGothic, TextPixels, true));
    pages->addTab(MakeClassPage(), ClassPageCaption);
    pages->addTab(MakeDivisorPage(), DivisorPageCaption);
    root->addWidget(pages, 1);

    connect(skippedButton_, &QPushButton::clicked, this, [this] {
        if (summary_)
            SkippedList(*summary_, this).exec();
    });
    connect(exportButton_, &QPushButton::clicked, this, &SummaryWindow::ExportCsv);
    connect(printButton_, &QPushButton::clicked, this, &SummaryWindow::Print);
    connect(openButton, &QPushButton::clicked, this, &SummaryWindow::OpenFolder);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    StartReading();
}

SummaryWindow::~SummaryWindow()
{
    // The reading threads stop after the files they are reading. A future
    // whose result was taken is no longer running, and waiting for it would
    // never end.
    reading_->cancel = true;
    if (watcher_.isRunning())
        watcher_.waitForFinished();
}

QTableView* SummaryWindow::AddTable(SummaryTableModel* model, const QString& name)
{
    auto* proxy = new QSortFilterProxyModel(model);
    proxy->setSourceModel(model);
    proxy->setSortRole(SummaryTableModel::SortRole);
    auto* view = new QTableView;
    view->setObjectName(name);
    view->setModel(proxy);
    view->setFont(MakeFont(Face::PGothic, TextPixels, false));
    view->horizontalHeader()->setFont(MakeFont(Face::PGothic, TextPixels, true));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    // Unsorted until the teacher picks a column: the rows' own order.
    constexpr int NoColumn = -1;
    view->horizontalHeader()->setSortIndicator(NoColumn, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    return view;
}

QWidget* SummaryWindow::MakeClassPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    classModel_ = new SummaryTableModel(ClassTitles(), this);
    classTable_ = AddTable(classModel_, QStringLiteral("ClassTable"));
    layout->addWidget(classTable_, ClassTableStretch);

    // The chosen pupil beneath the class, each view at the full width.
    pupilName_ = AddLabel(page, layout, NamePixels, true);
    pupilName_->setObjectName(QStringLiteral("PupilName"));
    auto* detail = new QTabWidget(page);
    detail->setFont(MakeFont(Face::PGothic, TextPixels, true));
    layout->addWidget(detail, DetailStretch);
    levelModel_ = new SummaryTableModel(LevelTitles(), this);
    detail->addTab(AddTable(levelModel_, QStringLiteral("LevelTable")), LevelPageCaption);
    chart_ = new QChartView;
    chart_->setObjectName(QStringLiteral("PupilChart"));
    chart_->setRenderHint(QPainter::Antialiasing);
    detail->addTab(chart_, ChartPageCaption);
    troubleModel_ = new SummaryTableModel(TroubleTitles(), this);
    detail->addTab(AddTable(troubleModel_, QStringLiteral("TroubleTable")), TroubleCaption);

    connect(classTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &SummaryWindow::ShowPupil);
    return page;
}

QWidget* SummaryWindow::MakeDivisorPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* choice = new QHBoxLayout;
    layout->addLayout(choice);
    AddLabel(page, choice, TextPixels, true)->setText(DivisorCaption);
    choice->addSpacing(TextPixels);
    AddLabel(page, choice, TextPixels, false)->setText(LevelTitle);
    divisorLevel_ = new QComboBox(page);
    divisorLevel_->setObjectName(QStringLiteral("DivisorLevel"));
    divisorLevel_->setFont(MakeFont(Face::PGothic, TextPixels, false));
    divisorLevel_->addItem(LevelName(AllLevels), AllLevels);
    for (int level = FirstLevel; level <= LastLevel; ++level)
        divisorLevel_->addItem(LevelName(level), level);
    choice->addWidget(divisorLevel_);
    choice->addStretch(1);

    divisorModel_ = new SummaryTableModel(DivisorTitles(), this);
    layout->addWidget(AddTable(divisorModel_, QStringLiteral("DivisorTable")), 1);
    connect(divisorLevel_, &QComboBox::currentIndexChanged, this, &SummaryWindow::ShowDivisors);
    return page;
}

void SummaryWindow::StartReading()
{
    status_->setText(ReadingText.arg(Label()));
    connect(&watcher_, &QFutureWatcher<Result>::finished, this, [this] {
        progressTimer_.stop();
        progress_->hide();
        // Taken, not copied: the counts of a school are large.
        ShowSummary(watcher_.future().takeResult());
    });
    connect(&progressTimer_, &QTimer::timeout, this, &SummaryWindow::ShowProgress);

    const std::shared_ptr<Reading> reading = reading_;
    const Files* files = &files_;
    watcher_.setFuture(QtConcurrent::run([reading, files, folder = folder_]() -> Result {
        return ReadClassSummary(*files, folder, {.keep = Keep::Days}, [&reading](int done, int total) {
            reading->done = done;
            reading->total = total;
            return !reading->cancel;
        });
    }));
    progressTimer_.start(ProgressDelayMilliseconds);
}

void SummaryWindow::ShowProgress()
{
    progressTimer_.setInterval(ProgressStepMilliseconds);
    progress_->setMaximum(std::max(1, reading_->total.load()));
    progress_->setValue(reading_->done);
    progress_->show();
}

void SummaryWindow::ShowSummary(Result summary)
{
    if (!summary) {
        summary_.reset();
        status_->setText(UnreadableFolderText.arg(Label()) + QLatin1Char('\n') + summary.error().detail);
        emit ready();
        return;
    }
    summary_ = std::move(*summary);
    QString status = ReadText.arg(Label()).arg(summary_->pupils.size()).arg(summary_->filesRead);
    if (summary_->unreadFiles > 0 || summary_->unreadLines > 0)
        status += QStringLiteral("（%1）").arg(UnreadText.arg(summary_->unreadFiles).arg(summary_->unreadLines));
    status_->setText(status);
    skippedButton_->setVisible(!summary_->skipped.empty());
    exportButton_->setEnabled(true);
    printButton_->setEnabled(true);

    classModel_->SetRows(ClassRows(*summary_));
    ShowDivisors(divisorLevel_->currentIndex());
    if (!summary_->pupils.isEmpty())
        classTable_->selectRow(0);
    emit ready();
}

void SummaryWindow::ShowPupil(const QModelIndex& current)
{
    const auto* proxy = static_cast<const QSortFilterProxyModel*>(classTable_->model());
    const int row = proxy->mapToSource(current).row();
    if (!summary_ || row < 0 || row >= summary_->pupils.size())
        return;
    const PupilSummary& pupil = summary_->pupils.at(row);
    pupilName_->setText(PupilCaption.arg(pupil.name));
    levelModel_->SetRows(LevelRows(pupil));
    troubleModel_->SetRows(TroubleRows(pupil));
    QChart* old = chart_->chart();
    chart_->setChart(MakePupilChart(pupil));
    delete old;
}

void SummaryWindow::ShowDivisors(int choice)
{
    if (summary_)
        divisorModel_->SetRows(DivisorRows(*summary_, divisorLevel_->itemData(choice).toInt()));
}

void SummaryWindow::ExportCsv()
{
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(CsvFileName.arg(QDate::currentDate().toString(Qt::ISODate)));
    const QString path = QFileDialog::getSaveFileName(this, ExportCaption, suggested, CsvFilter);
    if (path.isEmpty() || !summary_)
        return;
    QSaveFile file(path);
    const QByteArray csv = SummaryCsv(*summary_);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit())
        QMessageBox::warning(this, SummaryCaption, CsvFailedMessage);
}

void SummaryWindow::Print()
{
    if (!summary_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!PrintSummary(printer, *summary_, Label()))
        QMessageBox::warning(this, SummaryCaption, PrintFailedMessage);
}

QString SummaryWindow::Label() const
{
    if (folder_.written.isEmpty() || QDir::cleanPath(folder_.written) == folder_.path)
        return folder_.path;
    return FolderLabel.arg(folder_.written, folder_.path);
}

void SummaryWindow::OpenFolder()
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder_.path)))
        QMessageBox::warning(this, SummaryCaption, OpenFolderFailedMessage);
}

} // namespace portena
