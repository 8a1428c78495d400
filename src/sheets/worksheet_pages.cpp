// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/worksheet_pages.h"

#include "board/fonts.h"
#include "state/levels.h"

#include <QBuffer>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace portena {

namespace {

const QString AnswerTitle = QStringLiteral("こたえ　") + WorksheetTitle;
const QString NameLabel = QStringLiteral("なまえ");
const QString ScoreLabel = QStringLiteral("点数");
const QString ScoreUnit = QStringLiteral("点");
const QString DateFormat = QStringLiteral("yyyy年M月d日");
const QString NumberLayout = QStringLiteral("プリント番号 %1");
const QString ProblemNumberLayout = QStringLiteral("(%1)");
const QString AnswerLayout = QStringLiteral("%1 %2");
const QString RemainderLayout = QStringLiteral("%1 あまり %2");
const QString Creator = QStringLiteral("ポルテナ");

// The page is laid out in tenths of a millimetre: A4 is 2100 by 2970.
constexpr int UnitsPerMillimetre = 10;
constexpr qreal PageWidth = 210 * UnitsPerMillimetre;
constexpr qreal Margin = 15 * UnitsPerMillimetre;
constexpr qreal TopMargin = 12 * UnitsPerMillimetre;
constexpr qreal ContentRight = PageWidth - Margin;

constexpr int TitlePixels = 70;
constexpr qreal TitleHeight = 100;
constexpr int AboutPixels = 42;
constexpr qreal AboutHeight = 70;
constexpr int NamePixels = 50;
constexpr qreal NameHeight = 90;
constexpr qreal NameLineRight = 1050;
constexpr qreal NameValueIndent = 180;
constexpr qreal DateLeft = 1080;

constexpr qreal ScoreBoxWidth = 400;
constexpr qreal ScoreBoxHeight = 250;
constexpr int ScoreLabelPixels = 36;
constexpr int ScoreUnitPixels = 50;
constexpr qreal ScorePadding = 15;

constexpr int InstructionPixels = 45;
constexpr qreal InstructionGap = 40;
constexpr qreal InstructionHeight = 70;
constexpr qreal RuleGap = 15;

constexpr int Columns = 2;
constexpr int ProblemRows = ProblemsPerPage / Columns;
constexpr int AnswerRows = AnswersPerPage / Columns;
constexpr int ProblemPixels = 72;
constexpr int ProblemNumberPixels = 50;
constexpr int AnswerPixels = 48;
constexpr qreal NumberWidth = 160;
constexpr qreal AnswerNumberWidth = 130;
constexpr qreal AnswerGap = 30;
constexpr qreal CellPadding = 20;

constexpr int FooterPixels = 30;
constexpr qreal FooterHeight = 60;
constexpr qreal FooterBottom = 2930;

constexpr qreal ThickLine = 6;
constexpr qreal ThinLine = 3;
const QColor GuideColour(Qt::lightGray);
const QColor FooterColour(Qt::darkGray);

QString AnswerText(const Problem& problem)
{
    return problem.Remainder == 0 ? QString::number(problem.Quotient)
                                  : RemainderLayout.arg(problem.Quotient).arg(problem.Remainder);
}

bool AnyRemainder(const QList<SheetProblem>& problems)
{
    return std::any_of(problems.cbegin(), problems.cend(),
                       [](const SheetProblem& sheet) { return sheet.problem.Remainder != 0; });
}

class Pages {
public:
    Pages(QPagedPaintDevice& device, QPainter& painter, const WorksheetHeading& heading)
        : device_(device), painter_(painter), heading_(heading)
    {
        const QRect viewport = painter.viewport();
        painter.setWindow(0, 0, int(PageWidth), int(PageWidth * viewport.height() / viewport.width()));
    }

    void Next()
    {
        if (!first_)
            device_.newPage();
        first_ = false;
    }

    // The title, what the sheet is about, the name and the date; returns
    // the top of the rest of the page.
    qreal Header(const QString& title, bool withScore)
    {
        qreal top = TopMargin;
        painter_.setPen(QPen(Qt::black));
        painter_.setFont(MakeFont(Face::Gothic, TitlePixels, true));
        // As text, not outlines, so that the title can be searched and read back.
        painter_.drawText(QRectF(Margin, top, ContentRight - Margin, TitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          title);
        top += TitleHeight;

        painter_.setFont(MakeFont(Face::Gothic, AboutPixels, false));
        painter_.drawText(QRectF(Margin, top, ContentRight - Margin, AboutHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          heading_.about);
        top += AboutHeight;

        painter_.setFont(MakeFont(Face::Gothic, NamePixels, false));
        const QRectF nameRow(Margin, top, NameLineRight - Margin, NameHeight);
        painter_.drawText(nameRow, Qt::AlignLeft | Qt::AlignBottom, NameLabel);
        painter_.drawText(nameRow.adjusted(NameValueIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom,
                          heading_.pupilName);
        painter_.setPen(QPen(Qt::black, ThinLine));
        painter_.drawLine(QPointF(nameRow.left(), nameRow.bottom() + RuleGap),
                          QPointF(nameRow.right(), nameRow.bottom() + RuleGap));
        painter_.drawText(QRectF(DateLeft, top, ContentRight - ScoreBoxWidth - DateLeft, NameHeight),
                          Qt::AlignLeft | Qt::AlignBottom, heading_.date.toString(DateFormat));
        top += NameHeight + RuleGap;

        if (withScore)
            ScoreBox();
        return top;
    }

    void Footer()
    {
        painter_.setPen(QPen(FooterColour));
        painter_.setFont(MakeFont(Face::Gothic, FooterPixels, false));
        painter_.drawText(QRectF(Margin, FooterBottom - FooterHeight, ContentRight - Margin, FooterHeight),
                          Qt::AlignRight | Qt::AlignBottom, NumberLayout.arg(heading_.number));
        painter_.setPen(QPen(Qt::black));
    }

    // Cells of a grid of the given rows and two columns from top to the
    // footer, filled down the first column, then down the second.
    QRectF Cell(qreal top, int rows, int index) const
    {
        const qreal width = (ContentRight - Margin) / Columns;
        const qreal height = (FooterBottom - FooterHeight - top) / rows;
        return QRectF(Margin + (index / rows) * width, top + (index % rows) * height, width, height);
    }

    void Rule(qreal top, qreal thickness)
    {
        painter_.setPen(QPen(Qt::black, thickness));
        painter_.drawLine(QPointF(Margin, top), QPointF(ContentRight, top));
    }

    QPainter& painter() { return painter_; }

private:
    void ScoreBox()
    {
        const QRectF box(ContentRight - ScoreBoxWidth, TopMargin, ScoreBoxWidth, ScoreBoxHeight);
        painter_.setPen(QPen(Qt::black, ThickLine));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(box);
        const QRectF inside = box.adjusted(ScorePadding, ScorePadding, -ScorePadding, -ScorePadding);
        painter_.setFont(MakeFont(Face::Gothic, ScoreLabelPixels, false));
        painter_.drawText(inside, Qt::AlignLeft | Qt::AlignTop, ScoreLabel);
        painter_.setFont(MakeFont(Face::Gothic, ScoreUnitPixels, false));
        painter_.drawText(inside, Qt::AlignRight | Qt::AlignBottom, ScoreUnit);
    }

    QPagedPaintDevice& device_;
    QPainter& painter_;
    const WorksheetHeading& heading_;
    bool first_ = true;
};

void ProblemPages(Pages& pages, const QList<SheetProblem>& problems)
{
    QPainter& painter = pages.painter();
    const QString instruction = AnyRemainder(problems) ? MixedInstruction.toString() : PlainInstruction.toString();
    for (qsizetype first = 0; first < problems.size(); first += ProblemsPerPage) {
        pages.Next();
        // One score for the whole sheet, on its first page.
        qreal top = pages.Header(WorksheetTitle, first == 0) + InstructionGap;
        painter.setFont(MakeFont(Face::Gothic, InstructionPixels, false));
        painter.drawText(QRectF(Margin, top, ContentRight - Margin, InstructionHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, instruction);
        top += InstructionHeight + RuleGap;
        pages.Rule(top, ThickLine);

        const qsizetype last = std::min(problems.size(), first + ProblemsPerPage);
        for (qsizetype index = first; index < last; ++index) {
            const QRectF cell = pages.Cell(top, ProblemRows, int(index - first));
            painter.setPen(QPen(GuideColour, ThinLine));
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            if (cell.left() > Margin)
                painter.drawLine(cell.topLeft(), cell.bottomLeft());
            painter.setPen(QPen(Qt::black));
            const QRectF inside = cell.adjusted(CellPadding, 0, -CellPadding, 0);
            painter.setFont(MakeFont(Face::Gothic, ProblemNumberPixels, false));
            painter.drawText(QRectF(inside.left(), inside.top(), NumberWidth, inside.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, ProblemNumberLayout.arg(index + 1));
            painter.setFont(MakeFont(Face::Gothic, ProblemPixels, false));
            painter.drawText(inside.adjusted(NumberWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             problems.at(index).problem.Line);
        }
        pages.Footer();
    }
}

void AnswerPages(Pages& pages, const QList<SheetProblem>& problems)
{
    QPainter& painter = pages.painter();
    for (qsizetype first = 0; first < problems.size(); first += AnswersPerPage) {
        pages.Next();
        const qreal top = pages.Header(AnswerTitle, false) + InstructionGap;
        pages.Rule(top, ThickLine);
        const qsizetype last = std::min(problems.size(), first + AnswersPerPage);
        for (qsizetype index = first; index < last; ++index) {
            const QRectF cell = pages.Cell(top, AnswerRows, int(index - first));
            const QRectF inside = cell.adjusted(CellPadding, 0, -CellPadding, 0);
            const Problem& problem = problems.at(index).problem;
            painter.setFont(MakeFont(Face::Gothic, AnswerPixels, false));
            painter.drawText(QRectF(inside.left(), inside.top(), AnswerNumberWidth, inside.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, ProblemNumberLayout.arg(index + 1));
            const QRectF text = inside.adjusted(AnswerNumberWidth + AnswerGap, 0, 0, 0);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, AnswerLayout.arg(problem.Line, AnswerText(problem)));
        }
        pages.Footer();
    }
}

} // namespace

bool DrawWorksheet(QPagedPaintDevice& device, const QList<SheetProblem>& problems, const WorksheetHeading& heading)
{
    device.setPageSize(QPageSize(QPageSize::A4));
    // The margins are the layout's own.
    device.setPageMargins(QMarginsF());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    Pages pages(device, painter, heading);
    ProblemPages(pages, problems);
    AnswerPages(pages, problems);
    return painter.end();
}

QByteArray WorksheetPdf(const QList<SheetProblem>& problems, const WorksheetHeading& heading)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(WorksheetTitle);
        writer.setCreator(Creator);
        DrawWorksheet(writer, problems, heading);
    }
    return bytes;
}

} // namespace portena
