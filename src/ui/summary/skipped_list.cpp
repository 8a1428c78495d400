// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/skipped_list.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace portena {

namespace {

// Builds the dialog that lists what a class summary skipped. A line gives the counts of unread
// files and lines, then a read-only table has one row per entry in summary.skipped, with its file,
// line and reason, and a Close button ends it.
const QString ListCaption = QStringLiteral("読めなかったファイルと行");
const QString CountsText = QStringLiteral("読めなかったファイル %1、行 %2。");
const QString FirstOnlyText = QStringLiteral("はじめの %1 件を示します。");
const QString FileTitle = QStringLiteral("ファイル");
const QString LineTitle = QStringLiteral("行");
const QString ReasonTitle = QStringLiteral("理由");
const QString WholeFileText = QStringLiteral("ファイル全体");
constexpr QSize ListSize(760, 480);

// ColumnCount comes last, so it equals the number of columns and sizes the table.
enum Column { FileColumn, LineColumn, ReasonColumn, ColumnCount };

QTableWidgetItem* Item(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // The flags leave out Qt::ItemIsEditable, so cells can be selected and copied but not changed.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

SkippedList::SkippedList(const ClassSummary& summary, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ListCaption);
    resize(ListSize);
    auto* layout = new QVBoxLayout(this);
    QString counts = CountsText.arg(summary.unreadFiles).arg(summary.unreadLines);
    // The list may hold fewer entries than the counts. For example, 2 unread files and 5 unread
    // lines with 4 entries make 4 < 7, which adds a note that only the first 4 are shown.
    if (qsizetype(summary.skipped.size()) < qsizetype(summary.unreadFiles) + summary.unreadLines)
        counts += FirstOnlyText.arg(summary.skipped.size());
    layout->addWidget(new QLabel(counts, this));

    auto* table = new QTableWidget(int(summary.skipped.size()), ColumnCount, this);
    table->setObjectName(QStringLiteral("SkippedTable"));
    table->setHorizontalHeaderLabels({FileTitle, LineTitle, ReasonTitle});
    table->verticalHeader()->hide();
    table->setWordWrap(false);
    for (int row = 0; row < int(summary.skipped.size()); ++row) {
        const Skipped& skipped = summary.skipped[std::size_t(row)];
        table->setItem(row, FileColumn, Item(skipped.file));
        // A line of 0 or less stands for the whole file.
        table->setItem(row, LineColumn, Item(skipped.line > 0 ? QString::number(skipped.line) : WholeFileText));
        table->setItem(row, ReasonColumn, Item(skipped.reason));
    }
    table->resizeColumnsToContents();
    // Columns first fit their text, then the last one, the reason, takes the remaining width.
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, which closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace portena
