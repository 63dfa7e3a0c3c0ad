// Palettes, the legend strip and "farbe.txt".
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "model/app.h"
#include "ui/colour_scale.h"

namespace {

// Pins down how a value from 0 to 1 becomes a colour, and how palette 5 is drawn as a strip and
// listed as text. Two tests call ValueToColor directly; the others go through the form of a
// headless App and read back its bitmap or file. Bgr lists blue first, whereas Color's braces
// start with red, so {255, 0, 0} is blue in the one and red in the other.
struct Bgr {
    int b, g, r;
};

TEST(ColourScale, PaletteEndsAndMiddles) {
    struct Case {
        int palette;
        double value;
        Bgr want;
    };
    const Case cases[] = {
        {1, 0.0, {50, 50, 50}},     {1, 0.5, {152, 152, 152}}, {1, 1.0, {255, 255, 255}},
        {2, 0.0, {0, 255, 0}},      {2, 0.5, {0, 128, 127}},   {2, 1.0, {0, 0, 255}},
        {3, 0.0, {0, 255, 0}},      {3, 0.25, {127, 128, 0}},  {3, 0.5, {255, 0, 0}},   {3, 1.0, {255, 0, 255}},
        {4, 0.0, {255, 0, 0}},      {4, 0.5, {0, 255, 0}},     {4, 1.0, {0, 255, 255}},
        {5, 0.0, {255, 0, 0}},      {5, 0.2, {255, 255, 0}},   {5, 0.4, {0, 255, 0}},   {5, 0.5, {0, 255, 127}},
        {5, 0.8, {0, 0, 255}},      {5, 1.0, {255, 0, 255}},
        {6, 0.0, {0, 255, 0}},      {6, 0.5, {255, 0, 0}},     {6, 1.0, {0, 0, 255}},
        {7, 0.0, {0, 255, 255}},    {7, 0.5, {0, 0, 255}},     {7, 1.0, {255, 0, 255}},
        {5, -0.3, {255, 0, 0}},     // a negative value counts as 0
        {1, -1.0, {50, 50, 50}},
    };
    for (const Case& c : cases) {
        // The start colour equals no wanted one, so a call that leaves it untouched fails.
        Color col{1, 2, 3};
        ValueToColor(c.palette, col, c.value);
        EXPECT_EQ(col.b, c.want.b) << c.palette << " " << c.value;
        EXPECT_EQ(col.g, c.want.g) << c.palette << " " << c.value;
        EXPECT_EQ(col.r, c.want.r) << c.palette << " " << c.value;
    }
}

TEST(ColourScale, UnknownPaletteAndOutOfRangeSpectralKeepTheColour) {
    // Palettes 0 and 8 lie just outside 1 to 7. Only the first element names std::pair, which
    // fixes the type the other braces convert to.
    for (auto [palette, value] : {std::pair{8, 0.5}, {0, 0.5}, {5, 1.3}}) {
        Color col{1, 2, 3};
        ValueToColor(palette, col, value);
        EXPECT_EQ(col, (Color{1, 2, 3})) << palette << " " << value;
    }
}

struct LegendTest : TempDirTest {};

TEST_F(LegendTest, LegendRunsFromOneAtTopToZeroAtBottom) {
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    TForm1& f = *app.Form1;
    // With 81 rows, row y stands for 1 - y/80, so row 40 is exactly 0.5.
    f.Legende.SetBounds(0, 0, 20, 81);
    DrawColourLegend(f, 5);
    const Bitmap& bmp = f.Legende.Picture();
    ASSERT_EQ(bmp.Width(), 20);
    ASSERT_EQ(bmp.Height(), 81);
    EXPECT_EQ(bmp.Pixel(0, 0), (Color{255, 0, 255}));   // magenta at 1
    EXPECT_EQ(bmp.Pixel(19, 80), (Color{0, 0, 255}));   // blue at 0
    EXPECT_EQ(bmp.Pixel(7, 40), (Color{127, 255, 0}));  // 0.5
    EXPECT_EQ(script.turns, 1) << "the message loop gets one turn";
}

TEST_F(LegendTest, FarbeTxtListsTheSpectralPalette) {
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    app.Form1->Button47Click();
    std::ifstream in("farbe.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Five colour ramps of 255 steps plus the end point make 1276 lines, and index 637 is 637/1275
    // = 0.4996. The colour columns run red, blue, green: the blue start reads 0, 255, 0.
    ASSERT_EQ(lines.size(), 1276u);
    EXPECT_EQ(lines.front(), "0.0000,0.0000,   0, 255,0");
    EXPECT_EQ(lines.back(), "1.0000,1.0000, 255, 255,0");
    EXPECT_EQ(lines[637], "0.4996,0.4996, 127,   0,255");
}

}  // namespace
