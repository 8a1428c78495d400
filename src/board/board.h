// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The shared drawing board: a persistent surface kept in a backing image.
// What is drawn stays until drawn over; Refresh hands the image to whoever
// shows it, synchronously, so a drawing is on screen before a handler goes on.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <functional>
#include <map>

namespace portena {

class Board {
public:
    enum FillStyleKind { Solid = 0, Transparent = 1 };

    static constexpr int OuterWidth = 1009;
    static constexpr int OuterHeight = 709;
    static constexpr int BorderWidth = 2;
    static constexpr int ClientWidth = OuterWidth - 2 * BorderWidth;
    static constexpr int ClientHeight = OuterHeight - 2 * BorderWidth;
    static constexpr int DefaultFontPoints = 24;

    explicit Board(const QColor& background = QColor(255, 255, 192));

    // Drawing state, in the board's pixels.
    QColor ForeColor{0, 0, 0};
    QColor FillColor{0, 0, 0};
    int FillStyle = Transparent;
    int FontSize = DefaultFontPoints;   // points
    int CurrentX = 0;
    int CurrentY = 0;

    // Outline in ForeColor, filled with FillColor when FillStyle is Solid.
    // Corners given as in the GDI call: right and bottom are exclusive.
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    // Transparent text with its top-left corner at (CurrentX, CurrentY).
    void Print(const QString& text);
    int TextWidth(const QString& text) const;
    // The rectangle between two corners, both included.
    void FillRect(int x1, int y1, int x2, int y2, const QColor& color);
    void Refresh();

    // Made on first use: a board nothing has been drawn on yet holds no image.
    const QImage& Image() const;
    // Nothing drawn yet: the board shows its background colour only.
    bool IsBlank() const { return image_.isNull(); }
    const QColor& Background() const { return background_; }
    QFont CurrentFont() const;
    void SetRefreshHandler(std::function<void()> handler) { refreshHandler_ = std::move(handler); }
    // Keeps the image sharp on a high-density screen: the backing image gets
    // ratio times the pixels, while every coordinate above stays in board pixels.
    void SetDevicePixelRatio(qreal ratio);

private:
    struct CachedFont {
        QFont font;
        QFontMetrics metrics;
    };
    const CachedFont& FontFor(int points) const;
    QImage& Surface() const;

    QColor background_;
    qreal ratio_ = 1;
    // Several megabytes, so left unmade while the board is blank.
    mutable QImage image_;
    std::function<void()> refreshHandler_;
    mutable std::map<int, CachedFont> fonts_;
};

} // namespace portena
