// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/viewer_shown.h"

#include "ui/form2.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

namespace portena::testing {

namespace {

// Often enough to act within a turn or two of the loop, seldom enough to
// leave the processor to the listing.
constexpr int PollMilliseconds = 1;

// Finds the list among the form's children by its object name.
QAbstractItemView* File1(Form2& form)
{
    return form.findChild<QAbstractItemView*>(QStringLiteral("File1"));
}

} // namespace

WhenViewerShown::WhenViewerShown(std::function<void(Form2&)> action) : action_(std::move(action))
{
    poll_.setInterval(PollMilliseconds);
    // The poll runs inside the viewer's modal loop and waits until the active modal widget is a
    // visible Form2. It stops before calling the action so the action runs once; the timer belongs
    // to this object, so destroying the object ends the polling.
    QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] {
        auto* form = qobject_cast<Form2*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        poll_.stop();
        ran_ = true;
        action_(*form);
    });
    poll_.start();
}

QStringList ListedNames(Form2& form)
{
    QStringList names;
    const QAbstractItemModel* model = File1(form)->model();
    // Reads the display text of column 0 in every row.
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

void PickRow(Form2& form, int row)
{
    QAbstractItemView* list = File1(form);
    const QModelIndex index = list->model()->index(row, 0);
    QVERIFY(index.isValid());
    // Scrolls first so that the row's rectangle lies inside the viewport before its centre is
    // clicked.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

void PickName(Form2& form, const QString& name)
{
    const QStringList names = ListedNames(form);
    // The name must appear exactly once, or the pick would be ambiguous.
    QCOMPARE(names.count(name), 1);
    PickRow(form, int(names.indexOf(name)));
}

} // namespace portena::testing
