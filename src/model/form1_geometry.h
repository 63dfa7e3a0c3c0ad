#pragma once
#include <vector>

// Design position and size of a control inside its parent.
struct DesignGeometry {
    const char* name;
    int left, top, width, height;
};

const std::vector<DesignGeometry>& Form1DesignGeometry();
