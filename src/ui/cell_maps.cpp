// Cell maps: one bitmap pixel (or m by m pixels) per cell, coloured by the
// colour scale, oriented by MapOrientation and stretched by the image.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/occupied_cells.h"
#include "platform/pascal.h"
#include "model/app.h"
#include "ui/colour_scale.h"
#include "ui/map_drawing.h"
#include "ui/map_drawing_detail.h"
#include "ui/score_map_notes.h"

using namespace mapdraw;

namespace {

constexpr Color kCellPattern1{255, 0, 0};
constexpr Color kCellPattern2{0, 150, 0};
constexpr Color kCellBoth{255, 150, 0};
constexpr Color kCellEmpty{235, 235, 235};
constexpr Color kNoData{20, 20, 20};
constexpr Color kRidge{150, 150, 150};
constexpr Color kShapeCell{255, 255, 255};

// kShape: a cell of the shape of the distance map, in a colour of its own.
enum CellState { kInside = 0, kOutside = 1, kNoValue = 2, kShape = 3 };

struct CellPaint {
    double value = 0;
    int state = kInside;
};

// Count ranges of the two layers under "quorbel".
struct CountRange {
    int min1 = 0, max1 = 0, min2 = 0, max2 = 0;
};

bool QuorbelMap(const State& st) { return st.NullModel == "quorbel" && st.AnalysisMode == "pp"; }

CountRange QuorbelRanges(State& st) {
    CountRange r{1 << 30, -(1 << 30), 1 << 30, -(1 << 30)};
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            st.NumPoints1 = At(st.PatternGrid, 0, x, y);
            st.NumPoints2 = At(st.PatternGrid, 1, x, y);
            r.min1 = std::min(r.min1, st.NumPoints1);
            r.max1 = std::max(r.max1, st.NumPoints1);
            r.min2 = std::min(r.min2, st.NumPoints2);
            r.max2 = std::max(r.max2, st.NumPoints2);
        }
    return r;
}

double Scaled(double v, double lo, double hi) { return hi - lo > 0 ? (v - lo) / (hi - lo) : v - lo; }

// The colour scale over the cells that it paints (state kInside), whose
// values the paint holds unscaled; the values become 0..1. No such cell:
// the range 0..0.
struct ValueRange {
    double lo = 0, hi = 0;
};
ValueRange ScaleOverPaintedCells(std::vector<CellPaint>& paint) {
    ValueRange r{1e300, -1e300};
    for (const CellPaint& cp : paint)
        if (cp.state == kInside) {
            r.lo = std::min(r.lo, cp.value);
            r.hi = std::max(r.hi, cp.value);
        }
    if (r.lo > r.hi) r = {0, 0};
    for (CellPaint& cp : paint) cp.value = Scaled(cp.value, r.lo, r.hi);
    return r;
}

// The colour strip reads in the values of its ends.
void LabelColourStrip(TForm1& form, double lo, double hi) {
    form.Label9.SetCaption(ColourScaleLabel(hi));
    form.Label10.SetCaption(ColourScaleLabel(lo));
}

// Value of a pattern cell: 1 for pattern 1, 0.5 for pattern 2, else 0.
double PatternValue(const Grid3<int>& g, int x, int y) {
    if (At(g, 0, x, y) >= 1) return 1;
    if (At(g, 1, x, y) >= 1) return 0.5;
    return 0;
}

int PatternState(const State& st, int x, int y) {
    const bool negative = At(st.PatternGrid, 0, x, y) < 0 || At(st.PatternGrid, 1, x, y) < 0;
    return negative || !InStudyArea(st, x, y) ? kOutside : kInside;
}

// Colours of all cells, x outer and y inner. Like the toolkit's colour
// variable, a value that a palette does not cover keeps the previous colour.
struct Colouring {
    int palette;
    bool mapMode;                    // state 2 is the no-data grey (else black)
    const Grid3<int>* patterns;      // pattern colours from this grid, or none
    bool quorbel;
    CountRange ranges;
};

std::vector<Color> CellColours(const State& st, const Colouring& how, const std::vector<CellPaint>& paint) {
    const int nx = st.GridNX, ny = st.GridNY;
    std::vector<Color> out(static_cast<std::size_t>(nx) * ny);
    Color colour = colors::Black;
    for (int x = 1; x <= nx; ++x, WorkTurn())
        for (int y = 1; y <= ny; ++y) {
            const CellPaint& cp = paint[static_cast<std::size_t>(x - 1) * ny + (y - 1)];
            if (cp.state == kInside)
                ValueToColor(how.palette, colour, cp.value);
            else if (cp.state == kNoValue && how.mapMode)
                colour = kNoData;
            else if (cp.state == kShape)
                colour = kShapeCell;
            else
                colour = colors::Black;
            if (how.patterns && cp.state == kInside) {
                const bool p1 = At(*how.patterns, 0, x, y) >= 1, p2 = At(*how.patterns, 1, x, y) >= 1;
                colour = p1 && p2 ? kCellBoth : p1 ? kCellPattern1 : p2 ? kCellPattern2 : kCellEmpty;
            }
            if (how.quorbel) {
                const CountRange& r = how.ranges;
                const double v = st.QuorbelTogether
                                     ? (r.max1 > r.min1 ? double(At(st.PatternGrid, 0, x, y) - r.min1) / (r.max1 - r.min1) : 0)
                                     : (r.max2 > r.min2 ? double(At(st.PatternGrid, 1, x, y) - r.min2) / (r.max2 - r.min2) : 0);
                ValueToColor(5, colour, v);
                if (!InStudyArea(st, x, y)) colour = colors::Black;
            }
            out[static_cast<std::size_t>(x - 1) * ny + (y - 1)] = colour;
        }
    return out;
}

// The oriented bitmap, m by m pixels per cell, filled through row pointers.
// The one-pixel frame round the cells stays white.
Bitmap OrientedBitmap(int code, int nx, int ny, int m, const std::vector<Color>& colours) {
    const int px = nx * m, py = ny * m;
    const bool even = code == 2 || code == 4 || code == 6 || code == 8;
    Bitmap bmp(even ? py + 2 : px + 2, even ? px + 2 : py + 2);
    std::vector<std::uint8_t*> rows(bmp.Height());
    for (int r = 0; r < bmp.Height(); ++r) rows[r] = bmp.ScanLine(r);
    for (int i = 0; i < px; ++i, WorkTurn())
        for (int j = 0; j < py; ++j) {
            const Color c = colours[static_cast<std::size_t>(i / m) * ny + j / m];
            const MapPixel p = OrientedCell(code, px, py, i + 1, j + 1);
            std::uint8_t* q = rows[p.row] + 3 * p.column;
            q[0] = c.b;
            q[1] = c.g;
            q[2] = c.r;
        }
    return bmp;
}

// The cell map of a point pattern without permutation colours: a cell's
// colour follows from its two counts and the study mask alone (as in
// CellColours with the pattern colours over the scale).
Color PatternCellColour(int c1, int c2, bool inArea) {
    if (c1 < 0 || c2 < 0 || !inArea) return colors::Black;
    const bool p1 = c1 >= 1, p2 = c2 >= 1;
    return p1 && p2 ? kCellBoth : p1 ? kCellPattern1 : p2 ? kCellPattern2 : kCellEmpty;
}

// What the map of the simulations left in its picture, so that the next
// simulation rewrites only the cells whose colour changed.
struct PatternCellMapCache {
    std::uint64_t serial = 0;  // PictureSerial after the last drawing
    int nx = 0, ny = 0, code = 0;
    std::vector<Color> colours;  // x outer, y inner
    // The cells that held points at the last drawing, when the cells of the
    // realisations held then.
    bool cellsKnown = false;
    OccupiedCellsMoment moment;
    std::vector<OccupiedCell> cells;
};

// Column x of a layer, or none beyond the grid (its cells count 0).
template <class T> const std::vector<T>* ColumnOf(const std::vector<std::vector<T>>& g, int x) {
    return x < static_cast<int>(g.size()) ? &g[x] : nullptr;
}
template <class T> T CellOf(const std::vector<T>* column, int y) {
    return column && y < static_cast<int>(column->size()) ? (*column)[y] : T{};
}

// The pattern's cell map into the image: in place when the picture is still
// the one this drawer left for the same grid and orientation, else a new
// bitmap. The pixels are those of a new bitmap either way.
void SetPatternCellPicture(Image& map, State& st, int code) {
    const int nx = st.GridNX, ny = st.GridNY;
    PatternCellMapCache& cache = st.Kept.Of<PatternCellMapCache>();
    const std::size_t cells = static_cast<std::size_t>(nx) * ny;
    const bool reuse = cache.serial != 0 && map.PictureSerial() == cache.serial && cache.nx == nx && cache.ny == ny &&
                       cache.code == code && cache.colours.size() == cells;
    static const std::vector<std::vector<int>> kNoLayer;
    const auto& layer1 = st.PatternGrid.size() > 0 ? st.PatternGrid[0] : kNoLayer;
    const auto& layer2 = st.PatternGrid.size() > 1 ? st.PatternGrid[1] : kNoLayer;
    // Calls back with each cell's new colour, x outer and y inner.
    auto eachCell = [&](auto&& take) {
        for (int x = 1; x <= nx; ++x) {
            const std::vector<int>* p1 = ColumnOf(layer1, x);
            const std::vector<int>* p2 = ColumnOf(layer2, x);
            const std::vector<std::uint8_t>* mask = ColumnOf(st.StudyMask, x);
            const std::size_t base = static_cast<std::size_t>(x - 1) * ny;
            for (int y = 1; y <= ny; ++y)
                take(x, y, base + (y - 1), PatternCellColour(CellOf(p1, y), CellOf(p2, y), CellOf(mask, y) == 1));
        }
    };
    // Where the cells of the realisations hold and no handler ran since the
    // last drawing, only cells that held points then or hold them now can
    // have changed colour: the others are empty and the mask is the same.
    const std::vector<OccupiedCell>* now = OccupiedCellsNow(st);
    const OccupiedCellsMoment moment = OccupiedCellsNowMoment(st);
    const bool fewCells = reuse && now && cache.cellsKnown && cache.moment == moment;
    if (reuse) {
        map.EditPicture([&](Bitmap& bmp) {
            auto take = [&](int x, int y, std::size_t i, Color c) {
                if (c == cache.colours[i]) return;
                cache.colours[i] = c;
                const MapPixel p = OrientedCell(code, nx, ny, x, y);
                std::uint8_t* q = bmp.ScanLine(p.row) + 3 * p.column;
                q[0] = c.b;
                q[1] = c.g;
                q[2] = c.r;
            };
            if (!fewCells) {
                eachCell(take);
                return;
            }
            // The cells that held points are empty unless they hold some now,
            // and those are drawn after them with what they hold.
            auto one = [&](const OccupiedCell& cell, int c1, int c2) {
                const int x = cell.x, y = cell.y;
                if (x < 1 || y < 1 || x > nx || y > ny) return;
                const Color c = PatternCellColour(c1, c2, CellOf(ColumnOf(st.StudyMask, x), y) == 1);
                take(x, y, static_cast<std::size_t>(x - 1) * ny + (y - 1), c);
            };
            for (const OccupiedCell& cell : cache.cells) one(cell, 0, 0);
            for (const OccupiedCell& cell : *now) one(cell, cell.count[0], cell.count[1]);
        });
    } else {
        cache.colours.assign(cells, colors::Black);
        eachCell([&](int, int, std::size_t i, Color c) { cache.colours[i] = c; });
        map.SetPicture(OrientedBitmap(code, nx, ny, 1, cache.colours));
        cache.nx = nx;
        cache.ny = ny;
        cache.code = code;
    }
    cache.serial = map.PictureSerial();
    cache.cellsKnown = now != nullptr;
    if (now) cache.cells = *now;
    cache.moment = moment;
}

int OrientationCode(const State& st) { return st.MapOrientation >= 1 && st.MapOrientation <= 8 ? st.MapOrientation : 1; }

// The value and state of each cell of the index map, x outer, y inner.
std::vector<CellPaint> IndexCellPaint(const State& st, bool fitSurface) {
    const int nx = st.GridNX, ny = st.GridNY;
    const std::string& mode = st.AnalysisMode;
    std::vector<CellPaint> paint(static_cast<std::size_t>(nx) * ny);
    for (int x = 1; x <= nx; ++x, WorkTurn())
        for (int y = 1; y <= ny; ++y) {
            CellPaint& cp = paint[static_cast<std::size_t>(x - 1) * ny + (y - 1)];
            const double cell = At(st.CellValue, x, y);
            if (mode == "hom") {
                cp.value = Scaled(cell, st.CellValueMin, st.CellValueMax);
                if (!InStudyArea(st, x, y)) cp.state = kOutside;
            } else if (mode == "corr") {
                cp.value = Scaled(At(st.CellData, 1, x, y), st.DataMin, st.DataMax);
                if (At(st.CellData, 0, x, y) < 0) cp.state = kOutside;
            } else if (mode == "pp") {
                cp.value = PatternValue(st.PatternGridCopy, x, y);
                cp.state = PatternState(st, x, y);
            } else if (mode == "dist") {
                // The shape in its own colour; no data and the cells
                // outside in the colour of no data.
                const double v = At(st.CellData, 1, x, y);
                cp.value = cell;
                if (v > 0)
                    cp.state = kShape;
                else if (v == -9999)
                    cp.state = kNoValue;
                else if (At(st.CellData, 0, x, y) < 0 || cell < 0)
                    cp.state = kOutside;
            } else if (mode == "map" && !fitSurface) {
                cp.value = cell;
                if (At(st.CellData, 0, x, y) < 0) cp.state = kOutside;
                if (cell == -9999) cp.state = kNoValue;
            } else {  // "clust", the error surface of the fit
                cp.value = Scaled(cell, st.CellValueMin, st.CellValueMax);
                if (At(st.CellData, 0, x, y) < 0) cp.state = kOutside;
                if (mode == "map" && cell == -9999) cp.state = kNoValue;
            }
        }
    return paint;
}

// The error surface of the cluster fit: the cells far from the best in black
// (zoomed scan) and the ridge of the best pairs.
void MarkFitSurface(const State& st, std::vector<Color>& colours) {
    const int nx = st.GridNX, ny = st.GridNY;
    auto cellColour = [&](int x, int y) -> Color* {
        if (x < 1 || y < 1 || x > nx || y > ny) return nullptr;
        return &colours[static_cast<std::size_t>(x - 1) * ny + (y - 1)];
    };
    if (st.FitZoomMode)
        for (int x = 1; x <= std::min(nx, 100); ++x)
            for (int y = 1; y <= std::min(ny, 100); ++y)
                if (st.ErrorSurface[x][y] > st.FitErrorFactor * 0.025) *cellColour(x, y) = colors::Black;
    for (int i = 1; i <= 100; ++i)
        if (st.FitRidgeRow[i] > 0)
            if (Color* c = cellColour(i, st.FitRidgeColumn[i])) *c = kRidge;
}

// The points over the intensity map of m pixels per cell, in the colours of
// the point maps and their legend, the circles on white rings (all rings
// first) so that they show on every colour of the scale.
void DrawPointsOverIntensity(const State& st, Canvas& cv, int m) {
    const int nx = st.GridNX, ny = st.GridNY;
    const double r = std::max(7 * st.PointSizeScale, 2.0);
    for (const bool rings : {true, false})
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                const int q1 = At(st.PatternGrid, 0, x, y), q2 = At(st.PatternGrid, 1, x, y);
                if (q1 < 1 && q2 < 1) continue;
                const double r1 = q1 > 0 ? r : 0, r2 = q2 > 0 ? r : 0;
                const double cx = (x - 0.5) * m, cy = (y - 0.5) * m;
                if (rings)
                    FilledCircle(cv, cx, cy, r + 1, colors::White);
                else
                    CountCircles(cv, cx, cy, q1, q2, r1, r2, colors::Red, colors::Green, colors::Black);
            }
}

}  // namespace

void DrawGridMap(TForm1& form, int palette) {
    State& st = form.st;
    const int nx = st.GridNX, ny = st.GridNY;
    if (nx <= 0 || ny <= 0) return;
    Image& map = form.OriginalMap;

    // 1. No zoom on cell maps, nor the grid and the legend of point maps.
    for (Control* c : std::initializer_list<Control*>{&form.PanelZoom, &form.TrackBarZoom, &form.TrackBarPosx,
                                                      &form.TrackBarPosy, &form.Label132, &form.Label135,
                                                      &form.Label136, &form.ButtonChangeGrid, &form.PanelLegendePP})
        c->Hide();
    map.Show();
    const bool quorbel = QuorbelMap(st);
    CountRange ranges;
    if (quorbel) {
        st.MapOrientation = 1;
        ranges = QuorbelRanges(st);
    }

    // 2./3. The picture is replaced by the cell bitmap below; here the size,
    // in the square of the point maps (MapSizePx - 20) that leaves the row
    // below the maps to their buttons.
    map.SetStretch(true);
    const int ms = st.MapSizePx - 20;
    const int code = OrientationCode(st);
    int w, h;
    st.MapArrangement = "neben";
    if (code % 2 == 1) {
        if (nx >= ny) {
            w = ms;
            h = static_cast<int>(Trunc(static_cast<double>(ny) * ms / nx));
        } else {
            h = ms;
            w = static_cast<int>(Trunc(static_cast<double>(nx) * ms / ny));
        }
        if (nx > 2 * ny) {
            w = static_cast<int>(Trunc((ms / 2.0 - 3) * nx / ny));
            h = static_cast<int>(Trunc(ms / 2.0)) - 3;
            st.MapArrangement = "unter";
            if (w > 2 * ms) {
                w = 2 * ms;
                h = static_cast<int>(Trunc(2.0 * ms * ny / nx));
            }
        }
    } else {
        if (nx >= ny) {
            w = static_cast<int>(Trunc(static_cast<double>(ny) * ms / nx));
            h = ms;
        } else {
            w = ms;
            h = static_cast<int>(Trunc(static_cast<double>(nx) * ms / ny));
            if (2 * h < ms && h > 0) {
                const double f = std::clamp(ms / (2.0 * h), 1.0, 2.0);
                w = static_cast<int>(Trunc(w * f));
                h = static_cast<int>(Trunc(h * f));
            }
        }
        if (2 * nx < ny) st.MapArrangement = "unter";
    }
    map.SetWidth(w);
    map.SetHeight(h);

    // 4. Value and state of each cell.
    const bool patternMode = st.AnalysisMode == "pp" || st.AnalysisMode == "hom";
    const bool mapMode = st.AnalysisMode == "map";
    std::vector<CellPaint> paint(static_cast<std::size_t>(nx) * ny);
    for (int x = 1; x <= nx; ++x, WorkTurn())
        for (int y = 1; y <= ny; ++y) {
            CellPaint& cp = paint[static_cast<std::size_t>(x - 1) * ny + (y - 1)];
            if (patternMode) {
                cp.value = PatternValue(st.PatternGridCopy, x, y);
                cp.state = PatternState(st, x, y);
            } else {
                const double v = At(st.CellData, 1, x, y);
                cp.value = Scaled(v, st.DataMin, st.DataMax);
                if (At(st.CellData, 0, x, y) < 0) cp.state = kOutside;
                if (mapMode && v == -9999) cp.state = kNoValue;
            }
        }

    // 5./6. Colours into the oriented bitmap.
    const Colouring how{palette, mapMode, patternMode ? &st.PatternGridCopy : nullptr, quorbel, ranges};
    map.SetPicture(OrientedBitmap(code, nx, ny, 1, CellColours(st, how, paint)));
    LetMessagesRun(form);

    // 7. Panels and the save button.
    if (st.AnalysisMode != "pp") {
        form.PanelMirrow.Show();
        form.PanelColor.Show();
        if (!patternMode && st.DataMin <= st.DataMax) LabelColourStrip(form, st.DataMin, st.DataMax);
    } else if (form.RadioButtonStandard.Checked()) {
        form.PanelMirrow.Show();
    }
    form.ButtonSaveMap.Show();
    PlaceMapButtons(form);
}

std::string ColourScaleLabel(double v) {
    const double a = std::fabs(v);
    const int decimals = a >= 100 ? 0 : a >= 10 ? 1 : a >= 1 ? 2 : a >= 0.1 ? 3 : a >= 0.01 ? 4 : 5;
    std::string s = TrimBlanks(FormatReal(v, 0, decimals));
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

void DrawIndexMap(TForm1& form, int palette) {
    State& st = form.st;
    const int nx = st.GridNX, ny = st.GridNY;
    if (nx <= 0 || ny <= 0) return;
    Image& map = form.MapIndex;
    const std::string& mode = st.AnalysisMode;
    const bool homInhom = mode == "hom" && st.InhomogeneousMode;

    // 1. Magnification and the quorbel ranges.
    const int m = homInhom && !form.RadioButtonMatrix.Checked() ? 5 : 1;
    const bool quorbel = QuorbelMap(st);
    CountRange ranges;
    if (quorbel) {
        st.MapOrientation = 1;
        ranges = QuorbelRanges(st);
    }
    const int code = OrientationCode(st);

    // 2. Size and place.
    map.SetStretch(true);
    map.Show();
    int w = form.OriginalMap.Width(), h = form.OriginalMap.Height();
    if (homInhom) {
        w = h = st.MapSizePx - 20;
        if (nx > ny) h = static_cast<int>(Trunc(static_cast<double>(h) * ny / nx));
        if (nx < ny) w = static_cast<int>(Trunc(static_cast<double>(w) * nx / ny));
    }
    const bool fitSurface = form.PanelCluster.Visible() && mode != "hom";
    if (fitSurface) {
        // The score map beside the fit panel, 84 pixels lower than the panel,
        // inside the maps panel and above its row of buttons, its notes below it.
        const Control& panel = form.PanelCluster;
        const int left = panel.Left() + panel.Width() - form.PanelMaps.Left() + (st.ScreenSize == "small" ? 4 : 10);
        const int top = form.OriginalMap.Top();
        map.SetBounds(left, top, std::max(1, std::min(panel.Width(), form.PanelMaps.Width() - 2 - left)),
                      std::max(1, std::min(panel.Height() - 84, MapRowTop(form) - 1 - top) - kScoreMapNotesHeight));
    } else {
        map.SetWidth(w);
        map.SetHeight(h);
        if (code % 2 == 1)
            PlaceSecondMap(form, nx, ny);
        else
            PlaceSecondMap(form, ny, nx);
    }

    // 3. Hint.
    if (homInhom) {
        map.SetLeft(st.ScreenSize == "small" ? 300 : 413);
        map.SetShowHint(true);
        map.SetHint("This is the intensity function used for calculation of the inhomogeneous K- and g-functions and "
                    "the pattern");
    } else {
        map.SetHint("");
    }

    // The map of a point pattern, as the simulations redraw it.
    if (mode == "pp" && m == 1 && !quorbel && !fitSurface) {
        SetPatternCellPicture(map, st, code);
        LetMessagesRun(form);
    } else {
        // 4. Value and state of each cell.
        std::vector<CellPaint> paint = IndexCellPaint(st, fitSurface);
        // The running mean and the distances: the scale spans the cells with
        // data (not the 0 of the cells outside or the -1 of the distances).
        if ((mode == "map" && !fitSurface) || mode == "dist") {
            const ValueRange r = ScaleOverPaintedCells(paint);
            LabelColourStrip(form, r.lo, r.hi);
        } else if (mode == "corr" && st.DataMin <= st.DataMax) {
            LabelColourStrip(form, st.DataMin, st.DataMax);
        }

        // 5. Colours, then the error surface of the cluster fit.
        const Colouring how{palette, mode == "map" || mode == "dist", mode == "pp" ? &st.PatternGrid : nullptr, quorbel,
                            ranges};
        std::vector<Color> colours = CellColours(st, how, paint);
        if (fitSurface) MarkFitSurface(st, colours);

        // 6. Bitmap to the image; the points over the intensity.
        map.SetPicture(OrientedBitmap(code, nx, ny, m, colours));
        LetMessagesRun(form);
        if (homInhom && !form.RadioButtonMatrix.Checked()) DrawPointsOverIntensity(st, map.Canvas(), m);
    }

    if (fitSurface)
        ShowScoreMapNotes(form, code);
    else
        HideScoreMapNotes(form);

    // 7. Save button and panels.
    form.ButtonSaveIndex.Show();
    PlaceMapButtons(form);
    if (mode == "pp") {
        if (form.RadioButtonStandard.Checked()) form.PanelMirrow.Show();
    } else {
        if (!fitSurface) form.PanelMirrow.Show();  // a score map has no orientation to choose
        form.PanelColor.Show();
    }
    // The homogeneity test's strip reads in the values its colours stand for.
    if (mode == "hom" && st.CellValueMin <= st.CellValueMax) {
        form.Label9.SetCaption(ColourScaleLabel(st.CellValueMax));
        form.Label10.SetCaption(ColourScaleLabel(st.CellValueMin));
    }
}
