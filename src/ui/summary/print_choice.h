// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What to print, asked before the printer is: the page shown, the class
// with its pupils who have records, or every pupil; and the level of the
// pupils' charts.

#include "ui/summary/summary_print.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;

namespace portena {

inline const QString PrintChoiceCaption = QStringLiteral("印刷するもの");

class PrintChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // shown is the part the page shown makes, named by shownText.
    PrintChoiceDialog(PrintPart shown, const QString& shownText, QWidget* parent = nullptr);

    PrintPart Part() const;
    int ChartLevel() const;

private:
    QButtonGroup* parts_ = nullptr;
    QComboBox* chartLevel_ = nullptr;
};

} // namespace portena
