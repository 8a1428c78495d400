// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/bevel.h"

#include <QFrame>
#include <QImage>
#include <future>

namespace portena {

// A picture box: a container with its own background, optionally showing
// one SVG picture at the top-left of its client area; transparent parts of
// the picture show the background. A picture is drawn once and shared by
// every box that shows it at the same size, so the three seats' result pages
// draw theirs once. It is drawn the first time a box showing it is painted,
// so hidden pages cost nothing until they are first shown, or ahead of that
// on a worker thread for a box that is seen at once.
class PictureBox : public PanelFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void SetPicture(const QString& resource, const QSize& size);
    // Starts drawing the picture on a worker thread, so that the first paint
    // finds it ready instead of drawing it while the window waits.
    void DrawAhead();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString resource_;
    QSize pictureSize_;
    std::shared_future<QImage> picture_;
    qreal pictureRatio_ = 0;
};

} // namespace portena
