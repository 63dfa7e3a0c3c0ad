/*
 * Overwrites the mask cell by cell; both grids must already cover GridNX x GridNY.
 */
#include "engine/mask_from_pattern.h"

#include "state/state.h"

void MaskFromPattern1(State& st) {
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) st.StudyMask[x][y] = st.PatternGrid[0][x][y] > 0 ? 1 : 0;
}
