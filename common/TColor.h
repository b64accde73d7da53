#pragma once

#include <cstdint>

// A colour value as the program's window definitions and mix rules use it: a plain RGB
// colour is $00BBGGRR, red in the lowest byte, green in the second, blue in the third.
// Values whose highest byte is $FF name a colour of the desktop's scheme instead (button
// face, window text...); the platform layer resolves them.
struct TColor {
    std::uint32_t value = 0;

    static constexpr TColor FromRgb(int red, int green, int blue) {
        return TColor{static_cast<std::uint32_t>(red & 0xFF) |
                      static_cast<std::uint32_t>(green & 0xFF) << 8 |
                      static_cast<std::uint32_t>(blue & 0xFF) << 16};
    }

    constexpr int Red() const { return static_cast<int>(value & 0xFF); }
    constexpr int Green() const { return static_cast<int>((value >> 8) & 0xFF); }
    constexpr int Blue() const { return static_cast<int>((value >> 16) & 0xFF); }
    constexpr bool IsSystemColor() const { return (value >> 24) == 0xFF; }

    friend constexpr bool operator==(TColor, TColor) = default;
};

inline constexpr TColor clBlack{0x00000000};
inline constexpr TColor clWhite{0x00FFFFFF};
inline constexpr TColor clRed{0x000000FF};

// Colours of the desktop's scheme.
inline constexpr TColor clWindow{0xFF000005};
inline constexpr TColor clWindowText{0xFF000008};
inline constexpr TColor clBtnFace{0xFF00000F};
inline constexpr TColor clInactiveCaptionText{0xFF000013};
