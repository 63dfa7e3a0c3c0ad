#pragma once
#include "platform/color.h"

class TForm1;

// Sets the colour of a value in 0..1 in palette 1..7; any other palette
// number leaves the colour as it was. Arithmetic is in double precision.
void ValueToColor(int palette, Color& colour, double value);
// Paints the legend strip, 1 at the top to 0 at the bottom.
void DrawColourLegend(TForm1& form, int palette);
