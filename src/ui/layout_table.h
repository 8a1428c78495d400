// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The main window as data: one row per control, in creation order. Among
// the children of one parent a later row lies above an earlier one, so the
// order of the rows is the stacking order, bottom first.

#include "board/problem_panel.h"
#include "board/fonts.h"

#include <QString>
#include <optional>
#include <vector>

namespace portena {

enum class ControlKind {
    Board,        // Picture1, the drawing surface
    Page,         // a container picture box
    Picture,      // a picture box showing one SVG picture
    Label,
    Button,       // command button in the graphical style
    Frame,        // a group box holding option buttons
    Option,
    NameBox,      // Text2, where a pupil types a name
    AnswerBox,    // Text1 and Text3
};

enum class BorderKind { None, Sunken };

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb LightGreen{192, 255, 192};
inline constexpr Rgb LightYellow{255, 255, 192};
inline constexpr Rgb LightCyan{192, 255, 255};
inline constexpr Rgb LightOrange{255, 224, 192};
inline constexpr Rgb Pink{255, 192, 192};
inline constexpr Rgb Lavender{192, 192, 255};
inline constexpr Rgb White{255, 255, 255};

// What fills a control behind its content.
enum class Fill {
    Color,          // opaque, in ControlRow::color
    SystemDefault,  // opaque, in the style's window colour
    Transparent,    // the parent shows through
};

struct FontChoice {
    Face face = Face::PMincho;
    int pixelHeight = 0;
    bool bold = false;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

// The window's own font, for every control without a font of its own.
inline constexpr FontChoice WindowFont{Face::PMincho, 35, true};
inline constexpr FontChoice BoardFont{Face::Gothic, 32, false};

struct ControlRow {
    QString name{};          // the control array's name ("Command6")
    int index = -1;          // element index, or -1 for a single control
    QString parent{};        // object name of the parent; empty: the window
    ControlKind kind = ControlKind::Label;
    int x = 0;               // in the parent's client area
    int y = 0;
    int width = 0;           // outer size, border included
    int height = 0;
    Fill fill = Fill::Transparent;
    Rgb color{};
    FontChoice font = WindowFont;
    QString caption{};
    BorderKind border = BorderKind::None;
    bool visible = true;
    QString picture{};       // resource path of the picture, or empty
    int pictureWidth = 0;    // size the picture is drawn at, top-left
    int pictureHeight = 0;
    bool checked = false;    // option button chosen at start

    // "Command6(19)", or the bare name of a single control.
    QString objectName() const;
};

// Every control of the main window, parents before their children.
const std::vector<ControlRow>& MainWindowLayout();

// Run-time place of the seat pages inside the board, one seat band apart.
inline constexpr int PageLeft = 8;
inline constexpr int PageTop = 48;

inline constexpr int BoardLeft = 8;
inline constexpr int BoardTop = 2;

} // namespace portena
