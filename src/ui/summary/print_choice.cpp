// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/print_choice.h"

#include "state/levels.h"
#include "ui/summary/summary_style.h"
#include "ui/summary/summary_tables.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace portena {

namespace {

// %1 is the name the caller gives to the page on screen.
const QString ShownPageText = QStringLiteral("このページ（%1）");
const QString ChartLevelCaption = QStringLiteral("グラフのレベル");
const QString PrintButtonCaption = QStringLiteral("印刷…");

// An empty caption marks the entry for the page on screen; its part is replaced by the
// constructor's shown argument.
struct PartChoice {
    PrintPart part;
    QString caption;   // empty for the page shown
};

const QList<PartChoice>& PartChoices()
{
    // Built once and reused on every call; the list's order is the order of the radio buttons.
    static const QList<PartChoice> choices{
        {PrintPart::Pupil, {}},
        {PrintPart::Class, QStringLiteral("クラス（記録のある人のページと、記録のない人の名前）")},
        {PrintPart::EveryPupil, QStringLiteral("クラスと全員のページ")},
    };
    return choices;
}

} // namespace

PrintChoiceDialog::PrintChoiceDialog(PrintPart shown, const QString& shownText, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintChoice"));
    setWindowTitle(PrintChoiceCaption);
    StyleSummaryWindow(this);
    auto* layout = new QVBoxLayout(this);
    parts_ = new QButtonGroup(this);
    for (const PartChoice& choice : PartChoices()) {
        // The button's id is the PrintPart it prints, which Part() casts back from checkedId; only
        // the shown-page button starts checked.
        const PrintPart part = choice.caption.isEmpty() ? shown : choice.part;
        auto* button = new QRadioButton(choice.caption.isEmpty() ? ShownPageText.arg(shownText) : choice.caption, this);
        layout->addWidget(button);
        parts_->addButton(button, int(part));
        button->setChecked(choice.caption.isEmpty());
    }
    auto* level = new QHBoxLayout;
    layout->addLayout(level);
    level->addWidget(new QLabel(ChartLevelCaption, this));
    chartLevel_ = new QComboBox(this);
    chartLevel_->setObjectName(QStringLiteral("PrintChartLevel"));
    // "All levels" comes first, then each level; Part and ChartLevel read their choices from the
    // button ids and this data, not from captions or positions.
    chartLevel_->addItem(LevelName(AllLevels), AllLevels);
    for (int chartLevel = FirstLevel; chartLevel <= LastLevel; ++chartLevel)
        chartLevel_->addItem(LevelName(chartLevel), chartLevel);
    level->addWidget(chartLevel_);
    level->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    // The custom print button gets AcceptRole, so clicking it emits accepted and closes the dialog
    // through accept.
    buttons->addButton(PrintButtonCaption, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

PrintPart PrintChoiceDialog::Part() const
{
    return PrintPart(parts_->checkedId());
}

int PrintChoiceDialog::ChartLevel() const
{
    return chartLevel_->currentData().toInt();
}

} // namespace portena
