// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/summary_print.h"

#include "board/fonts.h"
#include "ui/layout_table.h"
#include "records/pupil_trend.h"
#include "ui/summary/pupil_chart.h"
#include "ui/summary/summary_tables.h"

#include <QChart>
#include <QGraphicsScene>
#include <QPagedPaintDevice>
#include <QPainter>

namespace portena {

namespace {

const QString ClassHeading = QStringLiteral("クラスのまとめ　%1　%2");
const QString ClassLevelHeading = QStringLiteral("クラスのレベル　%1");
const QString DivisorHeading = QStringLiteral("よくまちがえる問題（%1）　%2");
const QString ClassTroubleHeading = QStringLiteral("クラスでまちがえることの多い問題（%1）　%2");
const QString PupilHeading = QStringLiteral("%1 さん　%2");
const QString TroubleHeading = QStringLiteral("まちがえた問題・あとで正解した問題　%1");

// The page is laid out on a sheet this many units wide, whatever the
// printer's resolution.
constexpr qreal SheetWidth = 1000;
constexpr int HeadingPixels = 28;
constexpr qreal HeadingHeight = 42;
constexpr int TextPixels = 16;
constexpr qreal RowHeight = 26;
constexpr qreal CellPadding = 6;
constexpr qreal Gap = 20;
constexpr qreal ChartHeightShare = 0.4;
constexpr int MostTroubleRows = 12;
// A page of the class's problems most often missed is enough to plan from.
constexpr int MostClassTroubleRows = 30;
const QColor TitleFill(LightCyan.r, LightCyan.g, LightCyan.b);

class Sheet {
public:
    Sheet(QPagedPaintDevice& device, QPainter& painter) : device_(device), painter_(painter)
    {
        const QRect page = painter.viewport();
        height_ = SheetWidth * page.height() / page.width();
        painter.setWindow(0, 0, int(SheetWidth), int(height_));
    }

    qreal Height() const { return height_; }
    qreal Top() const { return top_; }
    qreal Room() const { return height_ - top_; }
    void Skip(qreal units) { top_ += units; }

    bool NewPage()
    {
        top_ = 0;
        return device_.newPage();
    }

    void Heading(const QString& text)
    {
        painter_.setFont(MakeFont(Face::PGothic, HeadingPixels, true));
        const QRectF box(0, top_, SheetWidth, HeadingHeight);
        painter_.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
        top_ += box.height() + Gap / 2;
    }

    // Rows from first on until the page is full; returns the next row.
    qsizetype Table(const QStringList& titles, const QList<SummaryRow>& rows, qsizetype first)
    {
        painter_.setFont(MakeFont(Face::PGothic, TextPixels, false));
        const qreal width = SheetWidth / titles.size();
        painter_.setBrush(Qt::NoBrush);
        auto drawRow = [&](const QStringList& texts, const QList<bool>& numbers, const QList<QColor>& fills,
                           bool header, bool greyed) {
            for (qsizetype column = 0; column < texts.size(); ++column) {
                const QRectF cell(column * width, top_, width, RowHeight);
                if (header)
                    painter_.fillRect(cell, TitleFill);
                else if (fills.value(column).isValid())
                    painter_.fillRect(cell, fills.value(column));
                painter_.drawRect(cell);
                const Qt::Alignment align = numbers.value(column) ? Qt::AlignRight : Qt::AlignLeft;
                painter_.setPen(greyed ? Qt::gray : Qt::black);
                painter_.drawText(cell.adjusted(CellPadding, 0, -CellPadding, 0), align | Qt::AlignVCenter,
                                  texts.at(column));
                painter_.setPen(Qt::black);
            }
            top_ += RowHeight;
        };
        drawRow(titles, {}, {}, true, false);
        qsizetype row = first;
        for (; row < rows.size() && Room() >= RowHeight; ++row) {
            QStringList texts;
            QList<bool> numbers;
            QList<QColor> fills;
            for (const SummaryCell& cell : rows.at(row)) {
                texts << cell.text;
                numbers << cell.number;
                fills << cell.background;
            }
            drawRow(texts, numbers, fills, false, !rows.at(row).isEmpty() && rows.at(row).first().aside);
        }
        top_ += Gap;
        return row;
    }

    void Note(const QString& text)
    {
        painter_.setFont(MakeFont(Face::PGothic, TextPixels, false));
        painter_.drawText(QRectF(0, top_, SheetWidth, RowHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        top_ += RowHeight;
    }

    // A table over as many pages as it takes, each page headed.
    bool Pages(const QString& heading, const QStringList& titles, const QList<SummaryRow>& rows,
               const QString& note = {})
    {
        qsizetype next = 0;
        do {
            if (started_ && !NewPage())
                return false;
            started_ = true;
            Heading(heading);
            if (!note.isEmpty())
                Note(note);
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
        scene.render(&painter_, box, QRectF(QPointF(), box.size()));
        top_ += height + Gap;
    }

private:
    QPagedPaintDevice& device_;
    QPainter& painter_;
    qreal height_ = 0;
    qreal top_ = 0;
    bool started_ = false;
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

} // namespace

bool PrintSummary(QPagedPaintDevice& device, const ClassSummary& summary, const QString& folderLabel,
                  const PrintView& view)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    Sheet sheet(device, painter);

    if (!sheet.Pages(ClassHeading.arg(folderLabel, view.periodText), ClassTitles(),
                     Ordered(ClassRows(summary, view.range), view.pupilOrder))
        || !sheet.Pages(ClassLevelHeading.arg(view.periodText), ClassLevelTitles(),
                        Ordered(ClassLevelRows(summary, view.range), view.levelOrder), StuckLegend)
        || !sheet.Pages(DivisorHeading.arg(LevelName(view.divisorLevel), view.periodText), DivisorTitles(),
                        Ordered(DivisorRows(summary, view.divisorLevel, view.range), view.divisorOrder),
                        FewDivisorsLegend))
        return false;
    QList<SummaryRow> classTrouble = ClassTroubleRows(summary, view.divisorLevel, view.range);
    if (!classTrouble.isEmpty()
        && !sheet.Pages(ClassTroubleHeading.arg(LevelName(view.divisorLevel), view.periodText), TroubleTitles(),
                        classTrouble.first(std::min<qsizetype>(classTrouble.size(), MostClassTroubleRows))))
        return false;

    QList<int> pupils = view.pupilOrder;
    if (pupils.isEmpty())
        for (int pupil = 0; pupil < summary.pupils.size(); ++pupil)
            pupils << pupil;
    for (int index : pupils) {
        if (index < 0 || index >= summary.pupils.size())
            continue;
        const PupilSummary& pupil = summary.pupils.at(index);
        if (!sheet.NewPage())
            return false;
        sheet.Heading(PupilHeading.arg(pupil.name, view.periodText));
        sheet.Table(LevelTitles(), LevelRows(pupil, view.range), 0);
        sheet.Chart(MakePupilChart(pupil, view.range, view.chartLevel), sheet.Height() * ChartHeightShare);
        sheet.Note(TrendSentence(
            HalvesOf(pupil, TrendOf(pupil, view.chartLevel, view.range), view.chartLevel, view.range)));
        QList<SummaryRow> trouble = TroubleRows(pupil, view.range);
        if (trouble.isEmpty())
            continue;
        trouble = trouble.first(std::min<qsizetype>(trouble.size(), MostTroubleRows));
        sheet.Heading(TroubleHeading.arg(view.periodText));
        sheet.Table(TroubleTitles(), trouble, 0);
    }
    return painter.end();
}

} // namespace portena
