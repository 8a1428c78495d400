// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/layout_builder.h"

#include "ui/board_widget.h"
#include "ui/caption_style.h"
#include "ui/graphical_button.h"
#include "ui/option_frame.h"
#include "ui/picture_box.h"
#include "ui/text_box.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <map>
#include <tuple>

namespace portena {

namespace {

QWidget* Create(const ControlRow& row, QWidget* parent)
{
    switch (row.kind) {
    case ControlKind::Board:
        return new BoardWidget(parent);
    case ControlKind::Page:
    case ControlKind::Picture: {
        auto* box = new PictureBox(parent);
        if (!row.picture.isEmpty())
            box->SetPicture(row.picture, QSize(row.pictureWidth, row.pictureHeight));
        return box;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(parent);
        // Captions keep their runs of blanks and are never markup.
        label->setTextFormat(Qt::PlainText);
        label->setStyle(CaptionStyle::Instance());
        return label;
    }
    case ControlKind::Button:
        return new GraphicalButton(row.caption, parent);
    case ControlKind::Frame:
        return new OptionFrame(row.caption, parent);
    case ControlKind::Option: {
        auto* option = new QRadioButton(row.caption, parent);
        option->setStyle(CaptionStyle::Instance());
        option->setChecked(row.checked);
        return option;
    }
    case ControlKind::NameBox:
        return new NameBox(parent);
    case ControlKind::AnswerBox:
        return new AnswerBox(parent);
    }
    return nullptr;
}

void ApplyFill(QWidget* control, const ControlRow& row)
{
    if (row.fill == Fill::Transparent) {
        control->setAutoFillBackground(false);
        return;
    }
    const QPalette::ColorRole role = control->backgroundRole();
    // Set explicitly even for the system colour, so that a page does not
    // take on the board's yellow through palette inheritance.
    const QColor color = row.fill == Fill::Color ? QColor(row.color.r, row.color.g, row.color.b)
                                                 : QApplication::palette(control).color(role);
    QPalette palette = control->palette();
    palette.setColor(role, color);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void ApplyBorder(QWidget* control, const ControlRow& row)
{
    auto* frame = qobject_cast<QFrame*>(control);
    if (!frame || qobject_cast<QLabel*>(control))
        return;
    constexpr int SunkenLineWidth = 2;
    if (row.border == BorderKind::Sunken) {
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame->setLineWidth(SunkenLineWidth);
    } else {
        frame->setFrameStyle(QFrame::NoFrame);
    }
}

class FontCache {
public:
    const QFont& Get(const FontChoice& choice)
    {
        const auto key = std::make_tuple(int(choice.face), choice.pixelHeight, choice.bold);
        auto it = fonts_.find(key);
        if (it == fonts_.end())
            it = fonts_.emplace(key, MakeFont(choice.face, choice.pixelHeight, choice.bold)).first;
        return it->second;
    }

private:
    std::map<std::tuple<int, int, bool>, QFont> fonts_;
};

} // namespace

QPoint ClientPosition(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    if (!parent || control->isWindow())
        return control->pos();
    return control->pos() - parent->contentsRect().topLeft();
}

void PlaceInClientArea(QWidget* control, const QPoint& position)
{
    const QWidget* parent = control->parentWidget();
    const QPoint origin = parent && !control->isWindow() ? parent->contentsRect().topLeft() : QPoint();
    control->move(origin + position);
}

QHash<QString, QWidget*> BuildControls(QWidget* window, const std::vector<ControlRow>& rows)
{
    QHash<QString, QWidget*> controls;
    controls.reserve(int(rows.size()));
    FontCache fonts;
    // A container gets its font once its children exist: a text box lays
    // itself out while it is constructed, in the font it inherits, and a
    // font it does not keep (the board's) would be loaded for nothing.
    QSet<QString> containers;
    for (const ControlRow& row : rows)
        containers.insert(row.parent);
    std::vector<std::pair<QWidget*, FontChoice>> containerFonts;
    for (const ControlRow& row : rows) {
        QWidget* parent = row.parent.isEmpty() ? window : controls.value(row.parent);
        Q_ASSERT_X(parent, "BuildControls", "a parent row must come before its children");
        QWidget* control = Create(row, parent);
        const QString name = row.objectName();
        control->setObjectName(name);
        if (containers.contains(name))
            containerFonts.emplace_back(control, row.font);
        else
            control->setFont(fonts.Get(row.font));
        ApplyFill(control, row);
        ApplyBorder(control, row);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(row.caption);
            label->adjustSize();
        } else {
            control->resize(row.width, row.height);
        }
        PlaceInClientArea(control, QPoint(row.x, row.y));
        // Created in row order, so the stacking among siblings already
        // follows the table; only the initial visibility is left to set,
        // explicitly also for the shown ones, as the window may already be
        // on screen. There the window's own children are shown last, each
        // with its whole tree at once: a control shown on its own in a shown
        // window asks the window system where the pointer is, one round trip
        // per control.
        if (parent == window && window->isVisible())
            control->hide();
        else
            control->setVisible(row.visible);
        if (auto* box = qobject_cast<PictureBox*>(control); box && row.visible)
            box->DrawAhead();   // seen at once: drawn while the rest of the window is built
        controls.insert(name, control);
    }
    // Innermost first, so that no container passes its font on to another.
    for (auto it = containerFonts.rbegin(); it != containerFonts.rend(); ++it)
        it->first->setFont(fonts.Get(it->second));
    if (window->isVisible()) {
        for (const ControlRow& row : rows) {
            if (row.parent.isEmpty())
                controls.value(row.objectName())->setVisible(row.visible);
        }
    }
    return controls;
}

} // namespace portena
