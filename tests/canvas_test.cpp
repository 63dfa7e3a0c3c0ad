// Canvas primitives that the map drawers lean on: ellipses drawn from a
// shape kept per size must match the per-pixel rule, and CopyRect copies
// exactly the clipped rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/bitmap.h"

namespace {

constexpr Color kPen{200, 10, 10}, kBrush{10, 200, 10};

// The ellipse rule written out: inscribed in [x1, x2) x [y1, y2), sampled at
// pixel centres, the pen's ring of its width, the inside in the brush.
Bitmap LiteralEllipse(int w, int h, int x1, int y1, int x2, int y2, int penWidth, bool solid) {
    Bitmap b(w, h);
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0, rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
    if (rx <= 0 || ry <= 0) return b;
    const double inner = std::max(0.0, 1.0 - penWidth / std::min(rx, ry));
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry, d = dx * dx + dy * dy;
            if (d > 1.0) continue;
            if (d >= inner * inner)
                b.SetPixel(x, y, kPen);
            else if (solid)
                b.SetPixel(x, y, kBrush);
        }
    if (x2 - x1 <= 2 && y2 - y1 <= 2) b.SetPixel(x1, y1, kPen);
    return b;
}

TEST(CanvasTest, EllipsesMatchThePerPixelRule) {
    struct Case {
        int x1, y1, x2, y2, pen;
        bool solid;
    };
    const Case cases[] = {
        {3, 4, 7, 8, 1, true},     {3, 4, 8, 9, 1, true},   {0, 0, 2, 2, 1, true},  {5, 5, 6, 6, 1, true},
        {2, 3, 19, 11, 1, true},   {2, 3, 19, 11, 3, true}, {4, 4, 30, 30, 2, false},
        {-6, -3, 9, 12, 1, true},  // clipped at the top left
        {25, 20, 45, 44, 1, true},  // clipped at the bottom right
        {10, 10, 10, 20, 1, true},  // empty
        {8, 2, 3, 9, 1, true},      // corners given the other way round
    };
    for (const Case& c : cases) {
        // The same size drawn twice at different places uses the kept shape.
        for (int shift : {0, 1}) {
            Bitmap b(40, 40);
            Canvas cv(b);
            cv.pen.color = kPen;
            cv.pen.width = c.pen;
            cv.brush.color = kBrush;
            cv.brush.style = c.solid ? BrushStyle::Solid : BrushStyle::Clear;
            cv.Ellipse(c.x1 + shift, c.y1 + shift, c.x2 + shift, c.y2 + shift);
            const int x1 = std::min(c.x1, c.x2) + shift, x2 = std::max(c.x1, c.x2) + shift;
            const int y1 = std::min(c.y1, c.y2) + shift, y2 = std::max(c.y1, c.y2) + shift;
            EXPECT_TRUE(b == LiteralEllipse(40, 40, x1, y1, x2, y2, c.pen, c.solid))
                << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " pen " << c.pen << " shift " << shift;
        }
    }
}

TEST(CanvasTest, CopyRectCopiesTheClippedRectangleOnly) {
    Bitmap source(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            source.SetPixel(x, y, Color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7});
    struct Case {
        int x1, y1, x2, y2;
    };
    // Narrow and wide rows (the wide ones are copied in one piece), clipping.
    for (const Case& c : {Case{2, 3, 5, 6}, Case{0, 0, 30, 20}, Case{-4, 15, 40, 25}, Case{12, 9, 3, 1}}) {
        Bitmap target(25, 25);
        Canvas cv(target);
        cv.CopyRect(source, c.x1, c.y1, c.x2, c.y2);
        const int x1 = std::min(c.x1, c.x2), x2 = std::max(c.x1, c.x2), y1 = std::min(c.y1, c.y2),
                  y2 = std::max(c.y1, c.y2);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x) {
                const bool inside = x >= x1 && x < x2 && y >= y1 && y < y2 && x < 30 && y < 20;
                EXPECT_EQ(target.Pixel(x, y), inside ? source.Pixel(x, y) : colors::White)
                    << c.x1 << "," << c.y1 << " at " << x << "," << y;
            }
    }
}

}  // namespace

// Primitives in a batch draw as they do alone and tell of one change, at
// the end of the outermost batch; a batch that drew nothing tells of none.
TEST(CanvasTest, ABatchTellsOfOneChangeAtItsEnd) {
    Bitmap alone(40, 40), batched(40, 40);
    int changes = 0;
    Canvas a(alone), b(batched, [&] { ++changes; });
    auto draw = [](Canvas& c) {
        c.brush.color = colors::Black;
        c.Ellipse(2, 2, 12, 9);
        c.FillRect(20, 20, 30, 25);
        c.SetPixel(39, 39, colors::Black);
    };
    draw(a);
    {
        const Canvas::Batch outer(b);
        {
            const Canvas::Batch inner(b);
            draw(b);
        }
        EXPECT_EQ(changes, 0) << "not before the outermost batch ends";
    }
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(alone == batched);
    { const Canvas::Batch idle(b); }
    EXPECT_EQ(changes, 1);
    b.SetPixel(0, 0, colors::Black);
    EXPECT_EQ(changes, 2) << "outside a batch every primitive tells";
}
