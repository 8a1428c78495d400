// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/summary_table_model.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <utility>

namespace portena {

namespace {

// Holds one summary table's rows of SummaryCell and hands each part of a cell to a view through
// Qt's item roles, and provides a delegate that frames the cells the model marks as outlined.
// SetRows replaces every row at once inside a model reset, so views and proxies drop what they
// held. A proxy sorting by SortRole gets each cell's sort key, or its text when the key is
// invalid. OutlineWidth is the frame's pen width.
constexpr int OutlineWidth = 2;

} // namespace

SummaryTableModel::SummaryTableModel(const QStringList& titles, QObject* parent)
    : QAbstractTableModel(parent), titles_(titles)
{
}

void SummaryTableModel::SetRows(QList<SummaryRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int SummaryTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : int(rows_.size());
}

int SummaryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant SummaryTableModel::data(const QModelIndex& index, int role) const
{
    // A row may have fewer cells than there are titles; a column past a row's end reads as empty
    // rather than out of range.
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= rows_.at(index.row()).size())
        return {};
    const SummaryCell& cell = rows_.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::TextAlignmentRole:
        // Number cells are right-aligned, all other cells left-aligned, and every cell is centred
        // vertically.
        return QVariant::fromValue(Qt::AlignVCenter | (cell.number ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ToolTipRole:
        // A name cut short in a narrow column is read here whole.
        return cell.text;
    case Qt::BackgroundRole:
        return cell.background.isValid() ? QVariant(cell.background) : QVariant();
    case Qt::ForegroundRole:
        return cell.aside ? QVariant(QColor(Qt::gray)) : QVariant();
    case SortRole:
        // With no sort key the text is used, so such a column sorts as strings.
        return cell.sortKey.isValid() ? cell.sortKey : QVariant(cell.text);
    case OutlineRole:
        return cell.outlined;
    default:
        return {};
    }
}

QVariant SummaryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal display titles come from the list; other orientations, other roles and
    // any section out of range go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return titles_.at(section);
}

void SummaryCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cell is drawn first as usual, so the frame goes over its background and text.
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(SummaryTableModel::OutlineRole).toBool())
        return;
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Text), OutlineWidth));
    painter->setBrush(Qt::NoBrush);
    const int inset = OutlineWidth / 2;
    // The pen is centred on the rectangle's edge, so the rectangle is pulled in by half its width,
    // 1 for a width of 2, and one pixel more on the right and bottom, which keeps the frame inside
    // the cell.
    painter->drawRect(option.rect.adjusted(inset, inset, -inset - 1, -inset - 1));
    painter->restore();
}

} // namespace portena
