// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/about/about_dialog.h"

#include "board/fonts.h"
#include "ui/about/legal_notice.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include <vector>

namespace portena {

namespace {

// %1 takes ProgramVersion() when NoticeRows builds the version row.
const QString VersionLayout = QStringLiteral("バージョン %1");

// These pixel sizes go to MakeFont for each row; TextPixels is also the dialog's own font, which
// the button box inherits.
constexpr int TitlePixels = 32;
constexpr int VersionPixels = 20;
constexpr int TextPixels = 16;
// Wide enough for a sentence to take two or three lines.
constexpr int TextWidth = 520;
// The gap between rows, and between the last row and the OK button.
constexpr int RowSpacing = 12;

// One line of the dialog, top first.
struct NoticeRow {
    QString name;        // the label's object name
    QString text;
    int pixels = TextPixels;
    bool bold = false;
    bool copyable = false;   // holds a version, path or address to copy
};

// Rows appear in this order. A field left out keeps its default: TextPixels, not bold, not
// selectable.
std::vector<NoticeRow> NoticeRows()
{
    return {
        {.name = QStringLiteral("Title"), .text = ProgramTitle, .pixels = TitlePixels, .bold = true},
        {.name = QStringLiteral("Version"), .text = VersionLayout.arg(ProgramVersion()), .pixels = VersionPixels,
         .copyable = true},
        {.name = QStringLiteral("Copyright"), .text = CopyrightLine},
        {.name = QStringLiteral("Licence"), .text = LicenceSentence},
        {.name = QStringLiteral("Warranty"), .text = NoWarrantySentence},
        {.name = QStringLiteral("LicenceText"), .text = LicenceTextSentence(), .copyable = true},
    };
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(AboutCaption);
    setFont(MakeFont(Face::PGothic, TextPixels, false));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(RowSpacing);
    // The dialog takes the layout's size and cannot be resized, so with fixed-width labels its
    // height follows the wrapped text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (const NoticeRow& row : NoticeRows()) {
        auto* label = new QLabel(row.text, this);
        label->setObjectName(row.name);
        label->setFont(MakeFont(Face::PGothic, row.pixels, row.bold));
        // Plain text keeps the notices from being read as rich text, so paths and the address show
        // as written.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // A fixed width makes word wrap break each sentence at TextWidth.
        label->setFixedWidth(TextWidth);
        // Only the version and the licence-location rows can be selected, so their text can be
        // copied.
        if (row.copyable)
            label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // OK closes the dialog through accept(), which ends exec() in ShowAbout.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void ShowAbout(QWidget* parent)
{
    // The dialog lives on the stack, runs modally over parent and is destroyed when exec()
    // returns.
    AboutDialog(parent).exec();
}

} // namespace portena
