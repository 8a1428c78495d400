// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/worksheet_pages.h"

#include "board/fonts.h"
#include "problems/worksheet.h"
#include "state/levels.h"

#include <QBuffer>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>

namespace portena {

namespace {

// The answer pages pass this in place of WorksheetTitle to Header.
const QString AnswerTitle = QStringLiteral("こたえ　") + WorksheetTitle;
const QString NameLabel = QStringLiteral("なまえ");
const QString ScoreLabel = QStringLiteral("点数");
const QString ScoreUnit = QStringLiteral("点");
const QString NumberLayout = QStringLiteral("プリント番号 %1");
const QString ProblemNumberLayout = QStringLiteral("(%1)");
const QString AnswerLayout = QStringLiteral("%1 %2");
const QString RemainderLayout = QStringLiteral("%1 あまり %2");
const QString PeriodLayout = QStringLiteral("記録の期間 %1");
const QString Creator = QStringLiteral("ポルテナ");

// All lengths below are in the page's tenths of a millimetre. The page is 2100 wide, so content
// runs from Margin 150 to ContentRight 1950.
constexpr qreal PageWidth = PageSize.width();
constexpr qreal Margin = 15 * UnitsPerMillimetre;
constexpr qreal TopMargin = 12 * UnitsPerMillimetre;
constexpr qreal ContentRight = PageWidth - Margin;

// The ...Pixels values are font sizes handed to MakeFont; the ...Height and ...Width values are
// layout units.
constexpr int TitlePixels = 70;
constexpr qreal TitleHeight = 100;
constexpr int AboutPixels = 42;
// The about line shrinks one size at a time down to this size, then is drawn at it even if still
// too wide.
constexpr int SmallestAboutPixels = 24;
constexpr qreal AboutGap = 30;
constexpr qreal AboutHeight = 70;
constexpr int NamePixels = 50;
constexpr qreal NameHeight = 90;
// The name line ends at 1050. The date field runs from 1080 to the score box's left edge, 1950 −
// 400 = 1550, which makes it 470 wide.
constexpr qreal NameLineRight = 1050;
constexpr qreal NameValueIndent = 180;
constexpr qreal DateLeft = 1080;

// The box stands at the top right, from x 1550 to 1950 and y 120 to 370. The about and date rows
// stop short of it, so they do not run under it.
constexpr qreal ScoreBoxWidth = 400;
constexpr qreal ScoreBoxHeight = 250;
constexpr int ScoreLabelPixels = 36;
constexpr int ScoreUnitPixels = 50;
constexpr qreal ScorePadding = 15;

constexpr int InstructionPixels = 45;
constexpr qreal InstructionGap = 40;
constexpr qreal InstructionHeight = 70;
constexpr qreal RuleGap = 15;

// Where the problems start below the header, the instruction and its rule.
constexpr qreal ProblemsTop = TopMargin + TitleHeight + AboutHeight + NameHeight + RuleGap + InstructionGap
    + InstructionHeight + RuleGap;

// Rows per page are derived from these counts: 20 problems give 10 rows, 6 long divisions give 3
// rows, and 50 answers give 25 rows.
constexpr int Columns = 2;
constexpr int NormalProblemsPerPage = 20;
constexpr int LongDivisionProblemsPerPage = 6;
constexpr int AnswerRows = AnswersPerPage / Columns;
constexpr int ProblemPixels = 72;
constexpr int ProblemNumberPixels = 50;
constexpr int AnswerPixels = 48;
constexpr qreal NumberWidth = 160;
constexpr qreal AnswerNumberWidth = 130;
constexpr qreal AnswerGap = 30;
constexpr qreal CellPadding = 20;

// A 筆算 cell: the problem written out on a strip, the box below it with
// squares of 7.5 mm, a child's handwriting, for the digits.
constexpr qreal LongStripHeight = 100;
constexpr int LongProblemPixels = 55;
constexpr qreal BoxPadding = 25;
constexpr qreal Square = 75;
constexpr qreal BracketWidth = Square / 2;
constexpr qreal DivisorGap = Square / 6;
constexpr int DigitPixels = 55;
const QColor SquareColour(0xc8, 0xc8, 0xc8);

constexpr int FooterPixels = 30;
constexpr qreal FooterHeight = 60;
// The footer band runs from 2870 to 2930, 4 mm above the page bottom at 2970, and every grid stops
// at its top.
constexpr qreal FooterBottom = 2930;

constexpr qreal ThickLine = 6;
constexpr qreal ThinLine = 3;
const QColor GuideColour(Qt::lightGray);
const QColor FooterColour(Qt::darkGray);

QString AnswerText(const Problem& problem)
{
    // A quotient of 12 with remainder 3 gives "12 あまり 3". A remainder of 0 gives just "12".
    return problem.Remainder == 0 ? QString::number(problem.Quotient)
                                  : RemainderLayout.arg(problem.Quotient).arg(problem.Remainder);
}

int DigitCount(int number)
{
    // Counts the characters of the decimal string, so 36 gives 2 (a minus sign would count as
    // one); the divisor's squares are sized from it.
    return int(QString::number(number).size());
}

bool AnyRemainder(const QList<SheetProblem>& problems)
{
    // Picks the instruction for the whole sheet: the mixed one as soon as any problem has a
    // remainder.
    return std::any_of(problems.cbegin(), problems.cend(),
                       [](const SheetProblem& sheet) { return sheet.problem.Remainder != 0; });
}

// Cells of a grid of the given rows and two columns from top to the
// footer, filled down the first column, then down the second.
QRectF GridCell(qreal top, int rows, int index)
{
    // Each column is (1950 − 150) / 2 = 900 wide. Normal problems start at ProblemsTop 520 and get
    // rows of (2870 − 520) / 10 = 235.
    const qreal width = (ContentRight - Margin) / Columns;
    const qreal height = (FooterBottom - FooterHeight - top) / rows;
    // Index 13 with 10 rows falls in column 1, row 3. An index of 2·rows or more would fall right
    // of the page, so callers pass the index within a page.
    return QRectF(Margin + (index / rows) * width, top + (index % rows) * height, width, height);
}

// Draws what every page shares: the header, the footer and the rules. It keeps references to the
// device, the painter and the heading, so all three must outlive it. Call Next before drawing each
// page, and Footer after it.
class Pages {
public:
    Pages(QPagedPaintDevice& device, QPainter& painter, const WorksheetHeading& heading)
        : device_(device), painter_(painter), heading_(heading)
    {
        const QRect viewport = painter.viewport();
        // Maps the page to a window 2100 wide, with a height scaled by the viewport's aspect
        // (about 2970 on A4), so one unit is the same length both ways.
        painter.setWindow(0, 0, int(PageWidth), int(PageWidth * viewport.height() / viewport.width()));
    }

    void Next()
    {
        // The device already holds a page once painting begins, so only later calls start a new
        // one. The flag carries from the problem pages into the answer pages.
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

        // Left of the score box, in smaller type where it is long.
        const QRectF aboutRow(Margin, top, ContentRight - ScoreBoxWidth - AboutGap - Margin, AboutHeight);
        int aboutPixels = AboutPixels;
        // Each size is measured on the painter's own device; the about row is 1950 − 400 − 30 −
        // 150 = 1370 wide.
        while (aboutPixels > SmallestAboutPixels
               && QFontMetricsF(MakeFont(Face::Gothic, aboutPixels, false), painter_.device()).horizontalAdvance(heading_.about)
                   > aboutRow.width())
            --aboutPixels;
        painter_.setFont(MakeFont(Face::Gothic, aboutPixels, false));
        painter_.drawText(aboutRow, Qt::AlignLeft | Qt::AlignVCenter, heading_.about);
        top += AboutHeight;

        painter_.setFont(MakeFont(Face::Gothic, NamePixels, false));
        const QRectF nameRow(Margin, top, NameLineRight - Margin, NameHeight);
        painter_.drawText(nameRow, Qt::AlignLeft | Qt::AlignBottom, NameLabel);
        // The name is written 180 after its label; an empty name leaves the ruled line blank to
        // write on.
        painter_.drawText(nameRow.adjusted(NameValueIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom,
                          heading_.pupilName);
        painter_.setPen(QPen(Qt::black, ThinLine));
        // The rule sits RuleGap below the name row, which is why top moves by NameHeight +
        // RuleGap; header rows end at 395.
        painter_.drawLine(QPointF(nameRow.left(), nameRow.bottom() + RuleGap),
                          QPointF(nameRow.right(), nameRow.bottom() + RuleGap));
        painter_.drawText(QRectF(DateLeft, top, ContentRight - ScoreBoxWidth - DateLeft, NameHeight),
                          Qt::AlignLeft | Qt::AlignBottom, heading_.date.toString(SheetDateFormat));
        top += NameHeight + RuleGap;

        // The box is placed from TopMargin, not from top, so it never changes the height returned.
        if (withScore)
            ScoreBox();
        return top;
    }

    void Footer()
    {
        // Grey text, with the period shown only when the heading has one and the sheet's number
        // always shown.
        painter_.setPen(QPen(FooterColour));
        painter_.setFont(MakeFont(Face::Gothic, FooterPixels, false));
        const QRectF footer(Margin, FooterBottom - FooterHeight, ContentRight - Margin, FooterHeight);
        if (!heading_.period.isEmpty())
            painter_.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, PeriodLayout.arg(heading_.period));
        painter_.drawText(footer, Qt::AlignRight | Qt::AlignBottom, NumberLayout.arg(heading_.number));
        // Later text is drawn with whatever pen is set, so black is restored here.
        painter_.setPen(QPen(Qt::black));
    }

    void Rule(qreal top, qreal thickness)
    {
        // Leaves the pen at this thickness; callers that draw lines afterwards set their own pen.
        painter_.setPen(QPen(Qt::black, thickness));
        painter_.drawLine(QPointF(Margin, top), QPointF(ContentRight, top));
    }

    QPainter& painter() { return painter_; }

private:
    void ScoreBox()
    {
        const QRectF box(ContentRight - ScoreBoxWidth, TopMargin, ScoreBoxWidth, ScoreBoxHeight);
        painter_.setPen(QPen(Qt::black, ThickLine));
        // With no brush, the box's inside is left unfilled.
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

void NormalProblem(QPainter& painter, const ProblemPlace& place, qsizetype index, const Problem& problem)
{
    const QRectF& cell = place.cell;
    painter.setPen(QPen(GuideColour, ThinLine));
    painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    // Only cells in the second column get a left guide line, which separates the two columns;
    // every cell gets a bottom line.
    if (cell.left() > Margin)
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
    painter.setPen(QPen(Qt::black));
    const QRectF inside = cell.adjusted(CellPadding, 0, -CellPadding, 0);
    painter.setFont(MakeFont(Face::Gothic, ProblemNumberPixels, false));
    painter.drawText(QRectF(inside.left(), inside.top(), NumberWidth, inside.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     ProblemNumberLayout.arg(index + 1));
    painter.setFont(MakeFont(Face::Gothic, ProblemPixels, false));
    painter.drawText(inside.adjusted(NumberWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, problem.Line);
}

// The problem written out, then its box: the divisor, the bracket and the
// dividend on the second row of squares, the quotient's row above, the
// rows for the work below, squares over the dividend's columns to keep the
// digits in line.
void LongDivisionProblem(QPainter& painter, const ProblemPlace& place, qsizetype index, const Problem& problem)
{
    // A 100-high strip at the cell's top holds the number and the written problem; place.box lies
    // below it.
    const QRectF strip(place.cell.left() + CellPadding, place.cell.top(), place.cell.width() - 2 * CellPadding,
                       LongStripHeight);
    painter.setPen(QPen(Qt::black));
    painter.setFont(MakeFont(Face::Gothic, LongProblemPixels, false));
    painter.drawText(QRectF(strip.left(), strip.top(), NumberWidth, strip.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     ProblemNumberLayout.arg(index + 1));
    painter.drawText(strip.adjusted(NumberWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, problem.Line);

    const QRectF& box = place.box;
    painter.setPen(QPen(GuideColour, ThinLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);

    // A normal-layout cell of 900 × 783.3 gives a box of 860 × 663.3 and an inside of 810 × 613.3.
    // That makes 10 columns and 8 rows of squares.
    const LongDivisionGrid grid = GridOf(box);
    const QPointF origin(box.left() + BoxPadding, box.top() + BoxPadding);
    const int divisorDigits = DigitCount(problem.Divisor);
    const QString dividend = QString::number(problem.Dividend);
    // For 952 ÷ 36, the divisor takes 2 squares (150) plus the bracket's 37.5 before the dividend,
    // and the dividend spans 3 squares, 225 more.
    const qreal dividendLeft = origin.x() + divisorDigits * Square + BracketWidth;
    const qreal squaresRight = dividendLeft + dividend.size() * Square;
    const qreal gridBottom = origin.y() + grid.rows * Square;

    painter.setPen(QPen(SquareColour, ThinLine / 2));
    // Draws one more line than the dividend has digits, e.g. four for 952. All steps are multiples
    // of 37.5, so the last x equals squaresRight exactly.
    for (qreal x = dividendLeft; x <= squaresRight; x += Square)
        painter.drawLine(QPointF(x, origin.y()), QPointF(x, gridBottom));
    for (int row = 0; row <= grid.rows; ++row) {
        const qreal y = origin.y() + row * Square;
        painter.drawLine(QPointF(dividendLeft, y), QPointF(squaresRight, y));
    }

    painter.setPen(QPen(Qt::black));
    painter.setFont(MakeFont(Face::Gothic, DigitPixels, false));
    // Row 0 is left for the quotient; the divisor and the dividend go on row 1.
    const qreal digitsTop = origin.y() + Square;
    // The divisor as a number before the bracket; only the dividend's digits
    // stand in the squares, where the work goes under them.
    painter.drawText(QRectF(origin.x(), digitsTop, divisorDigits * Square - DivisorGap, Square),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(problem.Divisor));
    for (qsizetype digit = 0; digit < dividend.size(); ++digit) {
        painter.drawText(QRectF(dividendLeft + digit * Square, digitsTop, Square, Square), Qt::AlignCenter,
                         dividend.at(digit));
    }

    // The bracket: a bar over the dividend that bends down before it.
    const qreal bendLeft = dividendLeft - BracketWidth;
    QPainterPath bracket;
    // The path runs along the top of the dividend's row to the bend, then curves through a control
    // point over the dividend's left edge, ending half a square before it at the row's bottom.
    bracket.moveTo(squaresRight, digitsTop);
    bracket.lineTo(bendLeft, digitsTop);
    bracket.quadTo(QPointF(dividendLeft, digitsTop + Square / 2), QPointF(bendLeft, digitsTop + Square));
    painter.setPen(QPen(Qt::black, ThickLine / 2));
    painter.drawPath(bracket);
}

// Problems are placed by ProblemPlaces, and a page change is detected by comparing each place's
// page with the one before it.
void ProblemPages(Pages& pages, const QList<SheetProblem>& problems, SheetLayout layout)
{
    QPainter& painter = pages.painter();
    const QString instruction = AnyRemainder(problems) ? MixedInstruction.toString() : PlainInstruction.toString();
    const QList<ProblemPlace> places = ProblemPlaces(layout, problems.size());
    for (qsizetype index = 0; index < problems.size(); ++index) {
        const ProblemPlace& place = places.at(index);
        // At each page change the previous page is closed with its footer before Next starts the
        // new one.
        if (index == 0 || place.page != places.at(index - 1).page) {
            if (index > 0)
                pages.Footer();
            pages.Next();
            // One score for the whole sheet, on its first page.
            const qreal top = pages.Header(WorksheetTitle, index == 0) + InstructionGap;
            painter.setFont(MakeFont(Face::Gothic, InstructionPixels, false));
            painter.drawText(QRectF(Margin, top, ContentRight - Margin, InstructionHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, instruction);
            // The rule is drawn at the fixed ProblemsTop: 395 + 40 + 70 + 15 = 520, just under the
            // instruction.
            pages.Rule(ProblemsTop, ThickLine);
        }
        if (layout == SheetLayout::LongDivision)
            LongDivisionProblem(painter, place, index, problems.at(index).problem);
        else
            NormalProblem(painter, place, index, problems.at(index).problem);
    }
    // An empty sheet draws no problem page and so needs no footer.
    if (!problems.isEmpty())
        pages.Footer();
}

void AnswerPages(Pages& pages, const QList<SheetProblem>& problems)
{
    QPainter& painter = pages.painter();
    // 63 problems make two answer pages, of 50 and of 13.
    for (qsizetype first = 0; first < problems.size(); first += AnswersPerPage) {
        pages.Next();
        // The rule sits InstructionGap below the header, at 435, and the answer grid starts there.
        // Its rows are (2870 − 435) / 25 = 97.4 high.
        const qreal top = pages.Header(AnswerTitle, false) + InstructionGap;
        pages.Rule(top, ThickLine);
        const qsizetype last = std::min(problems.size(), first + AnswersPerPage);
        for (qsizetype index = first; index < last; ++index) {
            const QRectF cell = GridCell(top, AnswerRows, int(index - first));
            const QRectF inside = cell.adjusted(CellPadding, 0, -CellPadding, 0);
            const Problem& problem = problems.at(index).problem;
            painter.setFont(MakeFont(Face::Gothic, AnswerPixels, false));
            painter.drawText(QRectF(inside.left(), inside.top(), AnswerNumberWidth, inside.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, ProblemNumberLayout.arg(index + 1));
            const QRectF text = inside.adjusted(AnswerNumberWidth + AnswerGap, 0, 0, 0);
            // The multi-argument arg fills %1 and %2 in one pass, so a percent sign in the
            // problem's line is not substituted again.
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, AnswerLayout.arg(problem.Line, AnswerText(problem)));
        }
        pages.Footer();
    }
}

} // namespace

SheetLayout DefaultLayout(const QList<int>& levels)
{
    // IsLevel is checked first, so a level outside the table never reaches WantsLongDivision. An
    // empty list gives the normal layout.
    return std::any_of(levels.cbegin(), levels.cend(), [](int level) { return IsLevel(level) && WantsLongDivision(level); })
        ? SheetLayout::LongDivision
        : SheetLayout::Normal;
}

int ProblemsPerPage(SheetLayout layout)
{
    return layout == SheetLayout::LongDivision ? LongDivisionProblemsPerPage : NormalProblemsPerPage;
}

QList<ProblemPlace> ProblemPlaces(SheetLayout layout, qsizetype count)
{
    const int perPage = ProblemsPerPage(layout);
    const int rows = perPage / Columns;
    QList<ProblemPlace> places;
    for (qsizetype index = 0; index < count; ++index) {
        ProblemPlace place;
        // In the normal layout, index 25 falls on page 1 at slot 5, which is column 0, row 5.
        place.page = index / perPage;
        place.cell = GridCell(ProblemsTop, rows, int(index % perPage));
        if (layout == SheetLayout::LongDivision)
            place.box = place.cell.adjusted(CellPadding, LongStripHeight, -CellPadding, -CellPadding);
        places.append(place);
    }
    return places;
}

LongDivisionGrid GridOf(const QRectF& box)
{
    // Padding is taken off both sides, and int drops any part square.
    const QSizeF inside = box.size() - QSizeF(2 * BoxPadding, 2 * BoxPadding);
    // The bracket takes half a square of the width.
    return {int((inside.width() - BracketWidth) / Square), int(inside.height() / Square)};
}

bool DrawWorksheet(QPagedPaintDevice& device, const QList<SheetProblem>& problems, const WorksheetHeading& heading,
                   SheetLayout layout)
{
    // Page size and margins are set before the painter begins, so the first page has them.
    device.setPageSize(QPageSize(QPageSize::A4));
    // The margins are the layout's own.
    device.setPageMargins(QMarginsF());
    QPainter painter;
    // A device that cannot be painted on leaves nothing drawn and gives false; otherwise end's
    // result is returned.
    if (!painter.begin(&device))
        return false;
    Pages pages(device, painter, heading);
    // Problem pages come before answer pages on the same Pages object, so the answers begin on a
    // new page. An empty list draws nothing at all.
    ProblemPages(pages, problems, layout);
    AnswerPages(pages, problems);
    return painter.end();
}

QByteArray WorksheetPdf(const QList<SheetProblem>& problems, const WorksheetHeading& heading, SheetLayout layout)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer is opened for writing before the writer is given it.
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block, so it is destroyed before bytes is returned.
        QPdfWriter writer(&buffer);
        writer.setTitle(WorksheetTitle);
        writer.setCreator(Creator);
        DrawWorksheet(writer, problems, heading, layout);
    }
    return bytes;
}

} // namespace portena
