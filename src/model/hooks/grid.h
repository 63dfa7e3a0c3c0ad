#pragma once
// What the grid hands to the window (see model/hooks/grid.def).
