#pragma once
// Geometry check of a window model, without any GUI library.
#include <string>
#include <vector>

class Form;

// One line per problem among the showing controls:
// - a control with zero width or height;
// - a control not fully inside its parent (the form: 0, 0, its width x height);
// - a control covered by a later sibling of it or of one of its containers
//   (drawn on top), by more than 2 px both ways; the free room of a
//   container, and an image without a picture, may be covered.
// Empty when the layout is clean.
std::vector<std::string> CheckLayout(const Form& form);
