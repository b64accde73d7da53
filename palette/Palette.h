#pragma once

#include <cstddef>
#include <cstdint>

namespace palette {

// Side of the square bitmap that carries the palette.
inline constexpr int kBitmapSize = 515;

// Highest palette level: the strongest channel of every colour in the figure.
inline constexpr int kMaxLevel = 255;

// A 24-bit pixel buffer: three bytes a pixel (red, green, blue), rows `stride` bytes apart.
struct PixelView {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// Draws the palette for `level` (0..255): every colour whose strongest channel equals the
// level, as the surface of the colour cube seen from its corner (level, level, level), cut
// open and laid flat into a 2·level × 2·level figure at the top-left corner.
//
// First the rectangle (0, 0, clientWidth, clientHeight), clipped to the buffer, is filled
// with black: it follows the main window's client area, so pixels beyond it keep what they
// held. Then the figure is drawn. The notch below the centre of the figure and everything
// right of or below it are never written. A level outside 0..255 is clamped.
void DrawPalette(PixelView view, int clientWidth, int clientHeight, int level);

// The side of the square at the top-left corner that holds the figure for `level` (clamped
// like DrawPalette's; at level 0 the figure is the one black corner pixel). Outside it,
// DrawPalette writes only the black of the client area, so two draws over the same client
// area differ only within the larger of their two squares.
int FigureSide(int level);

} // namespace palette
