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
constexpr std::size_t kRowBytes = 3 * kMaxFigure;

using Row = std::array<Byte, kRowBytes>;

// For each channel, a row whose bytes of that channel are all ones and the others zero.
constexpr std::array<Row, 3> kChannelMasks = [] {
    std::array<Row, 3> masks{};
    for (std::size_t i = 0; i < kRowBytes; ++i) {
        masks[i % 3][i] = 0xFF;
    }
    return masks;
}();

// Sixteen bytes handled as one value (GCC's and Clang's vector extension: SSE2 on x86-64,
// NEON on ARM), so that a row is written with wide stores, as memset writes.
using Chunk = Byte __attribute__((vector_size(16)));
constexpr std::size_t kChunk = sizeof(Chunk);

// Writes the pixels first .. last of a row of the figure. Every face of the figure is, along
// a row, a ramp in one channel with another channel constant over the row: the ramps are the
// same in every row and come from a template row made once per draw, whose constant channel
// is zero; that channel is set by masking the value in. A row is written once, sixteen bytes
// a store, rather than copied and then stored into one byte a pixel.
void WriteRun(Byte* row, const Row& templateRow, int first, int last, int channel, int value) {
    if (first > last) {
        return;
    }
    const Byte* from = templateRow.data();
    const Byte* mask = kChannelMasks[static_cast<std::size_t>(channel)].data();
    // The value in every byte, as one vector operation (a broadcast). Filling the sixteen
    // lanes one by one in a loop is what GCC at -O3 unrolls into sixteen separate lane
    // inserts, each through a store and reload of the whole vector on the stack, which
    // made the draw three to four times slower than at -O2.
    const Byte byte = static_cast<Byte>(value);
    const Chunk spread = Chunk{} + byte;
    std::size_t i = std::size_t{3} * static_cast<std::size_t>(first);
    const std::size_t end = std::size_t{3} * (static_cast<std::size_t>(last) + 1);
    for (; i + kChunk <= end; i += kChunk) {
        Chunk pixels;
        Chunk bits;
        std::memcpy(&pixels, from + i, kChunk);
        std::memcpy(&bits, mask + i, kChunk);
        pixels |= spread & bits;
        std::memcpy(row + i, &pixels, kChunk);
    }
    for (; i < end; ++i) {
        row[i] = static_cast<Byte>(from[i] | (static_cast<Byte>(value) & mask[i]));
    }
}

// Sets the pixels first .. last of a row to black.
void BlackRun(Byte* row, int first, int last) {
    if (first <= last) {
        std::memset(row + std::size_t{3} * static_cast<std::size_t>(first), 0,
                    std::size_t{3} * static_cast<std::size_t>(last - first + 1));
    }
}

void FillBlack(const PixelView& view, int clientWidth, int clientHeight) {
    const int width = std::clamp(clientWidth, 0, view.width);
    const int height = std::clamp(clientHeight, 0, view.height);
    for (int y = 0; y < height; ++y) {
        BlackRun(PixelAt(view, 0, y), 0, width - 1);
    }
}

} // namespace

int FigureSide(int level) {
    return std::max(1, 2 * std::clamp(level, 0, kMaxLevel));
}

void DrawPalette(PixelView view, int clientWidth, int clientHeight, int level) {
    const int p = std::clamp(level, 0, kMaxLevel);
    if (view.width <= 0 || view.height <= 0) {
        return;
    }
    if (p == 0) {
        // No figure; only the corner pixel is set, to black.
        FillBlack(view, clientWidth, clientHeight);
        std::memset(PixelAt(view, 0, 0), 0, 3);
        return;
    }

    const int size = 2 * p;
    const int lastX = std::min(size, view.width) - 1;
    const int rows = std::min(size, view.height);
    // The client area, which is black wherever the figure does not cover it.
    const int blackWidth = std::clamp(clientWidth, 0, view.width);
    const int blackHeight = std::clamp(clientHeight, 0, view.height);

    // Template rows. Upper half: the red face (p, x, ·) left of column p, the green face
    // (2p−1−x, p, ·) from column p on; the blue channel is the row. Lower half: the blue
    // face's left triangle (·, x, p), whose red channel depends on the row, and its right
    // triangle (2p−1−x, ·, p), whose green channel does.
    Row upper{};
    Row lowerLeft{};
    Row lowerRight{};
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

    // Each row is written once: the figure's pixels, then black where the client area
    // reaches beyond them, which is what filling the client area black and drawing the
    // figure over it leaves.
    constexpr int kRed = 0;
    constexpr int kGreen = 1;
    constexpr int kBlue = 2;
    for (int y = 0; y < rows; ++y) {
        Byte* row = PixelAt(view, 0, y);
        const bool black = y < blackHeight;
        if (y < p) {
            WriteRun(row, upper, 0, lastX, kBlue, y);
        } else {
            // The left triangle runs up to column min(2p−y, y−2), the right triangle from
            // column y−1 to the right edge; from row p+2 on, the notch between them is not
            // part of the figure.
            const int leftEnd = std::min({size - y, y - 2, lastX});
            WriteRun(row, lowerLeft, 0, leftEnd, kRed, size - y);
            WriteRun(row, lowerRight, y - 1, lastX, kGreen, size - y);
            if (black) {
                BlackRun(row, leftEnd + 1, std::min(y - 2, blackWidth - 1));
            }
        }
        if (black) {
            BlackRun(row, lastX + 1, blackWidth - 1);
        }
    }
    for (int y = rows; y < blackHeight; ++y) {
        BlackRun(PixelAt(view, 0, y), 0, blackWidth - 1);
    }
}

} // namespace palette
