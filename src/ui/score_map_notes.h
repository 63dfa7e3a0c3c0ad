#pragma once
// The score map of the cluster fit names its axes: sigma and 100 roh with
// their ranges and the direction in which each grows, in two notes below the
// map; in zoom mode the colour legend says what its black means there.
class TForm1;

// Room below the score map that the notes take.
constexpr int kScoreMapNotesHeight = 16;

// After the score map is drawn on MapIndex under orientation code 1..8.
void ShowScoreMapNotes(TForm1& form, int orientationCode);
// After anything else is drawn on MapIndex, or the map is left.
void HideScoreMapNotes(TForm1& form);
// The notes follow the map when a layout moves it.
void PlaceScoreMapNotes(TForm1& form);
