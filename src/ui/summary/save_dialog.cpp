// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/save_dialog.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace portena {

namespace {

// The column of QFileSystemModel that holds the date of a file.
constexpr int DateColumn = 3;

// The dates of the files in the program's locale; the file system model
// writes them in the system's.
class LocalDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || index.column() != DateColumn || role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    }
};

} // namespace

void SetUpSaveDialog(QFileDialog& dialog, const QString& suggested, const QString& filter)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setProxyModel(new LocalDates(&dialog));
    dialog.selectFile(suggested);
}

QString AskSavePath(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)
{
    QFileDialog dialog(parent, caption);
    SetUpSaveDialog(dialog, suggested, filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace portena
