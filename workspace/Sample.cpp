#include "workspace/Sample.h"

#include "colour/Srgb.h"

#include <algorithm>

namespace workspace {

std::optional<TColor> SampleAverage(const ConstPixelView& picture, int x, int y, int side) {
    if (side <= 0 || x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
        return std::nullopt;
    }
    const int reach = side / 2;
    const int left = std::max(0, x - reach);
    const int right = std::min(picture.width - 1, x + reach);
    const int top = std::max(0, y - reach);
    const int bottom = std::min(picture.height - 1, y + reach);
    double sums[3] = {0, 0, 0};
    for (int row = top; row <= bottom; ++row) {
        const std::uint8_t* pixel = picture.bits + row * picture.stride + 3 * left;
        for (int column = left; column <= right; ++column, pixel += 3) {
            for (int channel = 0; channel < 3; ++channel) {
                sums[channel] += colour::LinearFromLevel(pixel[channel]);
            }
        }
    }
    const double count = double(right - left + 1) * double(bottom - top + 1);
    return TColor::FromRgb(colour::LevelFromLinear(sums[0] / count),
                           colour::LevelFromLinear(sums[1] / count),
                           colour::LevelFromLinear(sums[2] / count));
}

} // namespace workspace
