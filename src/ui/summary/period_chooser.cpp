// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/summary/period_chooser.h"

#include "sheets/worksheet_making.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

namespace portena {

namespace {

const QString PeriodCaption = QStringLiteral("期間");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString YearLayout = QStringLiteral("%1年");
const QString RangeText = QStringLiteral("%1（%2）");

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

// The calendar's heading as Japanese writes a month, "2026年4月": Qt shows
// the month's name and then the year, "4月 2026". Its parts are found by
// the names Qt gives them; a Qt without them keeps its own heading. Qt
// writes the year anew when the page turns and when the year is typed, each
// time before it tells so; the year's sign follows.
void WriteYearBeforeMonth(QCalendarWidget* calendar)
{
    auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    auto* yearEdit = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    auto* row = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr;
    if (!row || !year || !month || !yearEdit || row->indexOf(year) < 0 || row->indexOf(month) < 0)
        return;
    row->removeWidget(year);
    row->insertWidget(row->indexOf(month), year);
    const auto writeYear = [calendar, year] { year->setText(YearLayout.arg(calendar->yearShown())); };
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, year, writeYear);
    QObject::connect(yearEdit, &QSpinBox::editingFinished, year, writeYear);
    writeYear();
}

QDateEdit* AddDateEdit(QWidget* parent, QHBoxLayout* row, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(DateFormat);
    edit->setCalendarPopup(true);
    // The school's week, as この週 counts it.
    edit->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    WriteYearBeforeMonth(edit->calendarWidget());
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
    between_ = {PeriodRange(Period::SchoolYear, now).first, now};
    ShowChoice();

    connect(choice_, &QComboBox::currentIndexChanged, this, &PeriodChooser::ShowChoice);
    connect(choice_, &QComboBox::currentIndexChanged, this, &PeriodChooser::changed);
    connect(first_, &QDateEdit::dateChanged, this, &PeriodChooser::TakeBetween);
    connect(last_, &QDateEdit::dateChanged, this, &PeriodChooser::TakeBetween);
}

Period PeriodChooser::Chosen() const
{
    return Period(choice_->currentData().toInt());
}

DateRange PeriodChooser::Range() const
{
    if (Chosen() == Period::Between)
        return between_;
    return PeriodRange(Chosen(), today_());
}

QString PeriodText(Period period, const DateRange& range)
{
    QString name;
    for (const PeriodName& named : PeriodNames())
        if (named.period == period)
            name = named.name;
    if (!range.first.isValid())
        return name;
    return RangeText.arg(name, DaysText(range));
}

QString PeriodChooser::Text() const
{
    return PeriodText(Chosen(), Range());
}

void PeriodChooser::Choose(Period period)
{
    choice_->setCurrentIndex(choice_->findData(int(period)));
}

bool PeriodChooser::SetBetween(QDate first, QDate last)
{
    if (!first.isValid() || !last.isValid() || first > last)
        return false;
    between_ = {first, last};
    if (Chosen() != Period::Between)
        return true;
    // One change, not two: the window answers once.
    ShowDates(between_);
    emit changed();
    return true;
}

void PeriodChooser::SetRecordedDays(const DateRange& days)
{
    recorded_ = days;
    ShowChoice();
}

void PeriodChooser::ShowChoice()
{
    const bool between = Chosen() == Period::Between;
    first_->setEnabled(between);
    last_->setEnabled(between);
    if (between)
        ShowDates(between_);
    else if (Chosen() == Period::All)
        ShowDates(recorded_.first.isValid() ? recorded_ : DateRange{today_(), today_()});
    else
        ShowDates(Range());
}

void PeriodChooser::ShowDates(const DateRange& range)
{
    const QSignalBlocker firstBlocked(first_);
    const QSignalBlocker lastBlocked(last_);
    // Free first, so that neither bound clamps the other's new day.
    first_->clearMaximumDate();
    last_->clearMinimumDate();
    first_->setDate(range.first);
    last_->setDate(range.last);
    // A から after its まで is out of reach, typed or picked on the calendar.
    first_->setMaximumDate(range.last);
    last_->setMinimumDate(range.first);
}

void PeriodChooser::TakeBetween()
{
    if (Chosen() != Period::Between)
        return;
    between_ = {first_->date(), last_->date()};
    first_->setMaximumDate(between_.last);
    last_->setMinimumDate(between_.first);
    emit changed();
}

} // namespace portena
