#pragma once

#include <cstddef>
#include <cstdint>

namespace workspace {

// A picture's pixels to read: three bytes a pixel (red, green, blue), rows `stride` bytes
// apart, as the main window's bitmap holds them.
struct ConstPixelView {
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// sRGB's transfer function: an 8-bit sRGB level in linear light (0 … 1), by table.
double LinearFromLevel(int level);
// The 8-bit sRGB level nearest to linear light `linear` (clamped to 0 … 1): the level whose
// encoded value, rounded, it has.
int LevelFromLinear(double linear);

} // namespace workspace
