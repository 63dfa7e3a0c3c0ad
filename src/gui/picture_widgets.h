#pragma once
// Widgets that paint what the model rasterised: a bitmap and a small shape.
#include <QColor>
#include <QImage>
#include <QWidget>

#include "platform/bitmap.h"

// A 24-bit model bitmap (B,G,R rows, row 0 on top) as a QImage.
QImage ToQImage(const Bitmap& bmp);

// Shows a picture: scaled to the widget (nearest neighbour) when stretched or
// of another size than the widget, else 1:1 at the top-left corner.
class PictureWidget : public QWidget {
public:
    explicit PictureWidget(QWidget* parent) : QWidget(parent) {}
    void SetPicture(QImage image, bool stretch);
    const QImage& Picture() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
    bool stretch_ = false;
};

// A filled circle or rectangle.
class ShapeWidget : public QWidget {
public:
    explicit ShapeWidget(QWidget* parent) : QWidget(parent) {}
    void SetShape(bool circle, QColor brush);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool circle_ = false;
    QColor brush_ = Qt::white;
};
