// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The files and lines the summary left out, each with its reason, for the
// teacher who wonders what the count of unread files stands for.

#include "records/class_summary.h"

#include <QDialog>

namespace portena {

inline const QString SkippedButtonCaption = QStringLiteral("読めなかったファイルと行");

class SkippedList : public QDialog {
    Q_OBJECT
public:
    explicit SkippedList(const ClassSummary& summary, QWidget* parent = nullptr);
};

} // namespace portena
