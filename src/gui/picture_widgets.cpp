#include "gui/picture_widgets.h"

#include <QPainter>

QImage ToQImage(const Bitmap& bmp) {
    if (bmp.Empty()) return {};
    QImage img(bmp.Width(), bmp.Height(), QImage::Format_RGB888);
    for (int y = 0; y < bmp.Height(); ++y) {
        const std::uint8_t* src = bmp.ScanLine(y);
        uchar* dst = img.scanLine(y);
        for (int x = 0; x < bmp.Width(); ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return img;
}

void PictureWidget::SetPicture(QImage image, bool stretch) {
    image_ = std::move(image);
    stretch_ = stretch;
    update();
}

void PictureWidget::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Stretched pictures fill the control; others show 1:1 from the top left, clipped.
    if (stretch_)
        p.drawImage(rect(), image_);
    else
        p.drawImage(QPoint(0, 0), image_);
}

void ShapeWidget::SetShape(bool circle, QColor brush) {
    circle_ = circle;
    brush_ = brush;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, circle_);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(brush_);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (circle_)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}
