// Map options, grid steps, orientations and the drawing helpers of both map kinds.
#include <algorithm>
#include <cmath>

#include "platform/pascal.h"
#include "model/app.h"
#include "ui/map_drawing.h"
#include "ui/map_drawing_detail.h"

// Turns the form's map options into state and supplies the geometry, circle and layout helpers
// used in drawing the maps. ReadMapOptions stores an orientation code from 1 to 8, the code range
// that OrientedCell uses to move a 1-based grid cell to its drawn place. CountRadius gives radii
// that suit CountCircles, which paints through FilledCircle. PlaceMapButtons works from the
// current bounds of both maps, so the maps must be in place (PlaceSecondMap moves the second)
// before the button row is laid out.
int GridTickStep(double cellPx) {
    static const struct {
        double atLeast;
        int step;
    } kSteps[] = {{5, 1},      {2.5, 2},     {1, 5},       {0.5, 10},   {0.25, 20},
                  {0.1, 50},   {0.05, 100},  {0.025, 200}, {0.01, 500}, {0.005, 1000},
                  {0.0025, 2000}, {0.001, 5000}, {0.0005, 10000}};
    for (const auto& s : kSteps)
        if (cellPx >= s.atLeast) return s.step;
    return 50000;
}

void ReadMapOptions(TForm1& form) {
    State& st = form.st;
    const bool mirror = form.CheckBoxMirrowy.Checked();
    const RadioButton* rotations[] = {&form.RadioButtonRotate0, &form.RadioButtonRotate90,
                                      &form.RadioButtonRotate180, &form.RadioButtonRotate270};
    // The first ticked rotation gives 1 to 4, and mirroring adds 4: 90 degrees with the mirror box
    // ticked gives 1 + 1 + 4 = 6. With no button ticked the earlier orientation stays.
    for (int i = 0; i < 4; ++i)
        if (rotations[i]->Checked()) {
            st.MapOrientation = i + 1 + (mirror ? 4 : 0);
            break;
        }
    const RadioButton* palettes[] = {&form.RadioButton1, &form.RadioButton2, &form.RadioButton3, &form.RadioButton4,
                                     &form.RadioButton5, &form.RadioButton6, &form.RadioButton7};
    for (int i = 0; i < 7; ++i)
        if (palettes[i]->Checked()) st.ColourScheme = i + 1;
}

// Coordinates run from 1, so nx + 1 - x maps 1..nx onto itself in reverse. Codes 2, 4, 6 and 8
// swap the axes, so the drawn grid is then ny wide and nx high. On a 10 by 4 grid, cell (3, 1)
// goes to (8, 4) with code 3 and to (4, 3) with code 6.
MapPixel OrientedCell(int code, int nx, int ny, int x, int y) {
    switch (code) {
        case 2: return {y, x};
        case 3: return {nx + 1 - x, ny + 1 - y};
        case 4: return {ny + 1 - y, nx + 1 - x};
        case 5: return {nx + 1 - x, y};
        case 6: return {ny + 1 - y, x};
        case 7: return {x, ny + 1 - y};
        case 8: return {y, nx + 1 - x};
        default: return {x, y};
    }
}

namespace mapdraw {

double CountRadius(int q, int maxLayer, int maxCellCount, double baseRadius) {
    if (q <= 0) return 0;
    // The root makes the area, not the radius, follow the count: 25 points of at most 100 with a
    // base radius of 10 give 5. One point would give 1 and is raised to 2 below. The test on
    // maxCellCount also keeps the division from meeting zero.
    double r = (maxLayer == 0 || maxCellCount <= 0) ? 0 : std::sqrt(static_cast<double>(q) / maxCellCount) * baseRadius;
    return r < 2 ? 2 : r;
}

void FilledCircle(Canvas& cv, double x, double y, double r, Color c) {
    // CountCircles relies on this exit: two zero radii reach its equal branch, and nothing may be
    // drawn for an empty cell.
    if (r <= 0) return;
    cv.pen.color = c;
    cv.brush.color = c;
    cv.brush.style = BrushStyle::Solid;
    cv.Ellipse(static_cast<int>(Round(x - r)), static_cast<int>(Round(y - r)), static_cast<int>(Round(x + r)),
               static_cast<int>(Round(y + r)));
}

void CountCircles(Canvas& cv, double x, double y, int q1, int q2, double r1, double r2, Color c1, Color c2,
                  Color equal) {
    if (r1 > r2) {
        FilledCircle(cv, x, y, r1, c1);
        if (q2 > 0) FilledCircle(cv, x, y, r2, c2);
    } else if (r1 < r2) {
        FilledCircle(cv, x, y, r2, c2);
        if (q1 > 0) FilledCircle(cv, x, y, r1, c1);
    } else {
        // Equal radii need not mean equal counts. With the 2-pixel minimum, counts of 1 and 2 can
        // both come out as radius 2 and share this colour.
        FilledCircle(cv, x, y, r1, equal);
    }
}

void PlaceSecondMap(TForm1& form, int nx, int ny) {
    const Image& a = form.OriginalMap;
    Image& b = form.MapIndex;
    const int besideGap = form.st.ScreenSize == "small" ? 4 : 10;
    auto below = [&](int left) { b.SetBounds(left, a.Top() + a.Height() + 5, b.Width(), b.Height()); };
    auto beside = [&] { b.SetBounds(a.Left() + a.Width() + besideGap, a.Top(), b.Width(), b.Height()); };
    // The placements run in sequence and the last one that applies wins: a 30 by 10 grid ends
    // below the first map at left 5, a 15 by 10 grid beside it.
    if (nx >= 2 * ny)
        below(a.Left());
    else
        beside();
    if (nx > ny) beside();
    if (nx > 2 * ny) below(5);
}

void EnsurePicture(Image& image, int w, int h) {
    const Bitmap& p = image.Picture();
    // Each side only grows: a 300 by 100 picture asked for 200 by 150 becomes 300 by 150. The new
    // bitmap is made from sizes alone, so call this before drawing.
    if (p.Width() < w || p.Height() < h) image.SetPicture(Bitmap(std::max(w, p.Width()), std::max(h, p.Height())));
}

void LetMessagesRun(TForm1& form) {
    form.ProcessMessages();
}

}  // namespace mapdraw

int MapRowTop(const TForm1& form) { return form.PanelMaps.Height() - form.PanelZoom.Height(); }

void PlaceMapButtons(TForm1& f) {
    const int row = MapRowTop(f);
    const int room = f.PanelMaps.Width() - 2;  // right end of the row
    Button& save = f.ButtonSaveMap;
    Button& grid = f.ButtonChangeGrid;
    Button& index = f.ButtonSaveIndex;
    auto centred = [row, &f](Button& b) { return row + (f.PanelZoom.Height() - b.Height()) / 2; };

    // The zoom bars take what the buttons leave of the row, at least the
    // width of the layout.
    const bool zoom = f.PanelZoom.Visible();
    const bool withGrid = grid.Visible();
    const int buttons = save.Width() + 2 + (withGrid ? grid.Width() + 2 : 0);
    if (zoom) {
        const int least = f.st.ScreenSize == "small" ? 235 : 310;
        // The zoom panel is settled first because the start of the button row is derived from its
        // right edge. Its width shrinks to the room left over and grows only to reach the minimum.
        f.PanelZoom.SetWidth(std::max(least, std::min(f.PanelZoom.Width(), room - buttons - f.PanelZoom.Left())));
    }
    const int from = zoom ? f.PanelZoom.Left() + f.PanelZoom.Width() + 2 : f.OriginalMap.Left();

    // Index: under the right end of its map.
    index.SetBounds(f.MapIndex.Left() + f.MapIndex.Width() - index.Width(), centred(index), index.Width(),
                    index.Height());
    const bool indexInRow = f.MapIndex.Visible();
    auto clearOfIndex = [&](int left, int width) {
        return !indexInRow || left + width + 2 <= index.Left() || left >= index.Left() + index.Width() + 2;
    };

    // "Save map" under the right end of the first map, "Change grid" before
    // it; pushed right of the zoom bars, and to the row's start when the
    // second map lies below the first. A hidden "Change grid" keeps a place
    // of its own for "Re-place buttons".
    const int mapRight = f.OriginalMap.Left() + f.OriginalMap.Width();
    // The + 2 drops the gap counted after the last button, so "Save map" ends exactly at mapRight.
    // With widths 80 and 100, buttons is 184, the row starts at mapRight - 182, and 100 + 2 + 80
    // fills it.
    int left = std::max(from, mapRight - buttons + 2);
    if (!clearOfIndex(left, buttons)) left = from;
    if (withGrid) {
        grid.SetBounds(left, centred(grid), grid.Width(), grid.Height());
        left += grid.Width() + 2;
    } else if (left - 2 - grid.Width() >= from) {
        grid.SetBounds(left - 2 - grid.Width(), centred(grid), grid.Width(), grid.Height());
    } else {
        grid.SetBounds(left + save.Width() + 2, centred(grid), grid.Width(), grid.Height());
    }
    save.SetBounds(left, centred(save), save.Width(), save.Height());
}
