#include "ui/summary_module.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLibrary>
#include <memory>
#include <utility>

namespace portena {

namespace {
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
    return {programFolder + QLatin1Char('/') + ModuleName,
            programFolder + QLatin1Char('/') + InstalledModuleFolder + QLatin1Char('/') + ModuleName};
}

CreateSummaryFunction SummaryModule::Resolve()
{
    if (create_)
        return create_;
    for (const QString& candidate : candidates_) {
        // Never unloaded: its windows and their threads may outlive any
        // one opening.
        QLibrary library(candidate);
        if (auto function = reinterpret_cast<CreateSummaryFunction>(library.resolve(CreateSummarySymbol))) {
            create_ = function;
            break;
        }
    }
    return create_;
}

QDialog* SummaryModule::Create(const Files& files, const Folder& folder, QWidget* parent)
{
    const CreateSummaryFunction create = Resolve();
    return create ? create(files, folder, parent) : nullptr;
}

bool SummaryModule::Show(const Files& files, const Folder& folder, QWidget* parent)
{
    const std::unique_ptr<QDialog> window(Create(files, folder, parent));
    if (!window)
        return false;
    window->exec();
    return true;
}

} // namespace portena
