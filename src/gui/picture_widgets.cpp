/*
 * Converts model bitmaps to Qt images and paints pictures and simple shapes. The setters store the
 * new state and request a repaint, which Qt delivers later through paintEvent. An empty bitmap
 * becomes a null image, for which nothing is painted.
 */
#include "gui/picture_widgets.h"

#include <QPainter>
#include <cstring>

QImage ToQImage(const Bitmap& bmp) {
    if (bmp.Empty()) return {};
    // The model's rows are B,G,R bytes, as in Qt's BGR888 format.
    QImage img(bmp.Width(), bmp.Height(), QImage::Format_BGR888);
    // Rows are copied singly because QImage pads each to a multiple of 4 bytes: 5 pixels take 15
    // bytes of a 16-byte row.
    const std::size_t row = static_cast<std::size_t>(bmp.Width()) * 3;
    for (int y = 0; y < bmp.Height(); ++y) std::memcpy(img.scanLine(y), bmp.ScanLine(y), row);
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
    // The half-pixel inset keeps the one-pixel outline, centred on the edge, inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (circle_)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}
