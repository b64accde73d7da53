// The palette figure in a WebAssembly module of its own: DrawPalette and nothing else, a few
// kilobytes that the page carries inside its script and compiles at once, so that the first
// palette shows before the rest of the core has arrived. Its memory is fixed in size (the
// link sets it), so the pixels it hands out stay where they are.
#include "palette/Palette.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#define TV_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

namespace {

constexpr int kSide = palette::kBitmapSize;

// The picture the palette is drawn in, as DrawPalette draws it (three bytes a pixel), and
// the same pixels with an opaque alpha byte each, as a canvas takes them.
std::array<std::uint8_t, std::size_t{3} * kSide * kSide> rgbPixels{};
std::array<std::uint8_t, std::size_t{4} * kSide * kSide> rgbaPixels{};
// The side of the top-left square that the last draw may have left different from black;
// -1 until the first draw has made the whole RGBA picture opaque black.
int drawnSide = -1;

} // namespace

// Draws the palette for `level` over the whole 515 × 515 client area and returns the RGBA
// pixels (515 rows of 515 pixels, four bytes each).
TV_EXPORT(tv_draw_palette) const std::uint8_t* tv_draw_palette(int level) {
    if (drawnSide < 0) {
        for (std::size_t i = 3; i < rgbaPixels.size(); i += 4) {
            rgbaPixels[i] = 0xFF;
        }
        drawnSide = 0;
    }
    // Outside the larger of the last figure and this one, every pixel stays black: only that
    // square is drawn (as the client area, which DrawPalette blackens before drawing the
    // figure in it) and copied. The first draw then touches only the rows of the three-byte
    // picture that it needs, which keeps the first palette quick to show.
    const int side = palette::FigureSide(level);
    const int copied = std::min(kSide, std::max(side, drawnSide));
    palette::DrawPalette({rgbPixels.data(), kSide, kSide, std::ptrdiff_t{3} * kSide}, copied,
                         copied, level);
    drawnSide = side;
    for (int y = 0; y < copied; ++y) {
        const std::uint8_t* from = rgbPixels.data() + std::size_t{3} * kSide * y;
        std::uint8_t* to = rgbaPixels.data() + std::size_t{4} * kSide * y;
        for (int x = 0; x < copied; ++x, from += 3, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0xFF;
        }
    }
    return rgbaPixels.data();
}

// The side of the square at the top left that holds the figure for `level`: outside it, the
// palette is its black ground.
TV_EXPORT(tv_figure_side) int tv_figure_side(int level) {
    return palette::FigureSide(level);
}
