// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/saved_files.h"

#include "ui/summary/elided_label.h"
#include "ui/summary/summary_style.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>

namespace portena {

namespace {

const QString FailureLayout = QStringLiteral("%1\n\n%2");
const QString OpenSavedFolderCaption = QStringLiteral("保存先のフォルダを開く");
// The last line of every PDF the printer finishes.
const QByteArray PdfEnding = QByteArrayLiteral("%%EOF\n");

} // namespace

void ShowFailure(QWidget* parent, const QString& title, const QString& text, const QString& detail)
{
    QMessageBox message(QMessageBox::Warning, title, FailureLayout.arg(text, detail), QMessageBox::Ok, parent);
    message.setObjectName(QStringLiteral("FailureMessage"));
    message.setTextFormat(Qt::PlainText);
    // The path is to be copied into a file manager by hand.
    message.setTextInteractionFlags(Qt::TextSelectableByMouse);
    message.exec();
}

FileResult<bool> PrintIntoFile(QPrinter& printer, TeacherFile& file,
                               const std::function<bool(QPagedPaintDevice&)>& draw)
{
    const QString target = printer.outputFileName();
    // The printer opens the file by its name: the working file's, which
    // keeps the target's suffix and so the printer's format.
    printer.setOutputFileName(file.WorkingPath());
    const bool drawn = draw(printer);
    printer.setOutputFileName(target);
    // A printer tells at most that it failed, not why, and may tell nothing
    // of a file it could not write.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (FileResult<> whole = file.CheckEndsWith(PdfEnding); !whole)
            return std::unexpected(whole.error());
    }
    return drawn;
}

FileResult<Printout> PrintOrSave(QPrinter& printer, const KeptFiles& kept,
                                 const std::function<bool(QPagedPaintDevice&)>& draw)
{
    const QString target = printer.outputFileName();
    if (target.isEmpty())
        return Printout{.drawn = draw(printer), .savedTo = {}};
    FileResult<TeacherFile> file = TeacherFile::Begin(target, kept);
    if (!file)
        return std::unexpected(file.error());
    const FileResult<bool> drawn = PrintIntoFile(printer, *file, draw);
    if (!drawn)
        return std::unexpected(drawn.error());
    if (!*drawn)
        return Printout{};
    if (FileResult<> committed = file->Commit(); !committed)
        return std::unexpected(committed.error());
    return Printout{.drawn = true, .savedTo = target};
}

SavedLine::SavedLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SavedLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    text_ = new ElidedLabel(this);
    text_->setObjectName(QStringLiteral("SavedText"));
    row->addWidget(text_, 1);
    QPushButton* open = AddButton(this, row, OpenSavedFolderCaption);
    open->setObjectName(QStringLiteral("OpenSavedFolder"));
    connect(open, &QPushButton::clicked, this, [this] { emit openFolder(folder_); });
    hide();
}

void SavedLine::Show(const QString& path)
{
    const QFileInfo saved(path);
    folder_ = saved.absolutePath();
    text_->SetText(SavedText.arg(saved.absoluteFilePath()));
    show();
}

} // namespace portena
