#pragma once
// Numbers typed into edit fields. "." and "," both serve as the decimal
// separator, an empty text is 0, and a text that is not a number raises
// ConversionError (platform/errors.h).
#include <string>

// A whole number: an optional sign and decimal digits, nothing else (no
// blanks). Out of the range of a 32-bit integer is not a number either.
int TextToInt(const std::string& text);

// A real number: the text is trimmed of blanks, split at the first "." (else
// the first ","), and the two parts are read as whole numbers; a leading minus
// applies to the whole number. The fraction is added in extended precision.
double TextToFloat(const std::string& text);

// The text with every run of blanks shortened to one blank.
std::string RemoveDoubleSpaces(const std::string& text);

// Returns x unchanged.
double IdentityDouble(double x);
