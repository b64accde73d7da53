#pragma once

#include "common/TColor.h"
#include "workspace/Pixels.h"

#include <array>
#include <optional>

namespace workspace {

// The sample sizes offered: the side of the square of picture pixels that a hover or a pick
// averages.
inline constexpr std::array<int, 4> kSampleSides = {1, 3, 5, 11};

// The colour of the side × side square of picture pixels centred on (x, y), averaged in
// linear light (as paint and light mix, not as the numbers do) and encoded back to sRGB.
// Near an edge only the square's pixels within the picture count. Nothing when (x, y) lies
// outside the picture or `side` is not positive. An even side is taken as the next odd one.
// Allocates nothing.
std::optional<TColor> SampleAverage(const ConstPixelView& picture, int x, int y, int side);

} // namespace workspace
