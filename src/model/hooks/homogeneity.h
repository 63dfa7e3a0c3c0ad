#pragma once
// What the homogeneity hands to the window (see model/hooks/homogeneity.def).
