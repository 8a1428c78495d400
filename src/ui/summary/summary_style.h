// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The look the summary window and the dialogs it opens share: its
// colours, its fonts and its buttons.

#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace portena {

inline const QString CloseCaption = QStringLiteral("とじる");
inline const QString PrintFailedMessage = QStringLiteral("印刷できませんでした。");
inline const QString NoFolderReason = QStringLiteral("このフォルダはありません。");

inline constexpr int SummaryTextPixels = 18;
inline constexpr int SummaryMarginPixels = 8;

// The window's colours and text font on a window of the summary.
void StyleSummaryWindow(QWidget* window);

// A button of the window's button row, added to the row.
QPushButton* AddButton(QWidget* parent, QBoxLayout* row, const QString& caption);

} // namespace portena
