#pragma once

#include <QFrame>
#include <QPixmap>

namespace portena {

// A picture box: a container with its own background, optionally showing
// one SVG picture at the top-left of its client area. The picture is drawn
// into a pixmap the first time the box is painted, so hidden pages cost
// nothing until they are first shown; transparent parts of the picture show
// the background.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void SetPicture(const QString& resource, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Render();

    QString resource_;
    QSize pictureSize_;
    QPixmap pixmap_;
    bool rendered_ = false;
};

} // namespace portena
