// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/practice_sheet_dialog.h"

#include "board/fonts.h"
#include "sheets/worksheet_pages.h"
#include "platform/system_platform.h"
#include "state/levels.h"
#include "records/record_files.h"
#include "records/summary_csv.h"
#include "ui/summary/save_dialog.h"
#include "ui/summary/saved_files.h"
#include "ui/summary/summary_style.h"
#include "ui/summary/summary_tables.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace portena {

namespace {

// Caption and explanation of each of the three sheet kinds; the constructor's addKind pairs each
// caption with a radio button and puts the explanation on the row beneath it.
const QString PupilKindText = QStringLiteral("児童のプリント");
const QString PupilKindAbout =
    QStringLiteral("期間中にまちがえた問題・あとで正解した問題（多いものから）、にがてなわる数、最後のレベルの問題");
const QString ClassKindText = QStringLiteral("クラスのプリント");
const QString ClassKindAbout = QStringLiteral("選んだレベルで、クラスのにがてなわる数の問題");
const QString LevelKindText = QStringLiteral("レベルのプリント");
const QString LevelKindAbout = QStringLiteral("選んだレベルの問題");
const QString CountTitle = QStringLiteral("問題の数");
const QString LayoutTitle = QStringLiteral("プリントの形");
// Filled with DaysText of the dialog's range, so the teacher sees which days the pupil and class
// sheets draw from.
const QString PeriodLayout = QStringLiteral("記録の期間: %1");
const QString CountSuffix = QStringLiteral(" 問");
const QString PrintSheetCaption = QStringLiteral("印刷...");
const QString SaveSheetCaption = QStringLiteral("PDFに保存...");
const QString SaveDialogCaption = QStringLiteral("練習プリントを PDF に保存");
const QString PdfFilter = QStringLiteral("PDF (*.pdf)");
// The first argument is the subject chosen in SavePdf and the second is today's date in ISO form.
const QString SheetFileName = QStringLiteral("練習プリント_%1_%2.pdf");
const QString ClassFileSubject = QStringLiteral("クラス_%1");
// Filled with the pupil combo's current text whenever Make gets no sheet back.
const QString NoSetsText = QStringLiteral("%1 さんには、この期間の記録がありません。期間を変えてください。");
const QString SaveFailedText = QStringLiteral("練習プリントを保存できませんでした。");

// Point size of the explanations under the kinds; the indent moves them in so they read as
// belonging to the button above.
constexpr int AboutPixels = 14;
constexpr int AboutIndentPixels = 24;
// Grid column of the pupil and level combos, the count box and the layout buttons; column 0 holds
// the buttons and titles.
constexpr int ChoiceColumn = 1;
// Wide enough that each kind's explanation takes a line or two.
constexpr int MinimumWidth = 560;

// The label is owned by parent, and word wrap lets a long explanation take the width that
// MinimumWidth allows.
QLabel* AboutLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(MakeFont(Face::PGothic, AboutPixels, false));
    label->setWordWrap(true);
    label->setIndent(AboutIndentPixels);
    return label;
}

// Seeded from the clock as the command line seeds a sheet without --seed;
// the seed.
quint32 SeedFromClock(MersenneRandom& random)
{
    // The seed is returned as well as set, because Send writes it into the sheet's heading as its
    // number.
    const quint32 seed = SheetSeedFromClock(SystemClock());
    random.Seed(seed);
    return seed;
}

} // namespace

// This is the default pdfPath of PracticeSheetServices, so a test can swap it for a function that
// asks nothing.
QString AskPdfPath(QWidget* parent, const QString& suggested)
{
    // Qt's own, as the summary's saves: its files' dates in Japanese.
    return AskSavePath(parent, SaveDialogCaption, suggested, PdfFilter);
}

bool AskPrinter(QPrinter& printer, QWidget* parent)
{
    // The dialog writes the teacher's settings straight into printer; only an accepted dialog
    // counts as a request to print.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// summary and files are held by reference and must outlive the dialog; kept is moved in and later
// handed to every write.
PracticeSheetDialog::PracticeSheetDialog(const Files& files, KeptFiles kept, const ClassSummary& summary,
                                         const DateRange& range, int pupil, TodayFunction today, QWidget* parent,
                                         const PracticeSheetServices& services)
    : QDialog(parent), files_(files), kept_(std::move(kept)), summary_(summary), range_(range), today_(today),
      services_(services)
{
    setObjectName(QStringLiteral("PracticeSheetDialog"));
    setWindowTitle(PracticeSheetCaption);
    StyleSummaryWindow(this);
    setMinimumWidth(MinimumWidth);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(SummaryMarginPixels, SummaryMarginPixels, SummaryMarginPixels, SummaryMarginPixels);
    // The days the pupil's and the class's sheets come from, as the class
    // sheet prints them.
    auto* period = new QLabel(PeriodLayout.arg(DaysText(range_)), this);
    period->setObjectName(QStringLiteral("SheetPeriod"));
    root->addWidget(period);
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    // Each kind takes two new grid rows: the button in column 0, and its explanation below it
    // spanning column 0 through ChoiceColumn. The button's id is the SheetKind value, which Kind()
    // casts back. The button's row is returned so the pupil combo can sit beside the pupil button.
    kinds_ = new QButtonGroup(this);
    const auto addKind = [this, grid](SheetKind kind, const QString& name, const QString& text,
                                      const QString& about) {
        auto* button = new QRadioButton(text, this);
        button->setObjectName(name);
        kinds_->addButton(button, int(kind));
        const int row = grid->rowCount();
        grid->addWidget(button, row, 0);
        grid->addWidget(AboutLabel(about, this), row + 1, 0, 1, ChoiceColumn + 1);
        return row;
    };

    pupil_ = new QComboBox(this);
    pupil_->setObjectName(QStringLiteral("SheetPupil"));
    // The items follow the order of summary_.pupils, so the combo's index is also an index into
    // that list, which ShowDefaultLayout relies on.
    for (const PupilSummary& each : summary_.pupils)
        pupil_->addItem(each.name);
    pupil_->setCurrentIndex(pupil);
    const int pupilRow = addKind(SheetKind::Pupil, QStringLiteral("PupilSheetKind"), PupilKindText, PupilKindAbout);
    grid->addWidget(pupil_, pupilRow, ChoiceColumn);
    addKind(SheetKind::Class, QStringLiteral("ClassSheetKind"), ClassKindText, ClassKindAbout);
    addKind(SheetKind::Level, QStringLiteral("LevelSheetKind"), LevelKindText, LevelKindAbout);

    level_ = new QComboBox(this);
    level_->setObjectName(QStringLiteral("SheetLevel"));
    // Each item carries its level number as data, and Level() reads that number rather than the
    // item's position.
    for (int level = FirstLevel; level <= LastLevel; ++level)
        level_->addItem(LevelName(level), level);
    const int levelRow = grid->rowCount();
    grid->addWidget(new QLabel(LevelTitle, this), levelRow, 0);
    grid->addWidget(level_, levelRow, ChoiceColumn);

    count_ = new QSpinBox(this);
    count_->setObjectName(QStringLiteral("SheetCount"));
    count_->setRange(FewestSheetProblems, MostSheetProblems);
    count_->setValue(DefaultSheetProblems);
    count_->setSuffix(CountSuffix);
    const int countRow = grid->rowCount();
    grid->addWidget(new QLabel(CountTitle, this), countRow, 0);
    grid->addWidget(count_, countRow, ChoiceColumn);

    layouts_ = new QButtonGroup(this);
    auto* layoutRow = new QHBoxLayout;
    // The button ids are SheetLayout values, which Layout() casts back; object names take the form
    // "SheetLayout_" plus the option.
    for (const SheetLayoutName& name : SheetLayoutNames) {
        auto* button = new QRadioButton(name.caption, this);
        button->setObjectName(QStringLiteral("SheetLayout_") + name.option);
        layouts_->addButton(button, int(name.layout));
        layoutRow->addWidget(button);
    }
    layoutRow->addStretch(1);
    const int layoutGridRow = grid->rowCount();
    grid->addWidget(new QLabel(LayoutTitle, this), layoutGridRow, 0);
    grid->addLayout(layoutRow, layoutGridRow, ChoiceColumn);
    grid->setColumnStretch(ChoiceColumn, 1);

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("SheetNotice"));
    notice_->setWordWrap(true);
    root->addWidget(notice_);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    buttons->addStretch(1);
    printButton_ = AddButton(this, buttons, PrintSheetCaption);
    saveButton_ = AddButton(this, buttons, SaveSheetCaption);
    QPushButton* closeButton = AddButton(this, buttons, CloseCaption);

    // With no pupils the pupil kind is disabled and the level sheet is checked instead. ShowKind
    // is called by hand because the toggle signal is only connected afterwards.
    const bool anyPupil = !summary_.pupils.isEmpty();
    kinds_->button(int(SheetKind::Pupil))->setEnabled(anyPupil);
    kinds_->button(int(anyPupil ? SheetKind::Pupil : SheetKind::Level))->setChecked(true);
    ShowKind();

    // idToggled fires for the button turned off and for the one turned on. ShowKind reads only the
    // checked button, so both calls have the same effect.
    connect(kinds_, &QButtonGroup::idToggled, this, &PracticeSheetDialog::ShowKind);
    // A new level or pupil recomputes the default layout, which overrides a layout the teacher
    // picked earlier.
    connect(level_, &QComboBox::currentIndexChanged, this, &PracticeSheetDialog::ShowDefaultLayout);
    connect(pupil_, &QComboBox::currentIndexChanged, this, &PracticeSheetDialog::ShowDefaultLayout);
    connect(printButton_, &QPushButton::clicked, this, [this] { Make(Output::Printer); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { Make(Output::Pdf); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

PracticeSheetDialog::~PracticeSheetDialog() = default;

// The group is exclusive and one button is checked in the constructor, so checkedId is always one
// of the SheetKind values.
PracticeSheetDialog::SheetKind PracticeSheetDialog::Kind() const
{
    return SheetKind(kinds_->checkedId());
}

int PracticeSheetDialog::Level() const
{
    return level_->currentData().toInt();
}

QString PracticeSheetDialog::PupilName() const
{
    return pupil_->currentText();
}

SheetLayout PracticeSheetDialog::Layout() const
{
    return SheetLayout(layouts_->checkedId());
}

void PracticeSheetDialog::ShowKind()
{
    // The pupil combo matters only for a pupil's sheet.
    pupil_->setEnabled(Kind() == SheetKind::Pupil);
    // A pupil's sheet is at the level they played last.
    level_->setEnabled(Kind() != SheetKind::Pupil);
    // An old notice describes a sheet of another kind, so it is cleared before the layout is
    // recomputed.
    notice_->clear();
    ShowDefaultLayout();
}

void PracticeSheetDialog::ShowDefaultLayout()
{
    // For the class and level kinds the chosen level alone decides the layout.
    QList<int> levels{Level()};
    const qsizetype pupil = pupil_->currentIndex();
    if (Kind() == SheetKind::Pupil && pupil >= 0 && pupil < summary_.pupils.size()) {
        // The level played last and those of the problems missed.
        levels.clear();
        // When PupilSheetInputOf finds nothing for the pupil in range_, the list stays empty and
        // DefaultLayout receives no levels. Otherwise, for example, last level 3 and retries at
        // levels 2 and 3 give the list {3, 2, 3}.
        if (const std::optional<PupilSheetInput> input = PupilSheetInputOf(summary_.pupils.at(pupil), range_)) {
            levels << input->lastLevel;
            for (const ProblemToRetry& retry : input->retries)
                levels << retry.levels;
        }
    }
    layouts_->button(int(DefaultLayout(levels)))->setChecked(true);
}

void PracticeSheetDialog::Make(Output output)
{
    // Kept so that Send knows where the sheet goes once it has been built.
    output_ = output;
    notice_->clear();
    // Each click seeds a fresh generator from the clock, so two clicks give two different sheets.
    MersenneRandom random;
    const quint32 seed = SeedFromClock(random);
    // Every sheet comes from the counts in memory: nothing is read again.
    std::optional<PracticeSheet> sheet;
    switch (Kind()) {
    case SheetKind::Pupil:
        // The pupil is passed by the combo's text, not its index.
        sheet = PupilWorksheet(summary_, PupilName(), range_, std::nullopt, count_->value(), random);
        break;
    case SheetKind::Class:
        sheet = ClassWorksheet(summary_, Level(), range_, count_->value(), random);
        break;
    case SheetKind::Level:
        sheet = LevelWorksheet(Level(), count_->value(), random);
        break;
    }
    // No sheet: the notice explains, handled still fires, and lastSheet_ keeps the previous sheet.
    if (!sheet) {
        notice_->setText(NoSetsText.arg(PupilName()));
        emit handled();
        return;
    }
    // The sheet's own notice is shown before output, and TellSaved later repeats it above the
    // file's path.
    notice_->setText(sheet->notice);
    Send(std::move(*sheet), seed);
}

void PracticeSheetDialog::Send(PracticeSheet sheet, quint32 seed)
{
    // The sheet is stamped with today and its seed, then stored with the layout, before output.
    // Print's drawing and TellSaved's notice both read these stored values.
    sheet.heading.date = today_();
    sheet.heading.number = seed;
    lastSheet_ = std::move(sheet);
    lastLayout_ = Layout();
    if (output_ == Output::Printer)
        Print(*lastSheet_);
    else
        SavePdf(*lastSheet_);
    // Emitted after every outcome: printed, saved, cancelled or failed.
    emit handled();
}

void PracticeSheetDialog::Print(const PracticeSheet& sheet)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(WorksheetTitle);
    // A cancelled printer dialog returns silently, but lastSheet_ and lastLayout_ have already
    // been replaced.
    if (!services_.printer(printer, this))
        return;
    // The layout is captured by value when the lambda is made; the sheet is captured by reference
    // and outlives the call to PrintOrSave.
    const auto draw = [&sheet, layout = lastLayout_](QPagedPaintDevice& device) {
        return DrawWorksheet(device, sheet.problems, sheet.heading, layout);
    };
    // Three outcomes: a file error is shown with its detail; a page that did not draw gives a
    // warning; a printout that went into a file is reported like a save.
    const FileResult<Printout> printed = PrintOrSave(printer, kept_, draw);
    if (!printed)
        ShowFailure(this, PracticeSheetCaption, SaveFailedText, printed.error().detail);
    else if (!printed->drawn)
        QMessageBox::warning(this, PracticeSheetCaption, PrintFailedMessage);
    else if (!printed->savedTo.isEmpty())
        TellSaved(printed->savedTo);
}

void PracticeSheetDialog::SavePdf(const PracticeSheet& sheet)
{
    // The subject is the pupil's name, or "クラス_" plus the level name, or the level name alone. For
    // example, a class sheet at level L becomes 練習プリント_クラス_L_<today>.pdf in the Documents folder.
    QString subject = LevelName(Level());
    if (Kind() == SheetKind::Pupil)
        subject = PupilName();
    else if (Kind() == SheetKind::Class)
        subject = ClassFileSubject.arg(subject);
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(SheetFileName.arg(subject, today_().toString(Qt::ISODate)));
    const QString path = services_.pdfPath(this, suggested);
    // An empty path means the teacher cancelled, so nothing is written and the notice is left
    // alone.
    if (path.isEmpty())
        return;
    // The PDF is built with lastLayout_, and kept_ lists files this write never replaces.
    const FileResult<> written =
        WriteTeacherFile(path, WorksheetPdf(sheet.problems, sheet.heading, lastLayout_), kept_);
    if (!written) {
        ShowFailure(this, PracticeSheetCaption, SaveFailedText, written.error().detail);
        return;
    }
    TellSaved(path);
}

void PracticeSheetDialog::TellSaved(const QString& path)
{
    // Why the sheet is what it is stays in view above where it went.
    const QString why = lastSheet_ ? lastSheet_->notice : QString();
    const QString where = SavedText.arg(path);
    notice_->setText(why.isEmpty() ? where : why + QLatin1Char('\n') + where);
    // The path is emitted so the summary window can react to the new file.
    emit saved(path);
}

} // namespace portena
