#include "platform/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

void Bitmap::SetSize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    data_.assign(static_cast<std::size_t>(width_) * height_ * 3, 255);
}

Color Bitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return colors::White;
    const std::uint8_t* p = ScanLine(y) + x * 3;
    return Color{p[2], p[1], p[0]};
}

void Bitmap::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = ScanLine(y) + x * 3;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

void Bitmap::Fill(Color c) {
    if (Empty()) return;
    for (int x = 0; x < width_; ++x) SetPixel(x, 0, c);
    const std::size_t row = static_cast<std::size_t>(width_) * 3;
    for (int y = 1; y < height_; ++y) std::copy(data_.begin(), data_.begin() + row, data_.begin() + y * row);
}

void Canvas::Plot(int x, int y, Color c) { bmp_->SetPixel(x, y, c); }

void Canvas::SetPixel(int x, int y, Color c) {
    Plot(x, y, c);
    Touch();
}

void Canvas::FillRect(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) Plot(x, y, brush.color);
    Touch();
}

void Canvas::CopyRect(const Bitmap& source, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min({x2, source.Width(), bmp_->Width()});
    y2 = std::min({y2, source.Height(), bmp_->Height()});
    if (x1 >= x2 || y1 >= y2) return;
    const int n = 3 * (x2 - x1);
    for (int y = y1; y < y2; ++y) {
        const std::uint8_t* from = source.ScanLine(y) + 3 * x1;
        std::uint8_t* to = bmp_->ScanLine(y) + 3 * x1;
        if (n >= 64)
            std::memcpy(to, from, static_cast<std::size_t>(n));
        else
            for (int i = 0; i < n; ++i) to[i] = from[i];
    }
    Touch();
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (brush.style == BrushStyle::Solid)
        for (int y = y1 + 1; y < y2 - 1; ++y)
            for (int x = x1 + 1; x < x2 - 1; ++x) Plot(x, y, brush.color);
    for (int x = x1; x < x2; ++x) {
        Plot(x, y1, pen.color);
        Plot(x, y2 - 1, pen.color);
    }
    for (int y = y1; y < y2; ++y) {
        Plot(x1, y, pen.color);
        Plot(x2 - 1, y, pen.color);
    }
    Touch();
}

namespace {

// Pixels of the ellipse inscribed in a w x h box, sampled at pixel centres,
// as runs along the rows: kind 1 the pen's ring, 2 inside it.
struct EllipseRun {
    int row, begin, end;
    std::uint8_t kind;
};

const std::vector<EllipseRun>& EllipseShape(int w, int h, int penWidth) {
    thread_local std::map<std::tuple<int, int, int>, std::vector<EllipseRun>> shapes;
    thread_local std::vector<EllipseRun> large;
    // A map draws run after run of circles of one size.
    thread_local std::tuple<int, int, int> lastKey{-1, -1, -1};
    thread_local const std::vector<EllipseRun>* last = nullptr;
    const std::tuple<int, int, int> key{w, h, penWidth};
    if (last && key == lastKey) return *last;
    if (auto it = shapes.find(key); it != shapes.end()) {
        lastKey = key;
        last = &it->second;
        return it->second;
    }
    last = nullptr;  // the map may be cleared below
    // Small shapes are kept (a bounded number of them); large ones are not.
    const bool keep = static_cast<long long>(w) * h <= 4096;
    if (keep && shapes.size() >= 1024) shapes.clear();
    std::vector<EllipseRun>& shape = keep ? shapes[key] : large;
    shape.clear();
    const double cx = w / 2.0, cy = h / 2.0;
    const double rx = w / 2.0, ry = h / 2.0;
    const double inner = std::max(0.0, 1.0 - penWidth / std::min(rx, ry));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const double dx = (i + 0.5 - cx) / rx, dy = (j + 0.5 - cy) / ry;
            const double d = dx * dx + dy * dy;
            if (d > 1.0) continue;
            const std::uint8_t kind = d >= inner * inner ? 1 : 2;
            if (!shape.empty() && shape.back().row == j && shape.back().end == i && shape.back().kind == kind)
                ++shape.back().end;
            else
                shape.push_back({j, i, i + 1, kind});
        }
    if (keep) {
        lastKey = key;
        last = &shape;
    }
    return shape;
}

}  // namespace

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Ellipse inscribed in [x1, x2) x [y1, y2), sampled at pixel centres.
    const int w = x2 - x1, h = y2 - y1;
    if (w <= 0 || h <= 0) return;
    // Which pixels are pen and which brush depends only on the size and the
    // pen width, so the pattern is worked out once per size, row by row.
    const std::vector<EllipseRun>& shape = EllipseShape(w, h, pen.width);
    const bool fill = brush.style == BrushStyle::Solid;
    const int width = bmp_->Width(), height = bmp_->Height();
    for (const EllipseRun& r : shape) {
        if (r.kind == 2 && !fill) continue;
        const int y = y1 + r.row;
        if (y < 0 || y >= height) continue;
        const int a = std::max(0, x1 + r.begin), b = std::min(width, x1 + r.end);
        if (a >= b) continue;
        const Color c = r.kind == 1 ? pen.color : brush.color;
        std::uint8_t* p = bmp_->ScanLine(y) + static_cast<std::size_t>(a) * 3;
        for (int x = a; x < b; ++x, p += 3) {
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
    // Tiny circles: make sure at least the centre shows.
    if (x2 - x1 <= 2 && y2 - y1 <= 2) Plot(x1, y1, pen.color);
    Touch();
}

void Canvas::LineTo(int x, int y) {
    int x0 = penX_, y0 = penY_;
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    // The end point itself is not drawn, as with the toolkit's LineTo.
    while (x0 != x || y0 != y) {
        Plot(x0, y0, pen.color);
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
    penX_ = x;
    penY_ = y;
    Touch();
}
