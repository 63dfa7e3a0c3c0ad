#pragma once
// Geometry check of a window model, without any GUI library.
#include <string>
#include <vector>

class Control;
class Form;

// True for the panels and buttons that open over other controls by design
// (PanelCluster, PanelNullModel, the buttons drawn over the maps, ...).
bool IsFloatingOverlay(const Control& c);

// One line per problem among the showing controls:
// - a control with zero width or height;
// - a control not fully inside its parent (the form: 0, 0, its width x height);
// - two siblings that overlap by more than 2 px both ways, unless the later one
//   in the control order (the one drawn on top) is a floating overlay.
// Empty when the layout is clean.
std::vector<std::string> CheckLayout(const Form& form);
