// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The summary window lives in a module of its own, loaded at its first
// opening: the drill's start-up then maps neither Qt Charts nor Qt Print
// Support.

#include "platform/platform.h"
#include "platform/teacher_files.h"
#include "records/class_summary.h"
#include "ui/summary/summary_report.h"

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace portena {

inline const QString SummaryUnavailableMessage = QStringLiteral("まとめの画面を開けませんでした。");

// The module's one entry point: a new summary window of a record folder,
// read through the folder operations of files; the record files of
// otherRecordFolders (the backup folder) are never written over either.
using CreateSummaryFunction = QDialog* (*)(const Files& files, const Folder& folder,
                                           const QStringList& otherRecordFolders, QWidget* parent);
inline constexpr char CreateSummarySymbol[] = "portena_create_summary";
// The other: the pages of "portena --report" (summary_report.h).
using PrintReportFunction = FileResult<bool> (*)(TeacherFile& file, const ClassSummary& summary, const Folder& folder,
                                                 const ReportPages& pages);
inline constexpr char PrintReportSymbol[] = "portena_print_report";

class SummaryModule {
public:
    // Module file names without their suffix, tried in order; by default
    // next to the program, then in the installed library folder.
    explicit SummaryModule(QStringList candidates = DefaultCandidates());

    static QStringList DefaultCandidates();

    // Nothing when no candidate loads.
    QDialog* Create(const Files& files, const Folder& folder, QWidget* parent,
                    const QStringList& otherRecordFolders = {});
    PrintReportFunction ReportPrinter();
    // The summary of the record folder as the drill keeps it ("A:\",
    // "KIROKU\" beside the program): mapped as the drill maps it, or an
    // error with the reason when it cannot be. Nothing when the module
    // cannot be loaded. The backup folder, as the drill keeps it too, may be
    // blank or unmappable: it only widens what the window never writes over.
    FileResult<QDialog*> CreateForRecordDrive(const Files& files, const QString& recordDrive, QWidget* parent,
                                              const QString& backupFolder = {});
    // Shows it modally and returns when it is closed; a failure is told in
    // a message, with its detail.
    void ShowForRecordDrive(const Files& files, Dialogs& dialogs, const QString& recordDrive, QWidget* parent,
                            const QString& backupFolder = {});

private:
    CreateSummaryFunction Resolve();
    // The first candidate that loads, or nothing.
    QFunctionPointer Resolve(const char* symbol);

    QStringList candidates_;
    CreateSummaryFunction create_ = nullptr;
};

} // namespace portena
