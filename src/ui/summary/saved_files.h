// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How the summary window and its dialogs put on disk what the teacher asks
// for (a CSV, a printout into a PDF, a practice sheet) and tell how it went:
// every file through TeacherFile, every failure in one kind of box.

#include "platform/teacher_files.h"

#include <QString>
#include <QWidget>
#include <functional>

class QPagedPaintDevice;
class QPrinter;

namespace portena {

class ElidedLabel;

inline const QString SavedText = QStringLiteral("「%1」に保存しました。");

// A box whose detail, a path and why, can be selected and copied.
void ShowFailure(QWidget* parent, const QString& title, const QString& text, const QString& detail);

// What became of a printout.
struct Printout {
    bool drawn = false;
    QString savedTo;   // the file, when the printer was set to print into one
};

// Draws onto the printer. A printer set to print into a file draws into a
// working file beside it, which then replaces the file whole; an error
// when the file is refused or cannot be written.
FileResult<Printout> PrintOrSave(QPrinter& printer, const KeptFiles& kept,
                                 const std::function<bool(QPagedPaintDevice&)>& draw);

// Draws onto the printer into the file's working file, which the caller
// commits; false when nothing could be drawn. An error when the working
// file is not whole.
FileResult<bool> PrintIntoFile(QPrinter& printer, TeacherFile& file,
                               const std::function<bool(QPagedPaintDevice&)>& draw);

// The window's line that tells where the last file went, with a button that
// opens its folder; hidden until a file is saved.
class SavedLine : public QWidget {
    Q_OBJECT
public:
    explicit SavedLine(QWidget* parent = nullptr);

    void Show(const QString& path);

signals:
    void openFolder(const QString& folder);

private:
    ElidedLabel* text_ = nullptr;
    QString folder_;
};

} // namespace portena
