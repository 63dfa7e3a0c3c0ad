#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/color.h"

// A 24-bit bitmap: rows of B,G,R bytes, row 0 on top.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height) { SetSize(width, height); }
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    std::uint8_t* ScanLine(int y) { return data_.data() + static_cast<std::size_t>(y) * width_ * 3; }
    const std::uint8_t* ScanLine(int y) const { return data_.data() + static_cast<std::size_t>(y) * width_ * 3; }
    Color Pixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    void Fill(Color c);
    bool operator==(const Bitmap&) const = default;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> data_;
};

enum class BrushStyle { Solid, Clear };

// Drawing on a bitmap with the primitives the drawers use. Coordinates follow
// the toolkit: rectangles and ellipses exclude their right and bottom edges.
class Canvas {
public:
    explicit Canvas(Bitmap& target, std::function<void()> changed = {})
        : bmp_(&target), changed_(std::move(changed)) {}
    struct Pen { Color color = colors::Black; int width = 1; } pen;
    struct Brush { Color color = colors::White; BrushStyle style = BrushStyle::Solid; } brush;

    void FillRect(int x1, int y1, int x2, int y2);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y) { penX_ = x; penY_ = y; }
    void LineTo(int x, int y);
    void SetPixel(int x, int y, Color c);
    // The pixels of `source` in [x1, x2) x [y1, y2), clipped to both bitmaps,
    // to the same place of the target.
    void CopyRect(const Bitmap& source, int x1, int y1, int x2, int y2);
    Color Pixel(int x, int y) const { return bmp_->Pixel(x, y); }
    Bitmap& Target() { return *bmp_; }

    // Many primitives in a row tell of one change, when the batch ends.
    class Batch {
    public:
        explicit Batch(Canvas& c) : canvas_(c), outer_(c.batched_) {
            c.batched_ = true;
        }
        ~Batch() {
            canvas_.batched_ = outer_;
            if (!outer_ && canvas_.pending_) {
                canvas_.pending_ = false;
                canvas_.Touch();
            }
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Canvas& canvas_;
        bool outer_;
    };

private:
    void Plot(int x, int y, Color c);
    void Touch() {
        if (batched_)
            pending_ = true;
        else if (changed_)
            changed_();
    }
    Bitmap* bmp_;
    std::function<void()> changed_;
    int penX_ = 0, penY_ = 0;
    bool batched_ = false, pending_ = false;
};
