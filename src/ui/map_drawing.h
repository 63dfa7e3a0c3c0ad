#pragma once
// The two maps of the main window: point maps (one circle per occupied cell
// or per point, drawn on the canvas) and cell maps (one pixel per cell in a
// 24-bit bitmap that the image stretches), in one of eight orientations.
#include <string>

class TForm1;

// Number of cells between two grid lines of a point map with the given
// pixels per cell.
int GridTickStep(double cellPx);

// MapOrientation and ColourScheme from the orientation panel and the palette
// buttons.
void ReadMapOptions(TForm1& form);

// Bitmap position of cell (x, y) (both from 1) under orientation code 1..8;
// codes outside 1..8 count as 1. Odd codes use a bitmap of (nx + 2) by
// (ny + 2) pixels, even codes the transposed one.
struct MapPixel {
    int column = 0, row = 0;
};
MapPixel OrientedCell(int code, int nx, int ny, int x, int y);

// The observed pattern on OriginalMap. Re-reads the data file for list data.
void DrawPatternMap(TForm1& form, int palette, const std::string& dataFileName);
// The pattern in PatternGrid (the latest simulation) on MapIndex.
void DrawSimulatedPatternMap(TForm1& form, int palette, const std::string& dataFileName);
// The data grid or the pattern as cells on OriginalMap.
void DrawGridMap(TForm1& form, int palette);
// The result grid as cells on MapIndex. In the homogeneity test the colour
// strip's top and bottom labels show the largest and smallest cell value.
void DrawIndexMap(TForm1& form, int palette);
// A value of the colour strip: about three significant digits, no trailing zeros.
std::string ColourScaleLabel(double value);

// The maps and charts take the square of MapSizePx - 20 pixels at the top of
// PanelMaps; the row below it holds the zoom bars of the point map and the
// buttons of the maps, beside the pictures instead of on them. MapRowTop is
// the top of that row in PanelMaps.
int MapRowTop(const TForm1& form);
// "Save map" and "Change grid" under OriginalMap (right of the zoom bars when
// they show), "Save index" under MapIndex; shown or not as they were.
void PlaceMapButtons(TForm1& form);
