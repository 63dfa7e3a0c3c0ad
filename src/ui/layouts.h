#pragma once
class TForm1;

// The two fixed layouts of the main window (800 x 600 and 1024 x 768 screens).
void SetSmallScreenLayout(TForm1& form);
void SetLargeScreenLayout(TForm1& form);

// The places that every settings read gives the floating panels and the
// window before the screen layout.
void PlaceFloatingPanels(TForm1& form);
// The null-model panel's left edge after the null model has been read.
void PlaceNullModelPanel(TForm1& form);
// The code panel's height with or without its mask controls.
void SizeCodePanel(TForm1& form, bool maskShown);
// The running mean's radius panel, below the method rows and their headline.
void PlaceRunningMeanRange(TForm1& form);
// The box for the name of a result: one row at the foot of the upper chart,
// in the place of "Save results".
void PlaceResultsNameBox(TForm1& form);
// The box where a map or index grid is saved, below the maps.
void PlaceGridSaveBox(TForm1& form);
// The colour scale below the maps, or on the small screen below the open fit
// panel.
void PlaceColourScale(TForm1& form);
