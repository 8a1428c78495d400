// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/layout_table.h"

#include "board/board.h"
#include "state/seat_state.h"
#include "drill/controls.h"
#include "drill/drill.h"
#include "state/levels.h"

#include <array>

namespace portena {

namespace {

// Named font choices (face, pixel height, bold) for the rows' fonts. A row that sets no font keeps
// WindowFont, and BuildControls makes one QFont per distinct choice, so rows that repeat a choice
// share it.
constexpr FontChoice Mincho32Bold{Face::PMincho, 32, true};
constexpr FontChoice Mincho29Bold{Face::PMincho, 29, true};
constexpr FontChoice Mincho27Bold{Face::PMincho, 27, true};
constexpr FontChoice Mincho24Bold{Face::PMincho, 24, true};
constexpr FontChoice Mincho21Bold{Face::PMincho, 21, true};
constexpr FontChoice Mincho19Bold{Face::PMincho, 19, true};
constexpr FontChoice Mincho16Bold{Face::PMincho, 16, true};
constexpr FontChoice Gothic21Bold{Face::Gothic, 21, true};

// A plain coordinate pair, used by the per-seat tables and the figure list.
struct Point {
    int x;
    int y;
};

// Values of the three seats where their rows differ.
using PerSeat = std::array<Point, SeatCount>;
// Each table is indexed by the seat index i that AddPages gets (0 first). For example, the second
// seat puts Frame1 at (432, 72) in its name page.
constexpr PerSeat Frame1At{{{428, 76}, {432, 72}, {432, 76}}};
constexpr PerSeat Command19At{{{584, 112}, {584, 132}, {584, 116}}};
constexpr PerSeat Command2At{{{572, 20}, {572, 16}, {572, 20}}};
constexpr PerSeat Label2At{{{16, 12}, {20, 8}, {24, 8}}};
constexpr PerSeat Command10At{{{552, 24}, {544, 28}, {560, 20}}};
// One colour per seat, shared by all of that seat's level buttons on its menu page.
constexpr std::array<Rgb, SeatCount> LevelButtonColor{LightGreen, LightCyan, LightOrange};

// Where each level's button lies on the level menu page, in level order;
// its name and caption are the level's own.
struct LevelButtonPlace {
    // The left edge may differ per seat. Top and height are the same in every seat.
    std::array<int, SeatCount> left;
    int top;
    int height;
};

// Indexed by level - FirstLevel. The first five levels stack in a left column at x 44, 40 pixels
// apart; the last three start again at the top in a right column at 405. The last entry is 404 in
// the first two seats.
constexpr LevelButtonPlace LevelButtonPlaces[] = {
    {{44, 44, 44}, 8, 37},
    {{44, 44, 44}, 48, 37},
    {{44, 44, 44}, 88, 37},
    {{44, 44, 44}, 128, 37},
    {{44, 44, 44}, 168, 37},
    {{405, 405, 405}, 8, 37},
    {{405, 405, 405}, 48, 35},
    {{404, 404, 405}, 88, 35},
};
// Compilation fails if a level is added or removed without its place here. AddPages relies on this
// to index the table.
static_assert(std::size(LevelButtonPlaces) == LevelCount, "every level has a place on the level menu page");
constexpr int LevelButtonWidth = 301;

// Width shared by all four seat pages. The menu and name pages are 213 tall; the all-correct and
// end-of-set pages are 217.
constexpr int PageWidth = 761;
constexpr int MenuPageHeight = 213;
constexpr int ResultPageHeight = 217;

// The answer boxes and "あまり" follow the problem line each time a problem
// is drawn; until then they sit where a typical problem line puts them.
constexpr int TypicalProblemWidth = 160;
// Top of seat 0's keypad panel and of its check, previous-answer and menu buttons. Each later seat
// adds SeatBandHeight, so seat 1's row top is 200 + SeatBandHeight.
constexpr int ProblemRowTop = 200;
// Keys are one pixel wider than their pitch, so neighbours overlap by one pixel. Digit 9 spans x
// 324 to 361, and "けす" at 360 overlaps it by one pixel.
constexpr int KeyPitch = 36;
constexpr int KeySize = 37;

// Turns a UTF-8 literal into a caption; every Japanese caption here goes through it.
QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Everything here is a child of Picture1, so these rows must come after Picture1's row:
// BuildControls asserts that a parent's row comes first. Label1 and Command8 carry index 0 and are
// named "Label1(0)" and "Command8(0)"; Command20 has no index and keeps its bare name.
void AddTopStrip(std::vector<ControlRow>& rows)
{
    const QString board = QStringLiteral("Picture1");
    rows.push_back({.name = "Label1", .index = 0, .parent = board, .kind = ControlKind::Label,
                    .x = 8, .y = 4, .width = 368, .height = 37, .fill = Fill::Color, .color = LightCyan,
                    .font = Mincho32Bold, .caption = Text("つぎの問だいをしましょう。")});
    rows.push_back({.name = "Command20", .parent = board, .kind = ControlKind::Button,
                    .x = 388, .y = 4, .width = 197, .height = 37, .fill = Fill::Color, .color = Pink,
                    .font = Mincho21Bold, .caption = Text("学習記録を見る")});
    rows.push_back({.name = "Command8", .index = 0, .parent = board, .kind = ControlKind::Button,
                    .x = 860, .y = 4, .width = 137, .height = 37, .fill = Fill::Color, .color = Pink,
                    .font = Mincho29Bold, .caption = Text("終わる")});

    // A figure's picture is drawn at the control's own size, so it fills the control.
    struct Figure {
        const char* name;
        Point at;
        int width;
        int height;
        const char* picture;
    };
    constexpr Figure Figures[] = {
        {"Picture2", {804, 52}, 173, 190, ":/pictures/girl.svg"},
        {"Picture3", {776, 248}, 226, 239, ":/pictures/boy.svg"},
        {"Picture4", {772, 484}, 213, 227, ":/pictures/children.svg"},
    };
    // Each figure's picture size is copied from its control size.
    for (const Figure& f : Figures) {
        rows.push_back({.name = f.name, .index = 0, .parent = board, .kind = ControlKind::Picture,
                        .x = f.at.x, .y = f.at.y, .width = f.width, .height = f.height,
                        .fill = Fill::Color, .color = LightYellow, .picture = f.picture,
                        .pictureWidth = f.width, .pictureHeight = f.height});
    }
}

// seat is 1-based because Drill::DigitKeyIndex takes the seat number counted from 1, while i
// counts from 0. The panel Picture6(i) must already be in the rows, which AddProblemArea ensures.
void AddKeypad(std::vector<ControlRow>& rows, int i)
{
    const int seat = i + 1;
    const QString panel = ControlName("Picture6", i);
    // Key d sits KeyPitch * d from the panel's left edge and is captioned with its digit.
    for (int d = 0; d < DigitsPerSeat; ++d) {
        rows.push_back({.name = "Command6", .index = Drill::DigitKeyIndex(seat, d), .parent = panel,
                        .kind = ControlKind::Button, .x = KeyPitch * d, .y = 0, .width = KeySize,
                        .height = KeySize, .fill = Fill::Color, .color = LightGreen,
                        .caption = QString::number(d)});
    }
    // "けす" and the point key share x 360. Whichever row comes later lies above the other among the
    // panel's children.
    const ControlRow erase{.name = "Command7", .index = i, .parent = panel, .kind = ControlKind::Button,
                           .x = 360, .y = 0, .width = 101, .height = 37, .fill = Fill::Color,
                           .color = LightGreen, .font = Mincho19Bold, .caption = Text("けす")};
    // The point key is never seen: hidden in seat 1, beneath "けす" elsewhere.
    const ControlRow point{.name = "Command11", .index = i, .parent = panel, .kind = ControlKind::Button,
                           .x = 360, .y = 0, .width = KeySize, .height = KeySize, .fill = Fill::Color,
                           .color = LightGreen, .caption = Text("．"), .visible = seat != 1};
    // In seat 1 the point key comes after "けす", so it lies on top but is hidden. In other seats it
    // comes first, so the 101-pixel-wide "けす" covers the 37-pixel key.
    if (seat == 1) {
        rows.push_back(erase);
        rows.push_back(point);
    } else {
        rows.push_back(point);
        rows.push_back(erase);
    }
}

// off shifts every control of seat i down by whole seat bands. Seat 0 uses the base positions
// unchanged.
void AddProblemArea(std::vector<ControlRow>& rows, int i)
{
    const QString board = QStringLiteral("Picture1");
    const int off = SeatBandHeight * i;
    const int rowTop = ProblemRowTop + off;
    // A label is sized to its caption by BuildControls, so this width and height are not used.
    // Only the starting place matters until a problem is drawn.
    rows.push_back({.name = "Label4", .index = i, .parent = board, .kind = ControlKind::Label,
                    .x = TypicalProblemWidth + RemainderLabelAfter, .y = RemainderLabelY + off,
                    .width = 67, .height = 27, .font = Mincho27Bold, .caption = Text("あまり")});
    // The keypad panel. It must come before AddKeypad's rows, which name Picture6(i) as their
    // parent. It starts hidden with the style's window colour behind it.
    rows.push_back({.name = "Picture6", .index = i, .parent = board, .kind = ControlKind::Page,
                    .x = 32, .y = rowTop, .width = 465, .height = 41, .fill = Fill::SystemDefault,
                    .border = BorderKind::Sunken, .visible = false});
    AddKeypad(rows, i);
    // The check button starts hidden, like the keypad and the answer boxes.
    rows.push_back({.name = "Command5", .index = i, .parent = board, .kind = ControlKind::Button,
                    .x = 500, .y = rowTop, .width = 80, .height = 39, .fill = Fill::Color,
                    .color = LightGreen, .font = Mincho24Bold, .caption = Text("ﾁｪｯｸ"), .visible = false});
    rows.push_back({.name = "Command18", .index = i, .parent = board, .kind = ControlKind::Button,
                    .x = 652, .y = rowTop, .width = 105, .height = 39, .fill = Fill::Color,
                    .color = Lavender, .font = Gothic21Bold, .caption = Text("メニュー")});
    // The quotient box is placed from the typical problem width, the same way as "あまり". Its row
    // sits between the menu and previous-answer buttons, so it lies above the menu button where
    // they overlap.
    rows.push_back({.name = "Text1", .index = i, .parent = board, .kind = ControlKind::AnswerBox,
                    .x = TypicalProblemWidth + QuotientBoxAfter, .y = AnswerBoxY + off, .width = 128,
                    .height = 44, .fill = Fill::Color, .color = White, .visible = false});
    rows.push_back({.name = "Command15", .index = i, .parent = board, .kind = ControlKind::Button,
                    .x = 584, .y = rowTop, .width = 65, .height = 39, .fill = Fill::Color,
                    .color = LightGreen, .font = Mincho16Bold, .caption = Text("前解答")});
    rows.push_back({.name = "Text3", .index = i, .parent = board, .kind = ControlKind::AnswerBox,
                    .x = TypicalProblemWidth + RemainderBoxAfter, .y = AnswerBoxY + off, .width = 128,
                    .height = 44, .fill = Fill::Color, .color = White, .visible = false});
}

// The four pages of a seat, bottom of the stack first: level menu, name
// page, all-correct page, end-of-set page.
void AddPages(std::vector<ControlRow>& rows, int i)
{
    // All four pages share this top, one seat band apart. Their row order decides which lies on
    // top.
    const QString board = QStringLiteral("Picture1");
    // For example, seat 0's pages start at y 48 inside the board.
    const int top = PageTop + SeatBandHeight * i;

    const QString menu = ControlName("Picture5", i);
    rows.push_back({.name = "Picture5", .index = i, .parent = board, .kind = ControlKind::Page,
                    .x = PageLeft, .y = top, .width = PageWidth, .height = MenuPageHeight,
                    .fill = Fill::Color, .color = White, .border = BorderKind::Sunken});
    // Each level's button takes its name and caption from LevelOf and its place from
    // LevelButtonPlaces[level - FirstLevel]. Its colour is the seat's.
    for (int level = FirstLevel; level <= LastLevel; ++level) {
        const LevelInfo& info = LevelOf(level);
        const LevelButtonPlace& b = LevelButtonPlaces[level - FirstLevel];
        rows.push_back({.name = info.buttonName, .index = i, .parent = menu, .kind = ControlKind::Button,
                        .x = b.left[i], .y = b.top, .width = LevelButtonWidth,
                        .height = b.height, .fill = Fill::Color, .color = LevelButtonColor[i],
                        .font = Mincho29Bold, .caption = info.buttonCaption.toString()});
    }

    // The name page is visible and comes after the menu, so at start it covers the level menu.
    const QString namePage = ControlName("Picture8", i);
    rows.push_back({.name = "Picture8", .index = i, .parent = board, .kind = ControlKind::Page,
                    .x = PageLeft, .y = top, .width = PageWidth, .height = MenuPageHeight,
                    .fill = Fill::Color, .color = LightOrange, .border = BorderKind::Sunken});
    rows.push_back({.name = "Label3", .index = i, .parent = namePage, .kind = ControlKind::Label,
                    .x = 48, .y = 36, .width = 637, .height = 35,
                    .caption = Text("ここを使う人は、名前をタイプしてください。")});
    // The frame holding the question-count options sits in a slightly different place in each
    // seat.
    const QString frame = ControlName("Frame1", i);
    rows.push_back({.name = "Frame1", .index = i, .parent = namePage, .kind = ControlKind::Frame,
                    .x = Frame1At[i].x, .y = Frame1At[i].y, .width = 141, .height = 129,
                    .fill = Fill::Color, .color = LightOrange, .font = Mincho24Bold, .caption = Text("出題数")});
    struct Option {
        const char* name;
        const char* caption;
        int y;
        int width;
        int height;
        bool checked;
    };
    // The eight-question option starts checked. Option heights differ per option.
    constexpr Option Options[] = {
        {"Option1", "５問", 28, 77, 25, false},
        {"Option2", "８問", 60, 77, 21, true},
        {"Option3", "１０問", 92, 85, 25, false},
    };
    // Every option is 20 pixels in from the frame's left edge, at its own height.
    for (const Option& o : Options) {
        rows.push_back({.name = o.name, .index = i, .parent = frame, .kind = ControlKind::Option,
                        .x = 20, .y = o.y, .width = o.width, .height = o.height, .fill = Fill::Color,
                        .color = LightOrange, .font = Mincho24Bold, .caption = Text(o.caption),
                        .checked = o.checked});
    }
    rows.push_back({.name = "Text2", .index = i, .parent = namePage, .kind = ControlKind::NameBox,
                    .x = 184, .y = 116, .width = 233, .height = 45, .fill = Fill::Color, .color = White});
    rows.push_back({.name = "Command19", .index = i, .parent = namePage, .kind = ControlKind::Button,
                    .x = Command19At[i].x, .y = Command19At[i].y, .width = 149, .height = 45,
                    .fill = Fill::Color, .color = LightGreen, .caption = Text("スタート")});

    // The all-correct page starts hidden. Its picture is drawn at 756×211 from the top-left of the
    // 761×217 page.
    rows.push_back({.name = "Picture9", .index = i, .parent = board, .kind = ControlKind::Page,
                    .x = PageLeft, .y = top, .width = PageWidth, .height = ResultPageHeight,
                    .fill = Fill::SystemDefault, .border = BorderKind::Sunken, .visible = false,
                    .picture = ":/pictures/zenmon.svg", .pictureWidth = 756, .pictureHeight = 211});
    // The parent name is built directly, so it must match the Picture9(i) row just above.
    rows.push_back({.name = "Command10", .index = i, .parent = ControlName("Picture9", i),
                    .kind = ControlKind::Button, .x = Command10At[i].x, .y = Command10At[i].y,
                    .width = 145, .height = 45, .fill = Fill::Color, .color = LightGreen,
                    .caption = Text("メニュー")});

    const QString endPage = ControlName("Picture7", i);
    rows.push_back({.name = "Picture7", .index = i, .parent = board, .kind = ControlKind::Page,
                    .x = PageLeft, .y = top, .width = PageWidth, .height = ResultPageHeight,
                    .fill = Fill::SystemDefault, .border = BorderKind::Sunken, .visible = false,
                    .picture = ":/pictures/owari.svg", .pictureWidth = 758, .pictureHeight = 213});
    // No caption or size is given. A label takes its caption's size, so Label2 starts empty and
    // transparent over the end-of-set picture.
    rows.push_back({.name = "Label2", .index = i, .parent = endPage, .kind = ControlKind::Label,
                    .x = Label2At[i].x, .y = Label2At[i].y});
    rows.push_back({.name = "Command2", .index = i, .parent = endPage, .kind = ControlKind::Button,
                    .x = Command2At[i].x, .y = Command2At[i].y, .width = 125, .height = 37,
                    .fill = Fill::Color, .color = LightGreen, .font = Mincho29Bold,
                    .caption = Text("メニュー")});
}

// Over the foot of the seat's picture, right of its pages: in the seat's
// own row, hiding none of its controls. A label takes its caption's size.
void AddWritingNote(std::vector<ControlRow>& rows, int i)
{
    // x 772 is right of the pages, which end at 8 + 761 = 769.
    constexpr int Left = 772;
    // Worked example for seat 0: y = 48 + 0 + 213 - 64 = 197.
    constexpr int RaisedFromFoot = 64;
    rows.push_back({.name = "Label5", .index = i, .parent = QStringLiteral("Picture1"), .kind = ControlKind::Label,
                    .x = Left, .y = PageTop + SeatBandHeight * i + MenuPageHeight - RaisedFromFoot,
                    .fill = Fill::Color, .color = White, .font = Mincho21Bold, .caption = WritingCaption,
                    .border = BorderKind::Sunken, .visible = false});
}

// Picture1 comes first, with no parent, so it is a child of the window. Seats follow in order,
// each adding its problem area, then its pages, then its note. A later seat's rows therefore lie
// above an earlier seat's among Picture1's children.
std::vector<ControlRow> BuildLayout()
{
    std::vector<ControlRow> rows;
    rows.push_back({.name = "Picture1", .kind = ControlKind::Board, .x = BoardLeft, .y = BoardTop,
                    .width = Board::OuterWidth, .height = Board::OuterHeight, .fill = Fill::Color, .color = LightYellow,
                    .font = BoardFont, .border = BorderKind::Sunken});
    AddTopStrip(rows);
    for (int i = 0; i < SeatCount; ++i) {
        AddProblemArea(rows, i);
        AddPages(rows, i);
        AddWritingNote(rows, i);
    }
    return rows;
}

} // namespace

// A negative index gives the bare name. Otherwise the index is appended in parentheses: "Command6"
// with index 19 gives "Command6(19)", and index 0 gives "Label1(0)".
QString ControlRow::objectName() const
{
    return index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
}

// Built once on the first call, since a function-local static is initialised only once. The
// returned reference stays valid for the rest of the program.
const std::vector<ControlRow>& MainWindowLayout()
{
    static const std::vector<ControlRow> rows = BuildLayout();
    return rows;
}

} // namespace portena
