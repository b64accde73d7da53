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

} // namespace workspace
