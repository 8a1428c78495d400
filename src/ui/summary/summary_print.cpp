// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/summary_print.h"

#include "board/fonts.h"
#include "ui/layout_table.h"
#include "records/pupil_trend.h"
#include "ui/summary/pupil_chart.h"
#include "ui/summary/summary_tables.h"

#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <numeric>

namespace portena {

namespace {

// Every heading ends in the period.
const QString HeadingWithPeriod = QStringLiteral("%1　%2");
const QString ClassHeading = QStringLiteral("クラスのまとめ　%1");
const QString ClassLevelHeading = QStringLiteral("クラスのレベル");
const QString DivisorHeading = QStringLiteral("よくまちがえる問題（%1）");
const QString ClassTroubleHeading = QStringLiteral("クラスでまちがえることの多い問題（%1）");
const QString PupilHeading = QStringLiteral("%1 さん");
const QString TroubleHeading = QStringLiteral("まちがえた問題・あとで正解した問題");
const QString NamesSeparator = QStringLiteral("、");

// The page is laid out on a sheet this many units wide, whatever the
// printer's resolution.
constexpr qreal SheetWidth = 1000;
constexpr int HeadingPixels = 28;
constexpr qreal HeadingHeight = 42;
constexpr int TextPixels = 16;
// Smaller type than this is not read on paper; a table gets no smaller.
constexpr int SmallestTextPixels = 9;
// Row height and padding at TextPixels; smaller type, in proportion.
constexpr qreal RowHeight = 26;
constexpr qreal CellPadding = 6;
constexpr qreal Gap = 20;
constexpr qreal ChartHeightShare = 0.4;
// The share of the sheet a column of names keeps before the figures' type
// is made smaller; longer names are cut short.
constexpr qreal NameShare = 0.2;
// A title too long for its column is broken onto this many lines.
constexpr int TitleLines = 2;
constexpr qreal OutlineWidth = 3;
constexpr int MostTroubleRows = 12;
// A page of the class's problems most often missed is enough to plan from.
constexpr int MostClassTroubleRows = 30;
const QColor TitleFill(LightCyan.r, LightCyan.g, LightCyan.b);

// A table's type and its columns' widths on the sheet.
struct TableLayout {
    QFont font;
    qreal rowHeight = RowHeight;
    qreal padding = CellPadding;
    qreal titleHeight = RowHeight;
    QList<qreal> widths;
};

// The widest text of each column, padding included.
QList<qreal> Widest(const QFontMetricsF& metrics, const QStringList& titles, const QList<SummaryRow>& rows,
                    qreal padding, bool ofTitles)
{
    QList<qreal> widest(titles.size(), 0);
    for (qsizetype column = 0; column < titles.size(); ++column) {
        if (ofTitles) {
            widest[column] = metrics.horizontalAdvance(titles.at(column)) + 2 * padding;
            continue;
        }
        for (const SummaryRow& row : rows)
            if (column < row.size())
                widest[column] =
                    std::max(widest[column], metrics.horizontalAdvance(row.at(column).text) + 2 * padding);
    }
    return widest;
}

// Figures get the room they need and their titles up to two lines; the
// first column, where it holds names, takes what is left and at least its
// share; the type shrinks until that fits.
TableLayout LayOut(const QStringList& titles, const QList<SummaryRow>& rows)
{
    const bool names = rows.isEmpty() || rows.first().isEmpty() || !rows.first().first().number;
    TableLayout layout;
    for (int pixels = TextPixels;; --pixels) {
        layout.font = MakeFont(Face::PGothic, pixels, false);
        const qreal scale = qreal(pixels) / TextPixels;
        layout.padding = CellPadding * scale;
        layout.rowHeight = RowHeight * scale;
        const QFontMetricsF metrics(layout.font);
        const QList<qreal> cells = Widest(metrics, titles, rows, layout.padding, false);
        const QList<qreal> heads = Widest(metrics, titles, rows, layout.padding, true);
        QList<qreal> widths(titles.size());
        for (qsizetype column = 0; column < titles.size(); ++column)
            widths[column] = std::max(cells.at(column), heads.at(column) / TitleLines + layout.padding);
        if (names)
            widths[0] = std::max(heads.at(0), std::min(cells.at(0), SheetWidth * NameShare));
        qreal room = SheetWidth - std::accumulate(widths.begin(), widths.end(), qreal(0));
        if (room < 0 && pixels > SmallestTextPixels)
            continue;
        // What is left: first the names whole, then every title on one
        // line, then evenly.
        if (names && room > 0) {
            const qreal grown = std::min(room, std::max<qreal>(0, cells.at(0) - widths.at(0)));
            widths[0] += grown;
            room -= grown;
        }
        qreal wanted = 0;
        for (qsizetype column = 0; column < titles.size(); ++column)
            wanted += std::max<qreal>(0, heads.at(column) - widths.at(column));
        for (qsizetype column = 0; column < titles.size() && room > 0 && wanted > 0; ++column)
            widths[column] += std::max<qreal>(0, heads.at(column) - widths.at(column)) * std::min<qreal>(1, room / wanted);
        room = SheetWidth - std::accumulate(widths.begin(), widths.end(), qreal(0));
        if (room > 0)
            for (qreal& width : widths)
                width += room / qreal(widths.size());
        bool twoLines = false;
        for (qsizetype column = 0; column < titles.size(); ++column)
            twoLines = twoLines || heads.at(column) > widths.at(column) + 1;
        layout.titleHeight = twoLines ? layout.rowHeight * TitleLines : layout.rowHeight;
        layout.widths = widths;
        return layout;
    }
}

class Sheet {
public:
    Sheet(QPagedPaintDevice& device, QPainter& painter, const QString& period, int firstPage, int lastPage)
        : device_(device), painter_(painter), period_(period), firstPage_(firstPage), lastPage_(lastPage)
    {
        const QRect page = painter.viewport();
        height_ = SheetWidth * page.height() / page.width();
        painter.setWindow(0, 0, int(SheetWidth), int(height_));
    }

    qreal Height() const { return height_; }
    qreal Room() const { return height_ - top_; }

    // Pages outside the range asked for are laid out as the others, so
    // that every page holds what it would, but not drawn.
    bool NewPage()
    {
        top_ = 0;
        ++page_;
        if (!Inked())
            return true;
        const bool first = !inked_;
        inked_ = true;
        return first || device_.newPage();
    }

    void Heading(const QString& text)
    {
        const QRectF box(0, top_, SheetWidth, HeadingHeight);
        if (Inked()) {
            // A long heading in smaller type, down to the tables'; what is
            // still too long (a folder, a name) gives way to the period,
            // which says which days the page counts.
            for (int pixels = HeadingPixels; pixels >= TextPixels; --pixels) {
                painter_.setFont(MakeFont(Face::PGothic, pixels, true));
                if (QFontMetricsF(painter_.font()).horizontalAdvance(WithPeriod(text)) <= SheetWidth)
                    break;
            }
            const QFontMetricsF metrics(painter_.font());
            const qreal periodWidth = metrics.horizontalAdvance(WithPeriod(QString()));
            const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, SheetWidth - periodWidth));
            painter_.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(WithPeriod(shown), Qt::ElideRight, SheetWidth));
        }
        top_ += box.height() + Gap / 2;
    }

    // Rows from first on until the page is full; returns the next row.
    qsizetype Table(const QStringList& titles, const QList<SummaryRow>& rows, qsizetype first)
    {
        const TableLayout layout = LayOut(titles, rows);
        const QFontMetricsF metrics(layout.font);
        painter_.setFont(layout.font);
        painter_.setBrush(Qt::NoBrush);
        auto drawRow = [&](const SummaryRow& cells, bool header, qreal height) {
            qreal left = 0;
            const bool greyed = !header && !cells.isEmpty() && cells.first().aside;
            for (qsizetype column = 0; column < cells.size() && column < layout.widths.size(); ++column) {
                const SummaryCell& text = cells.at(column);
                const QRectF cell(left, top_, layout.widths.at(column), height);
                left += cell.width();
                if (!Inked())
                    continue;
                if (header)
                    painter_.fillRect(cell, TitleFill);
                else if (text.background.isValid())
                    painter_.fillRect(cell, text.background);
                painter_.setPen(Qt::black);
                painter_.drawRect(cell);
                const QRectF inside = cell.adjusted(layout.padding, 0, -layout.padding, 0);
                if (text.outlined) {
                    painter_.setPen(QPen(Qt::black, OutlineWidth));
                    // On the cell's border, clear of its text.
                    const qreal inset = OutlineWidth / 2;
                    painter_.drawRect(cell.adjusted(inset, inset, -inset, -inset));
                }
                painter_.setPen(greyed ? Qt::gray : Qt::black);
                if (header)
                    painter_.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text.text);
                else if (text.number)
                    painter_.drawText(inside, Qt::AlignRight | Qt::AlignVCenter, text.text);
                else
                    painter_.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter,
                                      metrics.elidedText(text.text, Qt::ElideRight, inside.width()));
            }
            painter_.setPen(Qt::black);
            top_ += height;
        };
        SummaryRow header;
        for (const QString& title : titles)
            header.append({.text = title, .sortKey = {}});
        drawRow(header, true, layout.titleHeight);
        qsizetype row = first;
        for (; row < rows.size() && Room() >= layout.rowHeight; ++row)
            drawRow(rows.at(row), false, layout.rowHeight);
        top_ += Gap;
        return row;
    }

    // Text over as many lines as it takes, on a new page where this one is full.
    bool Note(const QString& text)
    {
        const QFont font = MakeFont(Face::PGothic, TextPixels, false);
        const QRectF box = QFontMetricsF(font).boundingRect(QRectF(0, 0, SheetWidth, height_),
                                                            Qt::AlignLeft | Qt::TextWordWrap, text);
        const qreal height = std::max(RowHeight, box.height());
        if (Room() < height && !NewPage())
            return false;
        if (Inked()) {
            painter_.setFont(font);
            painter_.drawText(QRectF(0, top_, SheetWidth, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                              text);
        }
        top_ += height;
        return true;
    }

    // A table over as many pages as it takes, each page headed.
    bool Pages(const QString& heading, const QStringList& titles, const QList<SummaryRow>& rows,
               const QString& note = {})
    {
        qsizetype next = 0;
        do {
            if (!NewPage())
                return false;
            Heading(heading);
            if (!note.isEmpty() && !Note(note))
                return false;
            next = Table(titles, rows, next);
        } while (next < rows.size());
        return true;
    }

    void Chart(QChart* chart, qreal height)
    {
        QGraphicsScene scene;
        scene.addItem(chart);   // the scene owns it from here
        const QRectF box(0, top_, SheetWidth, height);
        chart->resize(box.size());
        if (Inked())
            scene.render(&painter_, box, QRectF(QPointF(), box.size()));
        top_ += height + Gap;
    }

private:
    QString WithPeriod(const QString& text) const
    {
        return period_.isEmpty() ? text : HeadingWithPeriod.arg(text, period_);
    }

    bool Inked() const
    {
        return (firstPage_ <= 0 || page_ >= firstPage_) && (lastPage_ <= 0 || page_ <= lastPage_);
    }

    QPagedPaintDevice& device_;
    QPainter& painter_;
    QString period_;
    int firstPage_;
    int lastPage_;
    qreal height_ = 0;
    qreal top_ = 0;
    int page_ = 0;         // the page laid out, from 1
    bool inked_ = false;   // a page is on the device
};

QList<SummaryRow> Ordered(const QList<SummaryRow>& rows, const QList<int>& order)
{
    if (order.isEmpty())
        return rows;
    QList<SummaryRow> ordered;
    ordered.reserve(order.size());
    for (int row : order)
        if (row >= 0 && row < rows.size())
            ordered.append(rows.at(row));
    return ordered;
}

bool HasRecords(const PupilSummary& pupil, const DateRange& range)
{
    return OverviewOf(pupil, range).figures.Questions() > 0;
}

bool ClassLevelPages(Sheet& sheet, const ClassSummary& summary, const PrintView& view)
{
    return sheet.Pages(ClassLevelHeading, ClassLevelTitles(),
                       Ordered(ClassLevelRows(summary, view.range), view.levelOrder), StuckLegend);
}

bool DivisorPages(Sheet& sheet, const ClassSummary& summary, const PrintView& view)
{
    if (!sheet.Pages(DivisorHeading.arg(LevelName(view.divisorLevel)), DivisorTitles(),
                     Ordered(DivisorRows(summary, view.divisorLevel, view.range), view.divisorOrder),
                     FewDivisorsLegend))
        return false;
    QList<SummaryRow> classTrouble = ClassTroubleRows(summary, view.divisorLevel, view.range);
    return classTrouble.isEmpty()
        || sheet.Pages(ClassTroubleHeading.arg(LevelName(view.divisorLevel)), TroubleTitles(),
                       classTrouble.first(std::min<qsizetype>(classTrouble.size(), MostClassTroubleRows)));
}

// The pupils in the class table's order, those without records in the
// period left out where asked, and named.
QList<int> PupilsOf(const ClassSummary& summary, const PrintView& view, bool withRecordsOnly,
                    QStringList& without)
{
    QList<int> order = view.pupilOrder;
    if (order.isEmpty()) {
        order.resize(summary.pupils.size());
        std::iota(order.begin(), order.end(), 0);
    }
    QList<int> pupils;
    for (int index : order) {
        if (index < 0 || index >= summary.pupils.size())
            continue;
        if (withRecordsOnly && !HasRecords(summary.pupils.at(index), view.range))
            without << summary.pupils.at(index).name;
        else
            pupils << index;
    }
    return pupils;
}

bool ClassPages(Sheet& sheet, const ClassSummary& summary, const QString& folderLabel, const PrintView& view,
                const QStringList& without)
{
    if (!sheet.Pages(ClassHeading.arg(folderLabel), ClassTitles(),
                     Ordered(ClassRows(summary, view.range), view.pupilOrder)))
        return false;
    if (!without.isEmpty() && !sheet.Note(WithoutRecordsText.arg(without.join(NamesSeparator))))
        return false;
    return ClassLevelPages(sheet, summary, view) && DivisorPages(sheet, summary, view);
}

bool PupilPage(Sheet& sheet, const PupilSummary& pupil, const PrintView& view)
{
    if (!sheet.NewPage())
        return false;
    sheet.Heading(PupilHeading.arg(pupil.name));
    sheet.Table(LevelTitles(), LevelRows(pupil, view.range), 0);
    sheet.Chart(MakePupilChart(pupil, view.range, view.chartLevel), sheet.Height() * ChartHeightShare);
    if (!sheet.Note(TrendSentence(
            HalvesOf(pupil, TrendOf(pupil, view.chartLevel, view.range), view.chartLevel, view.range))))
        return false;
    QList<SummaryRow> trouble = TroubleRows(pupil, view.range);
    if (trouble.isEmpty())
        return true;
    trouble = trouble.first(std::min<qsizetype>(trouble.size(), MostTroubleRows));
    sheet.Heading(TroubleHeading);
    sheet.Table(TroubleTitles(), trouble, 0);
    return true;
}

bool PrintPages(Sheet& sheet, const ClassSummary& summary, const QString& folderLabel, const PrintView& view)
{
    switch (view.part) {
    case PrintPart::Pupil:
        return view.pupil < 0 || view.pupil >= summary.pupils.size()
            || PupilPage(sheet, summary.pupils.at(view.pupil), view);
    case PrintPart::ClassLevels:
        return ClassLevelPages(sheet, summary, view);
    case PrintPart::Divisors:
        return DivisorPages(sheet, summary, view);
    case PrintPart::Class:
    case PrintPart::EveryPupil:
        break;
    }
    QStringList without;
    const QList<int> pupils = PupilsOf(summary, view, view.part == PrintPart::Class, without);
    if (!ClassPages(sheet, summary, folderLabel, view, without))
        return false;
    for (int index : pupils)
        if (!PupilPage(sheet, summary.pupils.at(index), view))
            return false;
    return true;
}

} // namespace

bool PrintSummary(QPagedPaintDevice& device, const ClassSummary& summary, const QString& folderLabel,
                  const PrintView& view)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    Sheet sheet(device, painter, view.periodText, view.firstPage, view.lastPage);
    const bool printed = PrintPages(sheet, summary, folderLabel, view);
    return painter.end() && printed;
}

} // namespace portena
