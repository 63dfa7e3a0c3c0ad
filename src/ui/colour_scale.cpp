/*
 * Turns a value into a colour along one of seven palettes and paints the legend strip through the
 * same function, so the strip shows the colours ValueToColor gives. Values become channel numbers
 * that are clamped to 0..255 before they reach a Color. Bgr takes blue first while Color's braces
 * take red first, so mixing up the two orders swaps red and blue.
 */
#include "ui/colour_scale.h"

#include <algorithm>
#include <cmath>

#include "platform/pascal.h"
#include "model/app.h"
#include "model/number_entry.h"

namespace {
// A channel: the truncated integer, kept inside 0..255.
std::uint8_t Channel(double v) { return static_cast<std::uint8_t>(std::clamp<long long>(Trunc(v), 0, 255)); }
std::uint8_t M(long long v) { return static_cast<std::uint8_t>(std::clamp<long long>(v, 0, 255)); }
Color Bgr(double b, double g, double r) { return Color{Channel(r), Channel(g), Channel(b)}; }
}  // namespace

void ValueToColor(int palette, Color& colour, double value) {
    if (value < 0) value = 0;
    // Two ramps of 255 steps share this number. In palette 3, 0.25 gives t = 127, so blue 127 and
    // green 128; 0.75 gives t = 382, so red 127 over full blue.
    const long long t = Trunc(510 * value);
    switch (palette) {
        case 1: {
            const double g = 50 + Trunc(205 * IdentityDouble(value));
            colour = Bgr(g, g, g);
            return;
        }
        case 2:
            colour = Bgr(0, 255 - Trunc(255 * IdentityDouble(value)), Trunc(255 * IdentityDouble(value)));
            return;
        case 3:
            colour = value < 0.5 ? Bgr(t, 255 - t, 0) : Color{M(t - 255), 0, 255};
            return;
        case 4:
            colour = value < 0.5 ? Bgr(255 - t, t, 0) : Color{M(t - 255), 255, 0};
            return;
        case 6:
            colour = value < 0.5 ? Bgr(t, 255 - t, 0) : Color{M(t - 255), 0, M(510 - t)};
            return;
        case 7:
            colour = value < 0.5 ? Bgr(0, 255 - t, 255) : Color{255, 0, M(t - 255)};
            return;
        case 5: {
            // Five equal stretches cover 0..1, and the sixth is reached only by values above 1.
            // Beyond 1.2 no branch applies and the colour stays as it was.
            const double s = 5 * value;
            if (s <= 1)
                colour = Bgr(255, 255 * IdentityDouble(s), 0);
            else if (s <= 2)
                colour = Bgr(255 * IdentityDouble(1 - (s - 1)), 255, 0);
            else if (s <= 3)
                colour = Bgr(0, 255, 255 * IdentityDouble(s - 2));
            else if (s <= 4)
                colour = Bgr(0, 255 * IdentityDouble(1 - (s - 3)), 255);
            else if (s <= 5)
                colour = Bgr(255 * IdentityDouble(s - 4), 0, 255);
            else if (s <= 6)
                colour = Bgr(255, 0, 255 * IdentityDouble(1 - (s - 5)));
            return;
        }
        default:
            return;
    }
}

void DrawColourLegend(TForm1& form, int palette) {
    const int w = form.Legende.Width(), h = form.Legende.Height();
    Bitmap bmp(w, h);
    for (int y = 0; y < h; ++y) {
        Color c{};
        // Dividing by h - 1 puts exactly 1 in the top row and 0 in the bottom one: five rows give
        // 1, 0.75, 0.5, 0.25, 0. A single row takes 1, which avoids dividing by zero.
        ValueToColor(palette, c, h > 1 ? 1.0 - static_cast<double>(y) / (h - 1) : 1.0);
        std::uint8_t* row = bmp.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Pixels are three bytes in the order blue, green, red.
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    form.Legende.SetPicture(bmp);
    form.ProcessMessages();
}
