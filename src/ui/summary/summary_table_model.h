// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The rows of one table of the summary, each cell with its text and the
// value it sorts by, so that numbers sort as numbers and an empty figure
// sorts before every other.

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>

namespace portena {

struct SummaryCell {
    QString text;
    QVariant sortKey;        // the text when invalid
    bool number = false;     // right-aligned
    QColor background = {};   // the view's own where invalid
    bool aside = false;      // greyed: shown, but not to be read as the others
    bool outlined = false;   // framed, the cell a mark of the row points to
};

using SummaryRow = QList<SummaryCell>;

class SummaryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole;
    static constexpr int OutlineRole = Qt::UserRole + 1;

    explicit SummaryTableModel(const QStringList& titles, QObject* parent = nullptr);

    void SetRows(QList<SummaryRow> rows);
    const QStringList& Titles() const { return titles_; }
    const QList<SummaryRow>& Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList titles_;
    QList<SummaryRow> rows_;
};

// Draws a table's cells as the view would, and the outlined ones framed.
class SummaryCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace portena
