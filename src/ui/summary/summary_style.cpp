// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/summary_style.h"

#include "board/fonts.h"
#include "ui/layout_table.h"

#include <QBoxLayout>
#include <QPalette>
#include <QPushButton>

namespace portena {

namespace {

// Gives the summary's windows their shared text font and background colours, and makes the buttons
// of a window's button row with one font and a least height; ColorOf turns the program's Rgb
// values into QColor.
constexpr int ButtonPixels = 20;
constexpr int ButtonHeight = 40;

QColor ColorOf(Rgb rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

} // namespace

void StyleSummaryWindow(QWidget* window)
{
    window->setFont(MakeFont(Face::PGothic, SummaryTextPixels, false));
    // The palette is copied from the window, changed and set back, so roles not set here keep the
    // window's own; autofill makes the Window colour paint the background.
    QPalette colors = window->palette();
    colors.setColor(QPalette::Window, ColorOf(LightYellow));
    colors.setColor(QPalette::AlternateBase, ColorOf(LightCyan));
    window->setPalette(colors);
    window->setAutoFillBackground(true);
}

QPushButton* AddButton(QWidget* parent, QBoxLayout* row, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setFont(MakeFont(Face::Gothic, ButtonPixels, false));
    // Only a least height: a layout may still make the button taller.
    button->setMinimumHeight(ButtonHeight);
    // The focused button answers Enter.
    button->setAutoDefault(true);
    row->addWidget(button);
    return button;
}

} // namespace portena
