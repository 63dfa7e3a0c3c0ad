/*
 * Decides on a candidate point by one search for its nearest occupied cell, then a comparison with
 * the core distance. The generator is used only when that neighbour lies within the core, so the
 * number of draws depends on the patterns already placed.
 */
#include "engine/hard_core.h"

#include <algorithm>
#include <cmath>

#include "state/grid_wrap.h"
#include "platform/pascal.h"
#include "state/state.h"

bool HardCoreAccept(State& st, int x, int y, int pattern) {
    const double r1 = st.HardCoreRadius1, r2 = st.HardCoreRadius2;
    // Cells beyond the grid are never considered, so a window wider than the
    // grid searches the same cells; bounding it keeps Trunc in range.
    const double reach = 2.0 * std::max(r1, r2);
    const int limit = st.GridNX + st.GridNY + 1;
    // Radii 1.5 and 2 give reach 4 and w = 5. The negated test also sends a NaN reach to the
    // bounded window.
    const int w = !(reach < limit) ? limit + 1 : static_cast<int>(Trunc(reach)) + 1;

    bool found = false;
    double best = 0;
    int bx = 0, by = 0;
    // Offsets that leave 0..GridNX x 0..GridNY are skipped (same scan order).
    for (int dx = std::max(-w, -x); dx <= std::min(w, st.GridNX - x); ++dx) {
        const int cx = x + dx;
        if (ClampX(st, cx) != cx) continue;
        for (int dy = std::max(-w, -y); dy <= std::min(w, st.GridNY - y); ++dy) {
            const int cy = y + dy;
            if (ClampY(st, cy) != cy) continue;
            if (st.PatternGrid[0][cx][cy] <= 0 && st.PatternGrid[1][cx][cy] <= 0) continue;
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            if (!found || d <= best) {
                found = true;
                best = d;
                bx = cx;
                by = cy;
            }
        }
    }
    if (!found) return true;

    double core, exponent;
    if (pattern == 1) {
        core = 2.0 * r1;
        exponent = st.HardCoreExponent1;
    } else if (st.PatternGrid[0][bx][by] > 0) {
        core = r1 + r2;
        exponent = st.HardCoreExponent12;
    } else {
        core = 2.0 * r2;
        exponent = st.HardCoreExponent2;
    }
    if (best > core) return true;

    // With core 4 and distance 2, E = 1 gives p = 0.5 and E = 0.5 gives 0.25. Distance 0, the
    // candidate's own cell being occupied, gives 0 without dividing by a zero core. The draw
    // follows even when p is 0.
    const double p = (exponent <= 0 || best == 0) ? 0.0 : Power(best / core, 1.0 / exponent);
    const double r = static_cast<double>(st.Rand.Draw(1000)) + 1.0;
    return 1000.0 * p >= r;
}
