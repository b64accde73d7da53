#include "workspace/Sample.h"

#include "colour/Srgb.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace workspace {

namespace {

// colour::LinearFromLevel's table, held here so that the loops over many pixels read it
// directly.
const std::array<double, 256>& LinearLevels() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> linear{};
        for (std::size_t level = 0; level < 256; ++level) {
            linear[level] = colour::LinearFromLevel(int(level));
        }
        return linear;
    }();
    return table;
}

// How much picture column (or row) `index` counts in a square along one axis that starts at
// `start` and has `side` view pixels `pixel` wide, clipped to the picture's `length`: in a
// reduced view the length of it the square covers, in an enlarged one the number of view
// pixels whose centres lie on it.
double Weight(int index, double start, double pixel, int side, int length) {
    if (pixel >= 1.0) {
        const double from = std::max({start, double(index), 0.0});
        const double to = std::min({start + side * pixel, index + 1.0, double(length)});
        return std::max(0.0, to - from);
    }
    // View pixel k's centre is start + (k + 0.5) · pixel; those in [index, index + 1).
    const double first = std::ceil((index - start) / pixel - 0.5);
    const double end = std::ceil((index + 1 - start) / pixel - 0.5);
    return std::max(0.0, std::min(end, double(side)) - std::max(first, 0.0));
}

// The picture columns (or rows) that a square along one axis reaches, as first and end.
std::pair<int, int> Reach(double start, double pixel, int side, int length) {
    const double end = start + side * pixel;
    if (pixel >= 1.0) {
        return {std::max(0, int(std::floor(start))), std::min(length, int(std::ceil(end)))};
    }
    // The centres of the first and the last view pixel.
    return {std::max(0, int(std::floor(start + 0.5 * pixel))),
            std::min(length, int(std::floor(end - 0.5 * pixel)) + 1)};
}

} // namespace

std::optional<TColor> ViewAverage(const ConstPixelView& picture, const ViewSquare& square) {
    if (square.side <= 0 || !(square.pixel > 0.0)) {
        return std::nullopt;
    }
    const auto [left, right] = Reach(square.left, square.pixel, square.side, picture.width);
    const auto [top, bottom] = Reach(square.top, square.pixel, square.side, picture.height);
    const std::array<double, 256>& linear = LinearLevels();
    double sums[3] = {0, 0, 0};
    double total = 0;
    for (int row = top; row < bottom; ++row) {
        const double rowWeight = Weight(row, square.top, square.pixel, square.side, picture.height);
        if (rowWeight <= 0) {
            continue;
        }
        const std::uint8_t* pixel = picture.bits + row * picture.stride + 3 * left;
        double rowSums[3] = {0, 0, 0};
        double rowTotal = 0;
        for (int column = left; column < right; ++column, pixel += 3) {
            // Reduced, every column but the first and the last lies wholly in the square.
            const double weight =
                square.pixel >= 1.0 && column > left && column + 1 < right
                    ? 1.0
                    : Weight(column, square.left, square.pixel, square.side, picture.width);
            for (int channel = 0; channel < 3; ++channel) {
                rowSums[channel] += weight * linear[pixel[channel]];
            }
            rowTotal += weight;
        }
        for (int channel = 0; channel < 3; ++channel) {
            sums[channel] += rowWeight * rowSums[channel];
        }
        total += rowWeight * rowTotal;
    }
    if (!(total > 0)) {
        return std::nullopt;
    }
    return TColor::FromRgb(colour::LevelFromLinear(sums[0] / total),
                           colour::LevelFromLinear(sums[1] / total),
                           colour::LevelFromLinear(sums[2] / total));
}

std::optional<TColor> SampleAverage(const ConstPixelView& picture, int x, int y, int side) {
    if (side <= 0 || x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
        return std::nullopt;
    }
    const int reach = side / 2;
    return ViewAverage(picture, {double(x - reach), double(y - reach), 1.0, 2 * reach + 1});
}

} // namespace workspace
