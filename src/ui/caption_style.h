// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProxyStyle>

namespace portena {

// The style of the labels and option buttons: their captions go through
// DrawCaption, so a bold caption keeps its weight at any device pixel ratio.
class CaptionStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // One for the whole program, owned by the application.
    static CaptionStyle* Instance();

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

private:
    CaptionStyle() = default;
};

} // namespace portena
