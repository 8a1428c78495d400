// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The teacher's practice sheets from the summary window: for a pupil or for
// the class at a level, from the counts in memory over the window's period;
// or of a level. Printed or saved as PDF, made by the same
// functions as "portena --worksheet".

#include "platform/platform.h"
#include "platform/teacher_files.h"
#include "records/class_periods.h"
#include "sheets/record_sheets.h"
#include "sheets/worksheet_pages.h"

#include <QDialog>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QSpinBox;

namespace portena {

inline const QString PracticeSheetCaption = QStringLiteral("練習プリント");

// The PDF file the teacher names, starting from suggested; empty when they
// name none.
QString AskPdfPath(QWidget* parent, const QString& suggested);
// True when the teacher chose the printer's settings and asked to print.
bool AskPrinter(QPrinter& printer, QWidget* parent);

// The dialogs the sheet asks through, replaced in a test.
struct PracticeSheetServices {
    QString (*pdfPath)(QWidget* parent, const QString& suggested) = &AskPdfPath;
    bool (*printer)(QPrinter& printer, QWidget* parent) = &AskPrinter;
};

class PracticeSheetDialog : public QDialog {
    Q_OBJECT
public:
    // The summary, which must have kept days, and files must outlive the
    // dialog; pupil is the one preselected, in the summary's order; kept,
    // the files a saved sheet never replaces.
    PracticeSheetDialog(const Files& files, KeptFiles kept, const ClassSummary& summary, const DateRange& range,
                        int pupil, TodayFunction today, QWidget* parent = nullptr,
                        const PracticeSheetServices& services = {});
    ~PracticeSheetDialog() override;

    // The sheet printed or saved last, as it was drawn.
    const std::optional<PracticeSheet>& LastSheet() const { return lastSheet_; }
    SheetLayout LastLayout() const { return lastLayout_; }

signals:
    // A click on print or save has come to its end, whatever it was.
    void handled();
    // The sheet went into this file.
    void saved(const QString& path);

private:
    enum class SheetKind { Pupil, Class, Level };
    enum class Output { Printer, Pdf };

    SheetKind Kind() const;
    int Level() const;
    QString PupilName() const;
    SheetLayout Layout() const;
    void ShowKind();
    // The layout the chosen sheet's levels want, until the teacher picks one.
    void ShowDefaultLayout();
    void Make(Output output);
    // Draws the sheet drawn with seed onto what the teacher chooses.
    void Send(PracticeSheet sheet, quint32 seed);
    void Print(const PracticeSheet& sheet);
    void SavePdf(const PracticeSheet& sheet);
    void TellSaved(const QString& path);

    const Files& files_;
    KeptFiles kept_;
    const ClassSummary& summary_;
    DateRange range_;
    TodayFunction today_;
    PracticeSheetServices services_;
    Output output_ = Output::Pdf;
    std::optional<PracticeSheet> lastSheet_;
    SheetLayout lastLayout_ = SheetLayout::Normal;

    QButtonGroup* kinds_ = nullptr;
    QButtonGroup* layouts_ = nullptr;
    QComboBox* pupil_ = nullptr;
    QComboBox* level_ = nullptr;
    QSpinBox* count_ = nullptr;
    QLabel* notice_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

} // namespace portena
