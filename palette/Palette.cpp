#include "palette/Palette.h"

#include <algorithm>
#include <cstring>

namespace palette {
namespace {

using Byte = std::uint8_t;

Byte* PixelAt(const PixelView& view, int x, int y) {
    return view.bits + y * view.stride + std::ptrdiff_t{3} * x;
}

// Writes the pixels x = first .. last of one row. The colour of pixel x is
// (r0 + dr·(x − first), g0 + dg·(x − first), b): every face of the figure is a ramp
// in one or two channels along a row, so a row is a few runs of such ramps.
void Ramp(Byte* row, int first, int last, int r0, int dr, int g0, int dg, int b) {
    Byte* px = row + std::ptrdiff_t{3} * first;
    int r = r0;
    int g = g0;
    for (int x = first; x <= last; ++x, px += 3, r += dr, g += dg) {
        px[0] = static_cast<Byte>(r);
        px[1] = static_cast<Byte>(g);
        px[2] = static_cast<Byte>(b);
    }
}

void FillBlack(const PixelView& view, int clientWidth, int clientHeight) {
    const int width = std::clamp(clientWidth, 0, view.width);
    const int height = std::clamp(clientHeight, 0, view.height);
    if (width == 0) {
        return;
    }
    for (int y = 0; y < height; ++y) {
        std::memset(PixelAt(view, 0, y), 0, std::size_t{3} * static_cast<std::size_t>(width));
    }
}

} // namespace

void DrawPalette(PixelView view, int clientWidth, int clientHeight, int level) {
    const int p = std::clamp(level, 0, kMaxLevel);
    FillBlack(view, clientWidth, clientHeight);
    if (view.width <= 0 || view.height <= 0) {
        return;
    }
    if (p == 0) {
        // No figure; only the corner pixel is set, to black.
        std::memset(PixelAt(view, 0, 0), 0, 3);
        return;
    }

    const int size = 2 * p;
    const int lastX = std::min(size, view.width) - 1;
    const int rows = std::min(size, view.height);

    // Upper half: the red face (p, x, y) left of column p, the green face (2p−1−x, p, y)
    // from column p on.
    for (int y = 0; y < std::min(p, rows); ++y) {
        Byte* row = PixelAt(view, 0, y);
        Ramp(row, 0, std::min(p - 1, lastX), p, 0, 0, 1, y);
        if (p <= lastX) {
            Ramp(row, p, lastX, size - 1 - p, -1, p, 0, y);
        }
    }

    // Lower half: the blue face. Its left triangle (2p−y, x, p) runs up to column
    // min(2p−y, y−2), its right triangle (2p−1−x, 2p−y, p) from column y−1 to the right
    // edge; from row p+2 on, the black notch between them is left untouched.
    for (int y = p; y < rows; ++y) {
        Byte* row = PixelAt(view, 0, y);
        const int leftEnd = std::min({size - y, y - 2, lastX});
        if (leftEnd >= 0) {
            Ramp(row, 0, leftEnd, size - y, 0, 0, 1, p);
        }
        const int rightStart = y - 1;
        if (rightStart <= lastX) {
            Ramp(row, rightStart, lastX, size - 1 - rightStart, -1, size - y, 0, p);
        }
    }
}

} // namespace palette
