// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary_module.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLibrary>
#include <memory>
#include <utility>

namespace portena {

namespace {
// The name carries no prefix or suffix, so QLibrary tries the platform's usual library file names
// for it.
const QString ModuleName = QStringLiteral("portena_summary");
// Relative to the program's folder once installed, given by the build.
const QString InstalledModuleFolder = QStringLiteral(PORTENA_INSTALLED_MODULE_FOLDER);
} // namespace

SummaryModule::SummaryModule(QStringList candidates)
    : candidates_(std::move(candidates))
{
}

QStringList SummaryModule::DefaultCandidates()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The program folder comes first, then the installed folder beneath it, so a module built
    // beside the program is found before an installed one.
    return {programFolder + QLatin1Char('/') + ModuleName,
            programFolder + QLatin1Char('/') + InstalledModuleFolder + QLatin1Char('/') + ModuleName};
}

QFunctionPointer SummaryModule::Resolve(const char* symbol)
{
    // A candidate that fails to load, or loads without exporting the symbol, falls through to the
    // next one in order.
    for (const QString& candidate : candidates_) {
        // Never unloaded: its windows and their threads may outlive any
        // one opening.
        QLibrary library(candidate);
        if (const QFunctionPointer function = library.resolve(symbol))
            return function;
    }
    // Null when no candidate yields the symbol; callers treat that as the module being
    // unavailable.
    return nullptr;
}

CreateSummaryFunction SummaryModule::Resolve()
{
    // Only a successful lookup is cached, so after a failure each later call searches the
    // candidates again.
    if (!create_)
        create_ = reinterpret_cast<CreateSummaryFunction>(Resolve(CreateSummarySymbol));
    return create_;
}

PrintReportFunction SummaryModule::ReportPrinter()
{
    // Not cached: each call searches the candidates again.
    return reinterpret_cast<PrintReportFunction>(Resolve(PrintReportSymbol));
}

QDialog* SummaryModule::Create(const Files& files, const Folder& folder, QWidget* parent,
                              const QStringList& otherRecordFolders)
{
    const CreateSummaryFunction create = Resolve();
    // Null when the module cannot be resolved; the module's function is handed the backup folders
    // before the parent.
    return create ? create(files, folder, otherRecordFolders, parent) : nullptr;
}

FileResult<QDialog*> SummaryModule::CreateForRecordDrive(const Files& files, const QString& recordDrive,
                                                         QWidget* parent, const QString& backupFolder)
{
    // A record drive that cannot be mapped is returned as an error with its reason, before the
    // module is ever loaded.
    const FileResult<Folder> folder = files.MapFolder(recordDrive, PathBase::ProgramFolder);
    if (!folder)
        return std::unexpected(folder.error());
    QStringList others;
    // A blank or whitespace-only backup is skipped, and one that fails to map is dropped without
    // error, so the window only loses the extra folder it would protect.
    if (!backupFolder.trimmed().isEmpty())
        if (const FileResult<Folder> backup = files.MapFolder(backupFolder, PathBase::ProgramFolder))
            others << backup->path;
    return Create(files, *folder, parent, others);
}

void SummaryModule::ShowForRecordDrive(const Files& files, Dialogs& dialogs, const QString& recordDrive,
                                       QWidget* parent, const QString& backupFolder)
{
    const FileResult<QDialog*> created = CreateForRecordDrive(files, recordDrive, parent, backupFolder);
    if (!created) {
        // Mapping failures carry the error's detail into the message.
        dialogs.MessageOk(SummaryUnavailableMessage, {0, created.error().detail});
        return;
    }
    // The unique_ptr deletes the window once exec returns, or on the early return below.
    const std::unique_ptr<QDialog> window(*created);
    if (!window) {
        // A null window means the module could not be loaded, so there is no detail to show.
        dialogs.MessageOk(SummaryUnavailableMessage);
        return;
    }
    window->exec();
}

} // namespace portena
