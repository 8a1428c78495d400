// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/fake_platform.h"
#include "ui/form1.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <limits>
#include <memory>
#include <optional>

using namespace portena;

namespace {

// The start-up state of the main window, read control by control. The
// expected values are written down here on their own, not taken from the
// window's own layout table, so that a slip in that table shows up.

enum class Fill {
    Unchecked,    // system default colour, or set later by the drill
    Opaque,       // painted in its own colour
    PaletteOnly,  // a text box keeps its own white field
    Transparent,  // shows its parent's surface
};

// Compared with the first font family, the pixel size and the boldness of the widget's font.
struct Font {
    QString face;
    int pixels = 0;
    bool bold = false;
};

// One expected control. A check is skipped for each optional left empty, and the colour is skipped
// when fill is Unchecked.
struct Row {
    QString name = {};
    QString parent = {};
    std::optional<QPoint> pos = {};  // in the parent's client area
    std::optional<QSize> size = {};  // outer size
    Fill fill = Fill::Unchecked;
    // Only compared when fill is Opaque or PaletteOnly.
    QColor colour = {};
    std::optional<Font> font = {};
    std::optional<QString> caption = {};
    // Always compared with isHidden, so a row left at false expects a control that is not
    // explicitly hidden.
    bool hidden = false;
    std::optional<bool> checked = {};
};

constexpr int SeatRows = 3;
// Vertical distance between seats: seat i's pages start at PageOrigin plus (0, 220 × i), so seat
// 3's pages are at (8, 488).
constexpr int SeatPitch = 220;
constexpr QPoint PageOrigin{8, 48};
constexpr int DigitCount = 10;
// One less than the key width: digit d sits at x = 36d and is 37 wide, so neighbouring keys share
// one pixel column.
constexpr int KeyPitch = 36;
constexpr QSize KeySize{37, 37};
// Element index of digit 0 in seats 2 and 3; their keys count down to the right.
constexpr int FallingKeyBase[SeatRows] = {0, 19, 29};

const QColor LightGreen(192, 255, 192);
const QColor LightYellow(255, 255, 192);
const QColor LightCyan(192, 255, 255);
const QColor LightOrange(255, 224, 192);
const QColor Pink(255, 192, 192);
const QColor Lavender(192, 192, 255);
const QColor White(255, 255, 255);
// Indexed by seat, for that seat's level menu buttons.
const QColor LevelMenuColour[SeatRows] = {LightGreen, LightCyan, LightOrange};

const QString PMincho = QStringLiteral("ＭＳ Ｐ明朝");
const QString Gothic = QStringLiteral("ＭＳ ゴシック");
const Font WindowFont{PMincho, 35, true};

// Contains an ideographic space followed by an ASCII space.
const QString WindowTitle = QStringLiteral("ポルテナ\u3000\u0020Ver1.1.1");
const QString PointCaption = QStringLiteral("\uFF0E");

// The order also fixes the stacking checked by pagesLieOverTheProblemArea: each page must lie
// below the one before it.
const QStringList PageArrays = {"Picture7", "Picture9", "Picture8", "Picture5"};  // top first
// Per-seat controls that must lie beneath every page of their seat; SeatIndexOf also reads a seat
// from these names.
const QStringList ProblemAreaArrays = {"Picture6", "Command5", "Command18", "Text1",
                                       "Command15", "Text3", "Label4"};

// Name("Text1", 2) gives "Text1(2)", the form every array element's object name takes.
QString Name(const QString& array, int index)
{
    return QStringLiteral("%1(%2)").arg(array).arg(index);
}

// Seat 1 counts up; the other seats count down from their base: seat 3's digit 4 is Command6(25).
int DigitKeyIndex(int seatIndex, int digit)
{
    return seatIndex == 0 ? digit : FallingKeyBase[seatIndex] - digit;
}

// Picks the value for seatIndex, which must be 0, 1 or 2.
template <typename T>
T PerSeat(int seatIndex, const T& seat1, const T& seat2, const T& seat3)
{
    const T values[SeatRows] = {seat1, seat2, seat3};
    return values[seatIndex];
}

// The board Picture1, with the controls and figures that appear only once, not per seat.
void AddTopStripAndPictures(QList<Row>& rows)
{
    // Parented to Form1; windowSettings checks that it is the window's only child widget.
    rows << Row{.name = "Picture1", .parent = "Form1", .pos = QPoint(8, 2), .size = QSize(1009, 709),
                .fill = Fill::Opaque, .colour = LightYellow, .font = Font{Gothic, 32, false}};
    // No size is given: a label takes the size of its caption.
    rows << Row{.name = "Label1(0)", .parent = "Picture1", .pos = QPoint(8, 4), .fill = Fill::Opaque,
                .colour = LightCyan, .font = Font{PMincho, 32, true},
                .caption = QStringLiteral("つぎの問だいをしましょう。")};
    rows << Row{.name = "Command20", .parent = "Picture1", .pos = QPoint(388, 4), .size = QSize(197, 37),
                .fill = Fill::Opaque, .colour = Pink, .font = Font{PMincho, 21, true},
                .caption = QStringLiteral("学習記録を見る")};
    rows << Row{.name = "Command8(0)", .parent = "Picture1", .pos = QPoint(860, 4), .size = QSize(137, 37),
                .fill = Fill::Opaque, .colour = Pink, .font = Font{PMincho, 29, true},
                .caption = QStringLiteral("終わる")};

    // The three figures to the right of the seats; Picture3(0) and Picture4(0) overlap by design.
    const struct {
        const char* name;
        QPoint pos;
        QSize size;
    } pictures[] = {
        {"Picture2(0)", {804, 52}, {173, 190}},
        {"Picture3(0)", {776, 248}, {226, 239}},
        {"Picture4(0)", {772, 484}, {213, 227}},
    };
    for (const auto& picture : pictures) {
        rows << Row{.name = picture.name, .parent = "Picture1", .pos = picture.pos, .size = picture.size,
                    .fill = Fill::Opaque, .colour = LightYellow, .font = WindowFont};
    }
}

// Four pages lie at the same origin per seat. The result pages Picture7 and Picture9 are 4 px
// taller and hidden at start, while the name page Picture8 and the level menu Picture5 are shown.
void AddPages(QList<Row>& rows, int i)
{
    // Seat 2 (i = 1): (8, 48) + (0, 220) = (8, 268).
    const QPoint origin = PageOrigin + QPoint(0, SeatPitch * i);
    const QSize resultPage(761, 217);
    const QSize page(761, 213);
    rows << Row{.name = Name("Picture7", i), .parent = "Picture1", .pos = origin, .size = resultPage,
                .font = WindowFont, .hidden = true};
    rows << Row{.name = Name("Picture9", i), .parent = "Picture1", .pos = origin, .size = resultPage,
                .font = WindowFont, .hidden = true};
    rows << Row{.name = Name("Picture8", i), .parent = "Picture1", .pos = origin, .size = page,
                .fill = Fill::Opaque, .colour = LightOrange, .font = WindowFont};
    rows << Row{.name = Name("Picture5", i), .parent = "Picture1", .pos = origin, .size = page,
                .fill = Fill::Opaque, .colour = White, .font = WindowFont};
}

void AddNamePage(QList<Row>& rows, int i)
{
    const QString page = Name("Picture8", i);
    const QString frame = Name("Frame1", i);
    const Font optionFont{PMincho, 24, true};
    // The frame and some buttons sit a few pixels apart from seat to seat, so PerSeat keeps each
    // seat's own place.
    rows << Row{.name = frame, .parent = page, .pos = PerSeat<QPoint>(i, {428, 76}, {432, 72}, {432, 76}),
                .size = QSize(141, 129), .fill = Fill::Opaque, .colour = LightOrange, .font = optionFont,
                .caption = QStringLiteral("出題数")};
    rows << Row{.name = Name("Option1", i), .parent = frame, .pos = QPoint(20, 28), .size = QSize(77, 25),
                .fill = Fill::Opaque, .colour = LightOrange, .font = optionFont,
                .caption = QStringLiteral("５問"), .checked = false};
    // 8問 is the only option checked at start.
    rows << Row{.name = Name("Option2", i), .parent = frame, .pos = QPoint(20, 60), .size = QSize(77, 21),
                .fill = Fill::Opaque, .colour = LightOrange, .font = optionFont,
                .caption = QStringLiteral("８問"), .checked = true};
    rows << Row{.name = Name("Option3", i), .parent = frame, .pos = QPoint(20, 92), .size = QSize(85, 25),
                .fill = Fill::Opaque, .colour = LightOrange, .font = optionFont,
                .caption = QStringLiteral("１０問"), .checked = false};
    // PaletteOnly: the white field is checked through the palette without requiring
    // autoFillBackground.
    rows << Row{.name = Name("Text2", i), .parent = page, .pos = QPoint(184, 116), .size = QSize(233, 45),
                .fill = Fill::PaletteOnly, .colour = White, .font = WindowFont, .caption = QString()};
    rows << Row{.name = Name("Command19", i), .parent = page,
                .pos = PerSeat<QPoint>(i, {584, 112}, {584, 132}, {584, 116}), .size = QSize(149, 45),
                .fill = Fill::Opaque, .colour = LightGreen, .font = WindowFont,
                .caption = QStringLiteral("スタート")};
    rows << Row{.name = Name("Label3", i), .parent = page, .pos = QPoint(48, 36), .fill = Fill::Transparent,
                .font = WindowFont, .caption = QStringLiteral("ここを使う人は、名前をタイプしてください。")};
}

// Two columns of buttons at x 44 and about 405, 40 px apart vertically, in the seat's menu colour.
void AddLevelMenuPage(QList<Row>& rows, int i)
{
    const QSize tall(301, 37);
    const QSize low(301, 35);
    const struct {
        const char* array;
        QString caption;
        QPoint pos;
        QSize size;
    } buttons[] = {
        {"Command1", QStringLiteral("ﾚﾍﾞﾙ1\u0020\u0020\u0020\u0020\u3000\u3000\u0020６３÷７"), {44, 8}, tall},
        {"Command3", QStringLiteral("ﾚﾍﾞﾙ2\u0020\u3000\u0020\u0020\u0020\u0020\u3000３６÷３"), {44, 48}, tall},
        {"Command4", QStringLiteral("ﾚﾍﾞﾙ3\u0020\u0020\u3000\u3000\u0020７３８÷６"), {44, 88}, tall},
        {"Command9", QStringLiteral("ﾚﾍﾞﾙ4\u0020\u3000\u3000９５２÷３６"), {44, 128}, tall},
        {"Command12", QStringLiteral("ﾚﾍﾞﾙ5\u0020\u0020８６÷３\u3000ｱﾏﾘ"), {44, 168}, tall},
        {"Command13", QStringLiteral("ﾚﾍﾞﾙ6\u0020４３５÷２６\u0020ｱﾏﾘ"), {405, 8}, tall},
        {"Command14", QStringLiteral("ﾚﾍﾞﾙ7\u0020２１０÷６\u0020ﾜﾘｷﾙ"), {405, 48}, low},
        {"Command16", QStringLiteral("いろいろなわり算"), PerSeat<QPoint>(i, {404, 88}, {404, 88}, {405, 88}), low},
    };
    for (const auto& button : buttons) {
        rows << Row{.name = Name(button.array, i), .parent = Name("Picture5", i), .pos = button.pos,
                    .size = button.size, .fill = Fill::Opaque, .colour = LevelMenuColour[i],
                    .font = Font{PMincho, 29, true}, .caption = button.caption};
    }
}

void AddResultPages(QList<Row>& rows, int i)
{
    const QString endPage = Name("Picture7", i);
    rows << Row{.name = Name("Command2", i), .parent = endPage,
                .pos = PerSeat<QPoint>(i, {572, 20}, {572, 16}, {572, 20}), .size = QSize(125, 37),
                .fill = Fill::Opaque, .colour = LightGreen, .font = Font{PMincho, 29, true},
                .caption = QStringLiteral("メニュー")};
    // Its caption is the result line, written when the page is shown.
    rows << Row{.name = Name("Label2", i), .parent = endPage,
                .pos = PerSeat<QPoint>(i, {16, 12}, {20, 8}, {24, 8}), .fill = Fill::Transparent,
                .font = WindowFont};
    rows << Row{.name = Name("Command10", i), .parent = Name("Picture9", i),
                .pos = PerSeat<QPoint>(i, {552, 24}, {544, 28}, {560, 20}), .size = QSize(145, 45),
                .fill = Fill::Opaque, .colour = LightGreen, .font = WindowFont,
                .caption = QStringLiteral("メニュー")};
}

// These controls sit directly on Picture1 at y = 200 + 220 × seat, beneath the pages, not on any
// page.
void AddProblemArea(QList<Row>& rows, int i)
{
    const int dy = SeatPitch * i;
    const QSize answerBox(128, 44);
    // Hidden at start; it is also the keypad panel that AddKeypad fills.
    rows << Row{.name = Name("Picture6", i), .parent = "Picture1", .pos = QPoint(32, 200 + dy),
                .size = QSize(465, 41), .hidden = true};
    rows << Row{.name = Name("Command5", i), .parent = "Picture1", .pos = QPoint(500, 200 + dy),
                .size = QSize(80, 39), .fill = Fill::Opaque, .colour = LightGreen,
                .font = Font{PMincho, 24, true}, .caption = QStringLiteral("ﾁｪｯｸ"), .hidden = true};
    rows << Row{.name = Name("Command18", i), .parent = "Picture1", .pos = QPoint(652, 200 + dy),
                .size = QSize(105, 39), .fill = Fill::Opaque, .colour = Lavender,
                .font = Font{Gothic, 21, true}, .caption = QStringLiteral("メニュー")};
    rows << Row{.name = Name("Command15", i), .parent = "Picture1", .pos = QPoint(584, 200 + dy),
                .size = QSize(65, 39), .fill = Fill::Opaque, .colour = LightGreen,
                .font = Font{PMincho, 16, true}, .caption = QStringLiteral("前解答")};
    // The board routine places the answer boxes and "あまり" on each problem
    // line and colours the boxes, so only what stays fixed is checked here.
    rows << Row{.name = Name("Text1", i), .parent = "Picture1", .size = answerBox, .font = WindowFont,
                .caption = QString(), .hidden = true};
    rows << Row{.name = Name("Text3", i), .parent = "Picture1", .size = answerBox, .font = WindowFont,
                .caption = QString(), .hidden = true};
    rows << Row{.name = Name("Label4", i), .parent = "Picture1", .fill = Fill::Transparent,
                .font = Font{PMincho, 27, true}, .caption = QStringLiteral("あまり")};
}

void AddKeypad(QList<Row>& rows, int i)
{
    const QString panel = Name("Picture6", i);
    // けす and the point key share the place (360, 0); the point key is meant to stay out of sight
    // under it.
    rows << Row{.name = Name("Command7", i), .parent = panel, .pos = QPoint(360, 0), .size = QSize(101, 37),
                .fill = Fill::Opaque, .colour = LightGreen, .font = Font{PMincho, 19, true},
                .caption = QStringLiteral("けす")};
    // Hidden only in seat 1. In seats 2 and 3 it is left unhidden and must be covered by けす
    // instead.
    rows << Row{.name = Name("Command11", i), .parent = panel, .pos = QPoint(360, 0), .size = KeySize,
                .fill = Fill::Opaque, .colour = LightGreen, .font = WindowFont, .caption = PointCaption,
                .hidden = i == 0};
    // Digit 9 spans x 324 to 360 and so shares column 360 with けす, a one-column overlap that
    // OverlapIsDesigned allows.
    for (int digit = 0; digit < DigitCount; ++digit) {
        rows << Row{.name = Name("Command6", DigitKeyIndex(i, digit)), .parent = panel,
                    .pos = QPoint(KeyPitch * digit, 0), .size = KeySize, .fill = Fill::Opaque,
                    .colour = LightGreen, .font = WindowFont, .caption = QString::number(digit)};
    }
}

// The top strip first, then every seat's rows in turn. This list feeds both controlMatchesLayout
// and noUndesignedOverlaps.
QList<Row> LayoutRows()
{
    QList<Row> rows;
    AddTopStripAndPictures(rows);
    for (int i = 0; i < SeatRows; ++i) {
        AddPages(rows, i);
        AddNamePage(rows, i);
        AddLevelMenuPage(rows, i);
        AddResultPages(rows, i);
        AddProblemArea(rows, i);
        AddKeypad(rows, i);
    }
    return rows;
}

// The text a control shows, by its kind. Any other kind gives nullopt, so a caption row for a
// plain picture fails.
std::optional<QString> CaptionOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget))
        return frame->title();
    if (const auto* box = qobject_cast<const QLineEdit*>(widget))
        return box->text();
    return std::nullopt;
}

// Qt paints later siblings over earlier ones.
int StackIndex(const QWidget* widget)
{
    return int(widget->parent()->children().indexOf(widget));
}

// "Command6(19)" gives "Command6"; a name with no parenthesis is returned whole.
QString ArrayOf(const QString& name)
{
    return name.section(QLatin1Char('('), 0, 0);
}

// Element index of a per-seat control, or -1 for a control of no seat.
int SeatIndexOf(const QString& name)
{
    const QString array = ArrayOf(name);
    if (!PageArrays.contains(array) && !ProblemAreaArrays.contains(array))
        return -1;
    return name.section(QLatin1Char('('), 1).chopped(1).toInt();
}

// Overlaps the design asks for: a seat's pages over each other and over the
// seat's problem area, "．" under "けす", neighbouring keys sharing one pixel
// column, and the figures beside seats 2 and 3, whose boxes share a few rows.
bool OverlapIsDesigned(const QString& a, const QString& b, const QRect& common)
{
    const QString arrayA = ArrayOf(a);
    const QString arrayB = ArrayOf(b);
    const int seat = SeatIndexOf(a);
    // Any overlap within one seat is allowed when at least one of the two is a page.
    if (seat >= 0 && seat == SeatIndexOf(b)
        && (PageArrays.contains(arrayA) || PageArrays.contains(arrayB)))
        return true;
    const QStringList keys = {"Command6", "Command7", "Command11"};
    // Any overlap between けす and the point key is allowed; other key pairs may share only one
    // column the full key height.
    if (keys.contains(arrayA) && keys.contains(arrayB)) {
        if (QSet<QString>{arrayA, arrayB} == QSet<QString>{"Command7", "Command11"})
            return true;
        return common.width() == 1 && common.height() == KeySize.height();
    }
    // Besides the rules above, only the two lower figures may overlap.
    return QSet<QString>{a, b} == QSet<QString>{"Picture3(0)", "Picture4(0)"};
}

} // namespace

// Lets Row be used as a QTest data column.
Q_DECLARE_METATYPE(Row)

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowSettings();
    void controlMatchesLayout_data();
    void controlMatchesLayout();
    void pagesLieOverTheProblemArea_data();
    void pagesLieOverTheProblemArea();
    void keypadShowsEraseButNeverPoint_data();
    void keypadShowsEraseButNeverPoint();
    void noUndesignedOverlaps_data();
    void noUndesignedOverlaps();
    void everySeatControlOfTheHandlersExists();

private:
    // Looks up a control by object name through the window; it gives null for an unknown name,
    // which the tests check before use.
    QWidget* control(const QString& name) const { return form_->control(name); }

    testing::FakeClock clock_;
    testing::FakeRandom random_;
    testing::FakeDialogs dialogs_;
    // No RECDRV.DAT: Load keeps the default folders.
    testing::FailingFiles files_;
    // Built once: every test here only reads the window as Load leaves it.
    std::unique_ptr<Form1> form_;
};

void TestLayout::initTestCase()
{
    // Load runs once, before any test reads the window.
    form_ = std::make_unique<Form1>(Platform{clock_, random_, files_, dialogs_});
    form_->Load();
}

void TestLayout::cleanupTestCase()
{
    // Destroys the window here, while the application object made by QTEST_MAIN still exists.
    form_.reset();
}

void TestLayout::windowSettings()
{
    QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form_->windowTitle(), WindowTitle);
    // Equal minimum and maximum sizes make the window fixed in size.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QVERIFY(!(form_->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
    // name() compares the colour as #rrggbb, ignoring alpha.
    QCOMPARE(form_->palette().color(form_->backgroundRole()).name(), LightGreen.name());
    // value(0) gives an empty string when no family is set, so the comparison fails instead of
    // crashing.
    QCOMPARE(form_->font().families().value(0), WindowFont.face);
    QCOMPARE(form_->font().pixelSize(), WindowFont.pixels);
    QCOMPARE(form_->font().bold(), WindowFont.bold);

    QWidget* const board = control("Picture1");
    QVERIFY(board);
    QVERIFY2(form_->contentsRect().contains(board->geometry()), "the board must fit the window");
    QStringList children;
    // Top-level windows parented to the form are skipped; only child widgets must be the board
    // alone.
    for (const QWidget* child : form_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            children << child->objectName();
    }
    QCOMPARE(children, QStringList{"Picture1"});
}

void TestLayout::controlMatchesLayout_data()
{
    QTest::addColumn<Row>("row");
    for (const Row& row : LayoutRows())
        QTest::addRow("%s", qPrintable(row.name)) << row;
}

void TestLayout::controlMatchesLayout()
{
    QFETCH(Row, row);
    QWidget* const widget = control(row.name);
    QVERIFY2(widget, qPrintable(row.name + " is missing"));
    QCOMPARE(widget->objectName(), row.name);
    QWidget* const parent = widget->parentWidget();
    QVERIFY2(parent, qPrintable(row.name + " has no parent"));
    QCOMPARE(parent->objectName(), row.parent);

    // Measured from the parent's contents rect, so a frame's border is not counted: Option1's (20,
    // 28) is inside Frame1's client area.
    if (row.pos)
        QCOMPARE(widget->pos() - parent->contentsRect().topLeft(), *row.pos);
    if (row.size)
        QCOMPARE(widget->size(), *row.size);

    switch (row.fill) {
    case Fill::Opaque:
        QVERIFY2(widget->autoFillBackground(), "must paint its own background");
        // An opaque control must also have the expected colour.
        [[fallthrough]];
    case Fill::PaletteOnly:
        QCOMPARE(widget->palette().color(widget->backgroundRole()).name(), row.colour.name());
        break;
    case Fill::Transparent:
        QVERIFY2(!widget->autoFillBackground(), "must show its parent's surface");
        break;
    case Fill::Unchecked:
        break;
    }

    if (row.font) {
        const QFont font = widget->font();
        QCOMPARE(font.families().value(0), row.font->face);
        QCOMPARE(font.pixelSize(), row.font->pixels);
        QCOMPARE(font.bold(), row.font->bold);
    }

    if (row.caption) {
        const std::optional<QString> caption = CaptionOf(widget);
        QVERIFY2(caption, "has no caption");
        QCOMPARE(*caption, *row.caption);
    }
    if (row.checked) {
        const auto* option = qobject_cast<const QAbstractButton*>(widget);
        QVERIFY2(option, "is not a button");
        QCOMPARE(option->isChecked(), *row.checked);
    }
    QCOMPARE(widget->isHidden(), row.hidden);
}

void TestLayout::pagesLieOverTheProblemArea_data()
{
    QTest::addColumn<int>("seatIndex");
    for (int i = 0; i < SeatRows; ++i)
        QTest::addRow("seat %d", i + 1) << i;
}

void TestLayout::pagesLieOverTheProblemArea()
{
    QFETCH(int, seatIndex);
    // Starts at the maximum so the first page always passes; afterwards it holds the index of the
    // page last checked.
    int below = std::numeric_limits<int>::max();
    for (const QString& array : PageArrays) {
        const QWidget* page = control(Name(array, seatIndex));
        QVERIFY2(page, qPrintable(Name(array, seatIndex)));
        QVERIFY2(StackIndex(page) < below, qPrintable(Name(array, seatIndex) + " is stacked too high"));
        below = StackIndex(page);
    }
    for (const QString& array : ProblemAreaArrays) {
        const QWidget* item = control(Name(array, seatIndex));
        QVERIFY2(item, qPrintable(Name(array, seatIndex)));
        // below now holds Picture5's index, the lowest page, so each problem area control must lie
        // under every page.
        QVERIFY2(StackIndex(item) < below, qPrintable(Name(array, seatIndex) + " lies above a page"));
    }
}

void TestLayout::keypadShowsEraseButNeverPoint_data()
{
    // One row per seat, as for the page test.
    pagesLieOverTheProblemArea_data();
}

void TestLayout::keypadShowsEraseButNeverPoint()
{
    QFETCH(int, seatIndex);
    const QWidget* erase = control(Name("Command7", seatIndex));
    const QWidget* point = control(Name("Command11", seatIndex));
    QVERIFY(erase && point);
    QCOMPARE(point->parentWidget(), erase->parentWidget());

    // Seat 1's point key counts as covered because it is hidden.
    bool pointCovered = point->isHidden();
    for (const QObject* object : erase->parentWidget()->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (!sibling || sibling->isHidden())
            continue;
        if (StackIndex(sibling) > StackIndex(erase)) {
            // No visible sibling stacked above けす may touch it.
            QVERIFY2(!sibling->geometry().intersects(erase->geometry()),
                     qPrintable(sibling->objectName() + " covers part of けす"));
        }
        // A visible sibling stacked higher that wholly contains the point key hides it. For seats
        // 2 and 3 only けす, 101 × 37 at the same place, is that large.
        if (StackIndex(sibling) > StackIndex(point) && sibling->geometry().contains(point->geometry()))
            pointCovered = true;
    }
    QVERIFY2(pointCovered, "the point key can be seen");

    for (int digit = 0; digit + 1 < DigitCount; ++digit) {
        const QWidget* left = control(Name("Command6", DigitKeyIndex(seatIndex, digit)));
        const QWidget* right = control(Name("Command6", DigitKeyIndex(seatIndex, digit + 1)));
        QVERIFY(left && right);
        const QRect common = left->geometry() & right->geometry();
        // Digit d at x = 36d and digit d + 1 at 36d + 36 share one column of 37 rows.
        QCOMPARE(common.size(), QSize(1, KeySize.height()));
    }
}

void TestLayout::noUndesignedOverlaps_data()
{
    QTest::addColumn<QString>("parent");
    QStringList parents;
    // Each parent once, in first-seen order; Form1 is left out because Picture1 is its only child.
    for (const Row& row : LayoutRows()) {
        if (!parents.contains(row.parent) && row.parent != QLatin1String("Form1"))
            parents << row.parent;
    }
    for (const QString& parent : parents)
        QTest::addRow("%s", qPrintable(parent)) << parent;
}

void TestLayout::noUndesignedOverlaps()
{
    QFETCH(QString, parent);
    // Only controls whose place and size the layout fixes; labels take the
    // size of their caption and the answer boxes move with each problem.
    QStringList names;
    for (const Row& row : LayoutRows()) {
        // Only rows with both a position and a size count.
        if (row.parent == parent && row.pos && row.size)
            names << row.name;
    }
    // Each unordered pair is checked once.
    for (qsizetype a = 0; a < names.size(); ++a) {
        const QWidget* first = control(names[a]);
        QVERIFY2(first, qPrintable(names[a]));
        for (qsizetype b = a + 1; b < names.size(); ++b) {
            const QWidget* second = control(names[b]);
            QVERIFY2(second, qPrintable(names[b]));
            const QRect common = first->geometry() & second->geometry();
            // Controls that do not touch need no rule.
            if (common.isEmpty())
                continue;
            QVERIFY2(OverlapIsDesigned(names[a], names[b], common),
                     qPrintable(names[a] + " overlaps " + names[b]));
        }
    }
}

void TestLayout::everySeatControlOfTheHandlersExists()
{
    // The handlers name controls only through SeatControl; each of those
    // names must be a control of this window, or a handler would act on
    // nothing.
    for (const SeatControl seatControl : AllSeatControls) {
        // Every seat index from 0 to SeatCount − 1.
        for (int index = 0; index < SeatCount; ++index) {
            const QString name = ControlName(seatControl, index);
            QVERIFY2(control(name), qPrintable(name));
            QVERIFY(IsSeatControlName(name));
        }
    }
    // An index past the last seat is rejected, and so is a misspelled array name.
    QVERIFY(!IsSeatControlName(QStringLiteral("Text1(3)")));
    QVERIFY(!IsSeatControlName(QStringLiteral("Txet1(0)")));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
