#pragma once
#include <cstdint>

// An explicit RGB colour. The toolkit's colour literals keep red in the low
// byte ($00BBGGRR); FromTColor converts them in one place.
struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color FromTColor(std::uint32_t c) {
        return Color{static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
                     static_cast<std::uint8_t>((c >> 16) & 0xFF)};
    }
    constexpr std::uint32_t ToTColor() const { return r | (g << 8) | (static_cast<std::uint32_t>(b) << 16); }
};

namespace colors {
constexpr Color Black{0, 0, 0};
constexpr Color White{255, 255, 255};
constexpr Color Red{255, 0, 0};
constexpr Color Lime{0, 255, 0};
constexpr Color Green{0, 128, 0};
constexpr Color Blue{0, 0, 255};
constexpr Color Yellow{255, 255, 0};
constexpr Color Gray{128, 128, 128};
constexpr Color Silver{192, 192, 192};
constexpr Color Fuchsia{255, 0, 255};
constexpr Color Aqua{0, 255, 255};
constexpr Color Navy{0, 0, 128};
constexpr Color Maroon{128, 0, 0};
constexpr Color Olive{128, 128, 0};
constexpr Color Purple{128, 0, 128};
constexpr Color Teal{0, 128, 128};
constexpr Color InfoBk{255, 255, 225};  // tool-tip background of the window
constexpr Color BtnFace{240, 240, 240};
}  // namespace colors
