#pragma once
// Small cell-index helpers of the null models and objects.
#include "state/state.h"

// One toroidal wrap into 1..GridNX: x <= 0 gains GridNX, then a value above
// GridNX loses it. Values below 1 - GridNX or above 2 GridNX stay outside.
inline int WrapX(const State& st, int x) {
    if (x <= 0) x += st.GridNX;
    if (x > st.GridNX) x -= st.GridNX;
    return x;
}
inline int WrapY(const State& st, int y) {
    if (y <= 0) y += st.GridNY;
    if (y > st.GridNY) y -= st.GridNY;
    return y;
}

// Clamps into 0..GridNX; OutOfGrid tells whether the value was moved.
inline int ClampX(State& st, int x) {
    st.OutOfGrid = 0;
    if (x < 0) { x = 0; st.OutOfGrid = 1; }
    if (x > st.GridNX) { x = st.GridNX; st.OutOfGrid = 1; }
    return x;
}
inline int ClampY(State& st, int y) {
    st.OutOfGrid = 0;
    if (y < 0) { y = 0; st.OutOfGrid = 1; }
    if (y > st.GridNY) { y = st.GridNY; st.OutOfGrid = 1; }
    return y;
}

// True when the grid has at least indices 0..nx by 0..ny (in `layers` layers).
template <class T> bool CoversCells(const Grid2<T>& g, int nx, int ny) {
    if (nx < 0 || ny < 0 || static_cast<int>(g.size()) < nx + 1) return false;
    for (int x = 0; x <= nx; ++x)
        if (static_cast<int>(g[x].size()) < ny + 1) return false;
    return true;
}
template <class T> bool CoversCells(const Grid3<T>& g, int layers, int nx, int ny) {
    if (static_cast<int>(g.size()) < layers) return false;
    for (int l = 0; l < layers; ++l)
        if (!CoversCells(g[l], nx, ny)) return false;
    return true;
}
