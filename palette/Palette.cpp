#include "palette/Palette.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace palette {
namespace {

using Byte = std::uint8_t;

Byte* PixelAt(const PixelView& view, int x, int y) {
    return view.bits + y * view.stride + std::ptrdiff_t{3} * x;
}

constexpr int kMaxFigure = 2 * kMaxLevel;

// Copies the pixels first .. last of a template row into a bitmap row, then sets one channel
// of each of them to `value`. Every face of the figure is, along a row, a ramp in one channel
// with another channel constant over the row: the ramps are the same in every row and are
// copied from a template made once per draw, so each row costs a copy and one store a pixel.
void CopyRun(Byte* row, const Byte* templateRow, int first, int last, int channel, int value) {
    if (first > last) {
        return;
    }
    const std::size_t offset = std::size_t{3} * static_cast<std::size_t>(first);
    const std::size_t count = static_cast<std::size_t>(last - first + 1);
    std::memcpy(row + offset, templateRow + offset, 3 * count);
    Byte* px = row + offset + channel;
    const Byte byte = static_cast<Byte>(value);
    for (std::size_t i = 0; i < count; ++i, px += 3) {
        *px = byte;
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

int FigureSide(int level) {
    return std::max(1, 2 * std::clamp(level, 0, kMaxLevel));
}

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

    // Template rows. Upper half: the red face (p, x, ·) left of column p, the green face
    // (2p−1−x, p, ·) from column p on; the blue channel is the row. Lower half: the blue
    // face's left triangle (·, x, p), whose red channel depends on the row, and its right
    // triangle (2p−1−x, ·, p), whose green channel does.
    std::array<Byte, 3 * kMaxFigure> upper{};
    std::array<Byte, 3 * kMaxFigure> lowerLeft{};
    std::array<Byte, 3 * kMaxFigure> lowerRight{};
    for (int x = 0; x < size; ++x) {
        Byte* up = upper.data() + 3 * x;
        up[0] = static_cast<Byte>(x < p ? p : size - 1 - x);
        up[1] = static_cast<Byte>(x < p ? x : p);
        Byte* left = lowerLeft.data() + 3 * x;
        left[1] = static_cast<Byte>(x);
        left[2] = static_cast<Byte>(p);
        Byte* right = lowerRight.data() + 3 * x;
        right[0] = static_cast<Byte>(size - 1 - x);
        right[2] = static_cast<Byte>(p);
    }

    constexpr int kRed = 0;
    constexpr int kGreen = 1;
    constexpr int kBlue = 2;
    for (int y = 0; y < std::min(p, rows); ++y) {
        CopyRun(PixelAt(view, 0, y), upper.data(), 0, lastX, kBlue, y);
    }
    // The left triangle runs up to column min(2p−y, y−2), the right triangle from column
    // y−1 to the right edge; from row p+2 on, the black notch between them is left untouched.
    for (int y = p; y < rows; ++y) {
        Byte* row = PixelAt(view, 0, y);
        CopyRun(row, lowerLeft.data(), 0, std::min({size - y, y - 2, lastX}), kRed, size - y);
        CopyRun(row, lowerRight.data(), y - 1, lastX, kGreen, size - y);
    }
}

} // namespace palette
