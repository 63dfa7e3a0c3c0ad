#include "model/number_entry.h"

#include <climits>

#include "platform/errors.h"
#include "platform/pascal.h"

namespace {

const char* const kInteger = "an integer value";
const char* const kNumber = "a number";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, then at least one digit, and nothing else.
bool ParseInt(const std::string& s, long long& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (!IsDigit(s[i])) return false;
        v = v * 10 + (s[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    v = negative ? -v : v;
    if (v < INT_MIN || v > INT_MAX) return false;
    value = v;
    return true;
}

}  // namespace

int TextToInt(const std::string& text) {
    if (text.empty()) return 0;
    long long v = 0;
    if (!ParseInt(text, v)) throw ConversionError(text, kInteger);
    return static_cast<int>(v);
}

double TextToFloat(const std::string& text) {
    const std::string s = TrimBlanks(text);
    std::size_t p = s.find('.');
    if (p == std::string::npos) p = s.find(',');
    if (p == std::string::npos) {
        long long v = 0;
        if (!s.empty() && !ParseInt(s, v)) throw ConversionError(text, kNumber);
        return static_cast<double>(v);
    }
    const std::string intText = s.substr(0, p);
    const std::string fracText = s.substr(p + 1);

    long long intPart = 0;
    if (!intText.empty() && !ParseInt(intText, intPart)) throw ConversionError(text, kNumber);

    // The fraction holds digits only. Read digit by digit so that a long
    // fraction is not refused for overflowing an integer. Leading zeros only
    // scale; digits past the 20th significant one do not change an
    // extended-precision result.
    long double frac = 0;
    long double scale = 1;
    int significant = 0;
    for (char c : fracText) {
        if (!IsDigit(c)) throw ConversionError(text, kNumber);
        if (significant >= 20) continue;
        if (significant > 0 || c != '0') ++significant;
        frac = frac * 10 + (c - '0');
        scale *= 0.1L;
    }
    const long double fraction = frac * scale;
    const long double result = intText.starts_with('-') ? intPart - fraction : intPart + fraction;
    return static_cast<double>(result);
}

std::string RemoveDoubleSpaces(const std::string& text) {
    std::string s = text;
    for (std::size_t i = s.find("  "); i != std::string::npos; i = s.find("  ", i)) s.erase(i, 1);
    return s;
}

double IdentityDouble(double x) { return x; }
