// Point maps: the observed pattern on OriginalMap (with zoom) and the latest
// simulated pattern on MapIndex, drawn on the canvas.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/occupied_cells.h"
#include "platform/pascal.h"
#include "model/app.h"
#include "ui/map_drawing.h"
#include "model/number_entry.h"
#include "ui/map_drawing_detail.h"
#include "ui/score_map_notes.h"

using namespace mapdraw;

namespace {

constexpr Color kPattern1{255, 0, 0};
constexpr Color kPattern2{0, 128, 0};

struct PointLine {
    double x, y;
    int q1, q2;
};

struct PointList {
    double xmin = 1, xmax = 0, ymin = 1, ymax = 0;
    std::vector<PointLine> lines;
};

// A list file read again: header xmin xmax ymin ymax n, then n lines x y q1 q2.
PointList ReadPointList(const std::string& fileName, bool headerOnly) {
    TextReader in(fileName);
    PointList pl;
    pl.xmin = in.ReadReal("xmin");
    pl.xmax = in.ReadReal("xmax");
    pl.ymin = in.ReadReal("ymin");
    pl.ymax = in.ReadReal("ymax");
    const long long n = in.ReadInt("the number of lines");
    in.ReadLn();
    if (headerOnly) return pl;
    for (long long i = 0; i < n; ++i) {
        PointLine l{};
        l.x = in.ReadReal("x");
        l.y = in.ReadReal("y");
        l.q1 = in.ReadInteger("the number of points of pattern 1");
        l.q2 = in.ReadInteger("the number of points of pattern 2");
        in.ReadLn();
        pl.lines.push_back(l);
    }
    return pl;
}

void ShowZoomControls(TForm1& form) {
    for (Control* c : std::initializer_list<Control*>{&form.PanelZoom, &form.TrackBarZoom, &form.TrackBarPosx,
                                                      &form.TrackBarPosy, &form.Label132, &form.Label135,
                                                      &form.Label136})
        c->Show();
}

void FindMaxCounts(State& st, const Grid3<int>& grid) {
    st.MaxCount1 = 0;
    st.MaxCount2 = 0;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            st.MaxCount1 = std::max(st.MaxCount1, At(grid, 0, x, y));
            st.MaxCount2 = std::max(st.MaxCount2, At(grid, 1, x, y));
        }
    st.MaxCellCount = std::max(st.MaxCount1, st.MaxCount2);
}
void FindMaxCounts(State& st) { FindMaxCounts(st, st.PatternGrid); }

// Size of the point map and pixels per cell at zoom 1.
struct PatternMapSize {
    int width, height;
    double cellPx;
    const char* arrangement;
};

PatternMapSize PatternMapLayout(int nx, int ny, int mapSizePx) {
    const double s = mapSizePx - 20;
    PatternMapSize m{};
    m.arrangement = "neben";
    if (nx >= ny) {
        m.width = static_cast<int>(s);
        m.height = static_cast<int>(Trunc(s * ny / nx));
        m.cellPx = s / nx;
    } else {
        m.height = static_cast<int>(s);
        m.width = static_cast<int>(Trunc(s * nx / ny));
        m.cellPx = s / ny;
    }
    if (nx > 2 * ny) {
        m.height = static_cast<int>(Trunc(s * ny / nx));
        m.width = static_cast<int>(s);
        m.cellPx = s / nx;
        m.arrangement = "unter";
    }
    if (nx > 3 * ny) {
        m.height = static_cast<int>(Trunc(2 * s * ny / nx));
        m.width = static_cast<int>(2 * s);
        m.cellPx = 2 * s / nx;
        m.arrangement = "unter";
    }
    return m;
}

// How far the largest circle of an edge cell (or of a point on the edge)
// reaches beyond the cells at `cellPx` pixels a cell: the margin that keeps
// every circle whole.
int CircleMargin(const TForm1& form, double cellPx) {
    const State& st = form.st;
    double reach;
    if (form.RadioButtonPunkte.Checked() && cellPx > 5) {
        reach = std::max(0.5 * cellPx * st.PointSizeScale, 2.0);
    } else {
        const double r = form.RadioButtonMultiple.Checked() ? 0.75 * cellPx : cellPx * st.PointSizeScale;
        reach = std::max(r, 2.0) - 0.5 * cellPx;
        if (st.NullModel == "2randomlabeling") reach = std::max(reach, Round(cellPx) - 0.5 * cellPx);
    }
    return std::max(0, static_cast<int>(std::ceil(reach)));
}

// The cells of a zoomed point map: cells x0+1..x1 and y0+1..y1, each c
// pixels wide, after a margin of m pixels.
struct ZoomWindow {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    double m = 0, c = 0;
    bool Inside(long long x, long long y) const { return x > x0 && x <= x1 && y > y0 && y <= y1; }
    // Cell x spans (x - x0 - 1) c .. (x - x0) c from the margin.
    int Px(double cells) const { return static_cast<int>(Round(m + cells * c)); }
};

// The observed pattern of a list file on a grid of nx by ny cells from
// (xmin, ymin). A point on the upper edge lies in the last cell, as the
// reader puts it.
Grid3<int> ObservedCells(const PointList& pl, int nx, int ny, double xmin, double ymin, double cellSize) {
    Grid3<int> observed;
    SetLength(observed, 2, nx + 1, ny + 1);
    for (const PointLine& l : pl.lines) {
        if (!(l.q1 > 0 || l.q2 >= 1)) continue;
        long long cx = Trunc((l.x - xmin) / cellSize + 1e-8) + 1;
        long long cy = Trunc((l.y - ymin) / cellSize + 1e-8) + 1;
        if (cx == nx + 1) cx = nx;
        if (cy == ny + 1) cy = ny;
        if (cx < 1 || cy < 1 || cx > nx || cy > ny) continue;
        observed[0][cx][cy] += l.q1;
        observed[1][cx][cy] += l.q2;
    }
    return observed;
}

// The background of the point map, for an irregular study area the cells of
// the area in white; grid lines every k cells (from the window's first cell)
// and the hint that says so; the frame.
void DrawPointMapBackground(TForm1& form, Canvas& cv, const ZoomWindow& z, int w, int h, double zoom, bool irregular) {
    const State& st = form.st;
    const int nx = st.GridNX, ny = st.GridNY;
    const double m = z.m, c = z.c;
    cv.pen.color = colors::Black;
    cv.brush.color = irregular ? colors::Black : colors::White;
    cv.Rectangle(0, 0, w, h);
    if (irregular) {
        cv.brush.color = colors::White;
        for (int x = std::max(1, z.x0 + 1); x <= std::min(nx, z.x1); ++x)
            for (int y = std::max(1, z.y0 + 1); y <= std::min(ny, z.y1); ++y)
                if (InStudyArea(st, x, y))
                    cv.FillRect(z.Px(x - z.x0 - 1), z.Px(y - z.y0 - 1), z.Px(x - z.x0), z.Px(y - z.y0));
    }

    const int k = GridTickStep(c);
    const double p = k * c;
    form.OriginalMap.SetHint(RemoveDoubleSpaces(
        "The " + FormatReal(nx / zoom, 5, 0) + " x " + FormatReal(ny / zoom, 5, 0) + " grid shows " + FormatInt(k, 5) +
        "x" + FormatInt(k, 5) + " cell blocks which are " + FormatReal(k * st.CellSize, 5, 2) + " units x " +
        FormatReal(k * st.CellSize, 5, 2) + " units cells"));
    cv.pen.color = colors::Silver;
    for (long long i = 0; i <= Trunc((w - 2 * m) / p + 1e-9); ++i) {
        const int lx = static_cast<int>(Trunc(m + i * p));
        cv.MoveTo(lx, 0);
        cv.LineTo(lx, h);
    }
    for (long long j = 0; j <= Trunc((h - 2 * m) / p + 1e-9); ++j) {
        const int ly = static_cast<int>(Trunc(m + j * p));
        cv.MoveTo(0, ly);
        cv.LineTo(w, ly);
    }
    cv.pen.color = colors::Black;
    cv.brush.style = BrushStyle::Clear;
    cv.Rectangle(0, 0, w, h);
    cv.brush.style = BrushStyle::Solid;
}

// One circle pair per cell of the window, in the middle of the cell; the
// empty cells of random labelling blanked.
void DrawCellCircles(TForm1& form, Canvas& cv, const ZoomWindow& z, const Grid3<int>& shown, bool irregular) {
    const State& st = form.st;
    const int nx = st.GridNX, ny = st.GridNY;
    const double m = z.m, c = z.c;
    double radius = c * st.PointSizeScale;
    if (form.RadioButtonMultiple.Checked()) radius = 0.75 * c;
    const bool labeling = st.NullModel == "2randomlabeling";
    for (int x = std::max(1, z.x0 + 1); x <= std::min(nx, z.x1); ++x)
        for (int y = std::max(1, z.y0 + 1); y <= std::min(ny, z.y1); ++y) {
            if (irregular && !InStudyArea(st, x, y)) continue;
            const double cx = m + (x - z.x0 - 0.5) * c, cy = m + (y - z.y0 - 0.5) * c;
            const int q1 = At(shown, 0, x, y), q2 = At(shown, 1, x, y);
            if (q1 >= 1 || q2 >= 1) {
                const double r1 = CountRadius(q1, st.MaxCount1, st.MaxCellCount, radius);
                const double r2 = CountRadius(q2, st.MaxCount2, st.MaxCellCount, radius);
                CountCircles(cv, cx, cy, q1, q2, r1, r2, kPattern1, kPattern2, colors::Black);
            } else if (labeling && q1 == 0 && q2 == 0) {
                const int r = static_cast<int>(Round(c));
                const int px = static_cast<int>(Round(cx)), py = static_cast<int>(Round(cy));
                cv.pen.color = colors::White;
                cv.brush.color = colors::White;
                if (r < 2)
                    cv.Rectangle(px - r, py - r, px + r, py + r);
                else
                    cv.Ellipse(px - r, py - r, px + r, py + r);
            }
        }
}

// One circle per point of the data file inside the window. Points of
// coordinates lie where the reader laid its grid, from XMin and YMin; those
// in the strip beyond the last whole cell join the last cell, and are drawn
// at its edge.
void DrawPointCircles(const State& st, Canvas& cv, const ZoomWindow& z, const PointList& pl, double xmin, double ymin,
                      double cellSize) {
    const int nx = st.GridNX, ny = st.GridNY;
    const double d = std::max(0.5 * z.c * st.PointSizeScale, 2.0);
    const double rd = static_cast<double>(Round(d));
    const double gx = st.PointsData ? st.XMin : xmin, gy = st.PointsData ? st.YMin : ymin;
    for (const PointLine& l : pl.lines) {
        if (l.q1 < 1 && l.q2 < 1) continue;
        const double u = std::min<double>((l.x - gx) / cellSize, nx), v = std::min<double>((l.y - gy) / cellSize, ny);
        // A point on the upper edge belongs to the last cell.
        if (!z.Inside(std::min<long long>(Trunc(u + 1e-8) + 1, nx), std::min<long long>(Trunc(v + 1e-8) + 1, ny)))
            continue;
        const Color col = (l.q1 >= 1 && l.q2 >= 1) ? colors::Black : l.q1 >= 1 ? kPattern1 : kPattern2;
        FilledCircle(cv, z.m + (u - z.x0) * z.c, z.m + (v - z.y0) * z.c, rd, col);
    }
}

}  // namespace

void DrawPatternMap(TForm1& form, int /*palette*/, const std::string& dataFileName) {
    State& st = form.st;
    const int nx = st.GridNX, ny = st.GridNY;
    if (nx <= 0 || ny <= 0) return;
    Image& map = form.OriginalMap;
    const PatternMapSize size = PatternMapLayout(nx, ny, st.MapSizePx);
    const int w = size.width, h = size.height;
    const double cellSize = st.CellSize > 0 ? st.CellSize : 1;
    const double zoom = st.ZoomFactor > 0 ? st.ZoomFactor : 1;

    // 1. Zoom controls, a blank square, the legend of the point maps.
    ShowZoomControls(form);
    map.Show();
    map.SetStretch(false);
    EnsurePicture(map, std::max(st.MapSizePx, w), std::max(st.MapSizePx, h));
    Canvas& cv = map.Canvas();
    cv.brush.style = BrushStyle::Solid;
    cv.pen.color = colors::Black;
    cv.brush.color = colors::White;
    cv.Rectangle(0, 0, st.MapSizePx, st.MapSizePx);
    st.MinCount1 = 1000000;
    st.MaxCount1 = 0;
    st.MinCount2 = 10000000;
    st.MaxCount2 = 0;
    form.PanelLegendePP.Show();

    // 2. Largest counts.
    FindMaxCounts(st);

    // 3. Origin of the coordinates. The point list is read once, when needed.
    const bool listData = st.DataFormat == "list";
    std::optional<PointList> points;
    auto pointList = [&]() -> const PointList& {
        if (!points) points = ReadPointList(dataFileName, false);
        return *points;
    };
    double xmin = 1, ymin = 1;
    if (listData && !st.RegridRequested) {
        const PointList header = ReadPointList(dataFileName, true);
        xmin = header.xmin;
        ymin = header.ymin;
    }

    // 4. Size and arrangement. The cells lie inside a margin that holds the
    // circles of the edge cells whole.
    st.MapArrangement = size.arrangement;
    const int margin = CircleMargin(form, size.cellPx);
    st.MapMarginPx = margin;
    st.CellPx = std::max(0.0, std::min((w - 2.0 * margin) / nx, (h - 2.0 * margin) / ny));
    map.SetWidth(w);
    map.SetHeight(h);
    if (w > (st.ScreenSize == "small" ? 235 : 310)) form.PanelZoom.SetWidth(w);

    // 5. After a simulated pattern, the observed one from the data file, on a
    // grid of the drawing's own: drawing never changes the pattern grids.
    const Grid3<int>* shown = &st.PatternGrid;
    Grid3<int> observed;
    if (st.SimulatedMapShown && listData) {
        observed = ObservedCells(pointList(), nx, ny, xmin, ymin, cellSize);
        shown = &observed;
        // The circles are scaled by the pattern that is drawn.
        FindMaxCounts(st, observed);
    }

    // 6. Zoom window.
    const double nxs = nx / zoom, nys = ny / zoom;
    ZoomWindow z;
    z.x0 = static_cast<int>(Trunc((nx - nxs) * st.ZoomPosX / 1000.0));
    z.x1 = static_cast<int>(Trunc(nxs)) + z.x0;
    z.y0 = static_cast<int>(Trunc((ny - nys) * st.ZoomPosY / 1000.0));
    z.y1 = static_cast<int>(Trunc(nys)) + z.y0;
    st.CellPx *= zoom;
    z.c = st.CellPx;
    z.m = margin;

    // 7-8. Background and grid lines.
    const bool irregular = form.RadioButtonhab.Checked();
    DrawPointMapBackground(form, cv, z, w, h, zoom, irregular);

    // 10-11. The cells' circles, or those of the points when the cells are large enough.
    if (!(form.RadioButtonPunkte.Checked() && z.c > 5))
        DrawCellCircles(form, cv, z, *shown, irregular);
    else
        DrawPointCircles(st, cv, z, pointList(), xmin, ymin, cellSize);

    // 12. Buttons beside the map.
    form.ButtonSaveMap.Show();
    form.ButtonChangeGrid.SetVisible(st.PointsData && !form.PanelCellSize.Visible());
    PlaceMapButtons(form);
    LetMessagesRun(form);
    st.SimulatedMapShown = false;
}

namespace {

// The map of the latest simulation without its circles, kept for the next
// simulation: when the picture is still the one this drawer left and the map
// has the same size, only the circles of the previous simulation are wiped
// (from the kept background) and the new ones drawn. The pixels are those of
// a full redraw.
struct SimulatedMapCache {
    std::uint64_t serial = 0;  // PictureSerial after the last drawing
    int nx = 0, ny = 0, mapSizePx = 0, w = 0, h = 0;
    double cellPx = 0;
    int margin = 0;
    Bitmap background;
    struct Box {
        int x1, y1, x2, y2;
    };
    std::vector<Box> circles;  // drawn on top of the background
};

// Steps 1 and 3 of the simulated map: a black picture with a blank square,
// then the background of the map, its grid lines and edge ticks.
void DrawSimulatedBackground(TForm1& form, Canvas& cv, int w, int h) {
    const State& st = form.st;
    const int nx = st.GridNX, ny = st.GridNY;
    const double c = st.CellPx;
    const double o = st.MapMarginPx;  // the cells start after the margin
    cv.pen.color = colors::Black;
    cv.brush.color = colors::White;
    cv.Rectangle(0, 0, w, h);
    const int m = std::min(nx, ny);
    const int step = m <= 50 ? 1 : m <= 100 ? 2 : m <= 500 ? 10 : m <= 1000 ? 20 : 0;
    if (step > 0) {
        cv.pen.color = colors::Silver;
        for (int i = step; i < nx; i += step) {
            const int lx = static_cast<int>(Trunc(o + i * c));
            cv.MoveTo(lx, 1);
            cv.LineTo(lx, h - 1);
        }
        for (int j = step; j < ny; j += step) {
            const int ly = static_cast<int>(Trunc(o + j * c));
            cv.MoveTo(1, ly);
            cv.LineTo(w - 1, ly);
        }
    }

    // The ticks go on top of the lines so that both show.
    cv.pen.color = colors::Black;
    if (m < 101) {
        for (int i = 1; i < nx; ++i) {
            const int lx = static_cast<int>(Trunc(o + i * c));
            cv.MoveTo(lx, 0);
            cv.LineTo(lx, 4);
        }
        for (int j = 1; j < ny; ++j) {
            const int ly = static_cast<int>(Trunc(o + j * c));
            cv.MoveTo(0, ly);
            cv.LineTo(4, ly);
        }
    }
}

// Wipes the circles of the previous simulation from the kept background: box
// by box, or their bounding box at once when the boxes cover much of it.
void WipeSimulatedCircles(Canvas& cv, const SimulatedMapCache& cache) {
    SimulatedMapCache::Box all{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    double covered = 0;
    for (const SimulatedMapCache::Box& b : cache.circles) {
        all = {std::min(all.x1, b.x1), std::min(all.y1, b.y1), std::max(all.x2, b.x2), std::max(all.y2, b.y2)};
        covered += static_cast<double>(b.x2 - b.x1) * (b.y2 - b.y1);
    }
    if (covered > 0.25 * static_cast<double>(all.x2 - all.x1) * (all.y2 - all.y1))
        cv.CopyRect(cache.background, all.x1, all.y1, all.x2, all.y2);
    else
        for (const SimulatedMapCache::Box& b : cache.circles) cv.CopyRect(cache.background, b.x1, b.y1, b.x2, b.y2);
}

// A black picture of 1000 x 1000 pixels (the one in place when it has that
// size) with a blank square, at least the size of the map, and the map's
// background on it, kept for the next simulations.
void DrawNewSimulatedPicture(TForm1& form, SimulatedMapCache& cache, int w, int h) {
    const State& st = form.st;
    Image& map = form.MapIndex;
    Canvas& cv = map.Canvas();
    if (map.Picture().Width() != 1000 || map.Picture().Height() != 1000) map.SetPicture(Bitmap(1000, 1000));
    cv.brush.style = BrushStyle::Solid;
    cv.brush.color = colors::Black;
    cv.FillRect(0, 0, 1000, 1000);
    cv.pen.color = colors::Black;
    cv.brush.color = colors::White;
    cv.Rectangle(0, 0, st.MapSizePx, st.MapSizePx);
    EnsurePicture(map, w, h);
    DrawSimulatedBackground(form, map.Canvas(), w, h);
    cache.background = map.Picture();
    cache.nx = st.GridNX;
    cache.ny = st.GridNY;
    cache.mapSizePx = st.MapSizePx;
    cache.w = w;
    cache.h = h;
    cache.cellPx = st.CellPx;
    cache.margin = st.MapMarginPx;
}

}  // namespace

void DrawSimulatedPatternMap(TForm1& form, int /*palette*/, const std::string& /*dataFileName*/) {
    State& st = form.st;
    const int nx = st.GridNX, ny = st.GridNY;
    if (nx <= 0 || ny <= 0) return;
    Image& map = form.MapIndex;
    SimulatedMapCache& cache = st.Kept.Of<SimulatedMapCache>();

    // Size and place of the map; the legend of the point maps.
    HideScoreMapNotes(form);
    map.SetStretch(false);
    form.PanelLegendePP.Show();
    map.SetWidth(form.OriginalMap.Width());
    map.SetHeight(form.OriginalMap.Height());
    PlaceSecondMap(form, nx, ny);
    const int w = map.Width(), h = map.Height();
    const double c = st.CellPx;
    const int margin = st.MapMarginPx;

    const bool reuse = cache.serial != 0 && map.PictureSerial() == cache.serial && cache.nx == nx &&
                       cache.ny == ny && cache.mapSizePx == st.MapSizePx && cache.w == w && cache.h == h &&
                       cache.cellPx == c && cache.margin == margin;
    if (reuse)
        WipeSimulatedCircles(map.Canvas(), cache);
    else
        DrawNewSimulatedPicture(form, cache, w, h);
    Canvas& canvas = map.Canvas();
    canvas.pen.color = colors::Black;
    canvas.brush.color = colors::White;
    canvas.brush.style = BrushStyle::Solid;
    cache.circles.clear();

    // One circle pair per occupied cell.
    const double d = std::max<double>(Trunc(0.5 * c), 1);
    const bool swap = st.NullModel == "cluster22";
    const bool offspringOnly = form.RadioButtonOffspring.Checked(), parentsOnly = form.RadioButtonParents.Checked();
    // The radius of a count, worked out once per count of this drawing.
    struct Radii {
        int maxLayer, maxCell;
        double base;
        std::vector<double> known;
        double operator()(int q) {
            if (q < 1 || q > 4096) return CountRadius(q, maxLayer, maxCell, base);
            if (known.size() <= static_cast<std::size_t>(q)) known.resize(q + 1, -1);
            if (known[q] < 0) known[q] = CountRadius(q, maxLayer, maxCell, base);
            return known[q];
        }
    };
    Radii radius1{st.MaxCount1, st.MaxCellCount, d * st.PointSizeScale, {}};
    Radii radius2{st.MaxCount2, st.MaxCellCount, d * st.PointSizeScale, {}};
    auto drawCell = [&](int x, int y, int q1, int q2) {
        if (swap) std::swap(q1, q2);
        if (offspringOnly) q2 = 0;
        if (parentsOnly) q1 = 0;
        if (q1 < 1 && q2 < 1) return;
        const double r1 = radius1(q1);
        const double r2 = radius2(q2);
        const double cx = margin + (x - 0.5) * c, cy = margin + (y - 0.5) * c, r = std::max(r1, r2);
        CountCircles(canvas, cx, cy, q1, q2, r1, r2, kPattern1, kPattern2, colors::Black);
        if (r > 0)
            cache.circles.push_back({static_cast<int>(Round(cx - r)), static_cast<int>(Round(cy - r)),
                                     static_cast<int>(Round(cx + r)) + 1, static_cast<int>(Round(cy + r)) + 1});
    };
    // The circles change the picture once, at the end.
    {
        const Canvas::Batch batch(canvas);
        if (const std::vector<OccupiedCell>* occupied = OccupiedCellsNow(st)) {
            // The cells of the realisation, in the order of the grid; every
            // other cell is empty.
            for (const OccupiedCell& k : *occupied) drawCell(k.x, k.y, k.count[0], k.count[1]);
        } else {
            const bool covered = st.PatternGrid.size() >= 2 &&
                                 st.PatternGrid[0].size() > static_cast<std::size_t>(nx) &&
                                 st.PatternGrid[1].size() > static_cast<std::size_t>(nx);
            for (int x = 1; x <= nx; ++x) {
                // Columns that reach row ny are read directly.
                const bool column = covered && st.PatternGrid[0][x].size() > static_cast<std::size_t>(ny) &&
                                    st.PatternGrid[1][x].size() > static_cast<std::size_t>(ny);
                const int* p1 = column ? st.PatternGrid[0][x].data() : nullptr;
                const int* p2 = column ? st.PatternGrid[1][x].data() : nullptr;
                for (int y = 1; y <= ny; ++y) {
                    if (column && p1[y] < 1 && p2[y] < 1) continue;
                    drawCell(x, y, column ? p1[y] : At(st.PatternGrid, 0, x, y),
                             column ? p2[y] : At(st.PatternGrid, 1, x, y));
                }
            }
        }
    }
    cache.serial = map.PictureSerial();

    // Save button, one turn of the message loop.
    form.ButtonSaveMap.Show();
    PlaceMapButtons(form);
    LetMessagesRun(form);
    st.SimulatedMapShown = true;
}
