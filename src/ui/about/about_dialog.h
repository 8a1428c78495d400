// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// バージョン情報: the version and the legal notices, opened from the
// teacher's windows (the record viewer and the summary), never from the
// pupils' page.

#include <QDialog>
#include <QString>

namespace portena {

inline const QString AboutCaption = QStringLiteral("バージョン情報");

class AboutDialog final : public QDialog {
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

// The dialog over parent; returns once it is closed.
void ShowAbout(QWidget* parent);

} // namespace portena
