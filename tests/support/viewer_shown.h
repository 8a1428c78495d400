// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The record viewer as a teacher meets it: it lists its folder first, while
// the window goes on, and only then shows itself modally. These run an
// action once it is shown and click File1's rows.

#include <QStringList>
#include <QTimer>
#include <functional>

namespace portena {
class Form2;
}

namespace portena::testing {

// Runs the action, at most once, from within the viewer's modal loop as
// soon as the viewer is shown, for as long as this lives.
class WhenViewerShown {
public:
    explicit WhenViewerShown(std::function<void(Form2&)> action);
    WhenViewerShown(const WhenViewerShown&) = delete;
    WhenViewerShown& operator=(const WhenViewerShown&) = delete;

    bool Ran() const { return ran_; }

private:
    QTimer poll_;
    std::function<void(Form2&)> action_;
    bool ran_ = false;
};

// The names File1 lists, in its order.
QStringList ListedNames(Form2& form);
// Clicks the row of File1, as the teacher does.
void PickRow(Form2& form, int row);
// Clicks the one row of File1 that reads name; fails the test unless there
// is exactly one.
void PickName(Form2& form, const QString& name);

} // namespace portena::testing
