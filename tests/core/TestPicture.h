#pragma once

#include "common/TColor.h"
#include "workspace/Pixels.h"

#include <cstdint>
#include <vector>

// A picture of `width` × `height` whose pixels `colour(x, y)` gives, three bytes a pixel, as
// the workspace's functions read them.
struct TestPicture {
    int width;
    int height;
    std::vector<std::uint8_t> bytes;

    template <typename Colour>
    TestPicture(int w, int h, Colour colour) : width(w), height(h), bytes(std::size_t(3 * w * h)) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const TColor c = colour(x, y);
                std::uint8_t* p = &bytes[std::size_t(3 * (y * w + x))];
                p[0] = std::uint8_t(c.Red());
                p[1] = std::uint8_t(c.Green());
                p[2] = std::uint8_t(c.Blue());
            }
        }
    }
    workspace::ConstPixelView View() const { return {bytes.data(), width, height, 3 * width}; }
    TColor At(int x, int y) const {
        const std::uint8_t* p = &bytes[std::size_t(3 * (y * width + x))];
        return TColor::FromRgb(p[0], p[1], p[2]);
    }
};
