#include "palette/Fit.h"

#include "palette/Palette.h"

#include <algorithm>
#include <cstdint>

namespace palette {

Size FittedSize(Size size) {
    const std::int64_t side = kBitmapSize;
    if (size.width <= side && size.height <= side) {
        return size;
    }
    // Scale by the longer side; the shorter one is rounded, and kept at 1 pixel at least.
    const auto shorter = [&](std::int64_t shortSide, std::int64_t longSide) {
        return static_cast<int>(
            std::max<std::int64_t>(1, (shortSide * side * 2 + longSide) / (2 * longSide)));
    };
    if (size.width >= size.height) {
        return {kBitmapSize, shorter(size.height, size.width)};
    }
    return {shorter(size.width, size.height), kBitmapSize};
}

} // namespace palette
