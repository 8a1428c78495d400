// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/period_chooser.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace portena {

namespace {

const QString PeriodCaption = QStringLiteral("期間");
const QString BetweenSign = QStringLiteral("〜");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString RangeText = QStringLiteral("%1（%2〜%3）");

struct PeriodName {
    Period period;
    QString name;
};

const QList<PeriodName>& PeriodNames()
{
    static const QList<PeriodName> names{
        {Period::All, QStringLiteral("ぜんぶ")},         {Period::Week, QStringLiteral("この週")},
        {Period::Month, QStringLiteral("この月")},       {Period::Term, QStringLiteral("この学期")},
        {Period::SchoolYear, QStringLiteral("この年度")}, {Period::Between, QStringLiteral("から–まで")},
    };
    return names;
}

QDateEdit* AddDateEdit(QWidget* parent, QHBoxLayout* row, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(DateFormat);
    edit->setCalendarPopup(true);
    row->addWidget(edit);
    return edit;
}

} // namespace

PeriodChooser::PeriodChooser(TodayFunction today, QWidget* parent) : QWidget(parent), today_(today)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(PeriodCaption, this));
    choice_ = new QComboBox(this);
    choice_->setObjectName(QStringLiteral("Period"));
    for (const PeriodName& name : PeriodNames())
        choice_->addItem(name.name, int(name.period));
    row->addWidget(choice_);
    first_ = AddDateEdit(this, row, QStringLiteral("PeriodFirst"));
    row->addWidget(new QLabel(BetweenSign, this));
    last_ = AddDateEdit(this, row, QStringLiteral("PeriodLast"));
    // Two days to start from: the school year so far.
    const QDate now = today_();
    first_->setDate(PeriodRange(Period::SchoolYear, now).first);
    last_->setDate(now);
    ShowChoice();

    connect(choice_, &QComboBox::currentIndexChanged, this, &PeriodChooser::ShowChoice);
    connect(choice_, &QComboBox::currentIndexChanged, this, &PeriodChooser::changed);
    connect(first_, &QDateEdit::dateChanged, this, &PeriodChooser::changed);
    connect(last_, &QDateEdit::dateChanged, this, &PeriodChooser::changed);
}

Period PeriodChooser::Chosen() const
{
    return Period(choice_->currentData().toInt());
}

DateRange PeriodChooser::Range() const
{
    if (Chosen() == Period::Between)
        return {first_->date(), last_->date()};
    return PeriodRange(Chosen(), today_());
}

QString PeriodChooser::Text() const
{
    const DateRange range = Range();
    if (!range.first.isValid())
        return choice_->currentText();
    return RangeText.arg(choice_->currentText(), range.first.toString(DateFormat), range.last.toString(DateFormat));
}

void PeriodChooser::Choose(Period period)
{
    choice_->setCurrentIndex(choice_->findData(int(period)));
}

void PeriodChooser::SetBetween(QDate first, QDate last)
{
    // One change, not two: the window answers once.
    const QSignalBlocker blocked(first_);
    first_->setDate(first);
    last_->setDate(last);
}

void PeriodChooser::ShowChoice()
{
    const bool between = Chosen() == Period::Between;
    first_->setEnabled(between);
    last_->setEnabled(between);
}

} // namespace portena
