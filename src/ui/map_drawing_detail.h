#pragma once
// Helpers shared by the point-map and cell-map drawers.
#include <string>

#include "platform/bitmap.h"
#include "state/arrays.h"
#include "state/state.h"

class TForm1;
class Image;

namespace mapdraw {

// Cell of a per-cell grid, or `none` when the grid does not reach it.
template <class T> T At(const Grid3<T>& g, int layer, int x, int y, T none = T{}) {
    if (layer < 0 || x < 0 || y < 0 || static_cast<std::size_t>(layer) >= g.size()) return none;
    const auto& l = g[layer];
    if (static_cast<std::size_t>(x) >= l.size() || static_cast<std::size_t>(y) >= l[x].size()) return none;
    return l[x][y];
}
template <class T> T At(const Grid2<T>& g, int x, int y, T none = T{}) {
    if (x < 0 || y < 0 || static_cast<std::size_t>(x) >= g.size() || static_cast<std::size_t>(y) >= g[x].size())
        return none;
    return g[x][y];
}
inline bool InStudyArea(const State& st, int x, int y) { return At<std::uint8_t>(st.StudyMask, x, y, 0) == 1; }

// Radius of the circle for q points of a layer whose largest count is
// maxLayer: area proportional to the count, at least 2 pixels, 0 for no point.
double CountRadius(int q, int maxLayer, int maxCellCount, double baseRadius);

// A filled circle (pen and brush in one colour) of radius r round (x, y).
void FilledCircle(Canvas& cv, double x, double y, double r, Color c);

// The circles of one cell: the larger one first and the smaller on top, one
// circle in `equal` when both radii are the same.
void CountCircles(Canvas& cv, double x, double y, int q1, int q2, double r1, double r2, Color c1, Color c2,
                  Color equal);

// Places MapIndex below OriginalMap for wide grids, else beside it.
void PlaceSecondMap(TForm1& form, int nx, int ny);

// A picture of at least w by h pixels for canvas drawing.
void EnsurePicture(Image& image, int w, int h);

// One turn of the message loop.
void LetMessagesRun(TForm1& form);

}  // namespace mapdraw
