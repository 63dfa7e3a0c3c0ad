/*
 * Expands form1_geometry.def into one table, built at the first call and then shared by reference.
 */
#include "model/form1_geometry.h"

const std::vector<DesignGeometry>& Form1DesignGeometry() {
    static const std::vector<DesignGeometry> table = {
#define GEO(name, l, t, w, h) {#name, l, t, w, h},
#include "model/form1_geometry.def"
#undef GEO
    };
    return table;
}
