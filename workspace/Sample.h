#pragma once

#include "common/TColor.h"
#include "workspace/Pixels.h"

#include <array>
#include <optional>

namespace workspace {

// The sample sizes offered: the side of the square of view (screen) pixels that a hover or a
// pick averages.
inline constexpr std::array<int, 4> kSampleSides = {1, 3, 5, 11};

// A square of view pixels laid over a picture: `side` view pixels a side, the first one's
// top-left corner at picture point (left, top), each view pixel `pixel` picture pixels wide
// (the inverse of the zoom).
struct ViewSquare {
    double left = 0.0;
    double top = 0.0;
    double pixel = 1.0;
    int side = 1;
};

// The colour the view pixels of `square` show of the picture, averaged in linear light (as
// paint and light mix, not as the numbers do) and encoded back to sRGB. A view pixel that
// covers a picture pixel or more (a reduced view) shows the average of the picture under it,
// each picture pixel weighted by the part of it the view pixel covers; a smaller one (an
// enlarged view) shows the picture pixel under its centre, as the view draws it. Only what
// lies on the picture counts: nothing when none of the square does, or when `side` or
// `pixel` is not positive. Allocates nothing.
std::optional<TColor> ViewAverage(const ConstPixelView& picture, const ViewSquare& square);

// The side × side square of picture pixels centred on (x, y), averaged as above (a view at
// one to one). Nothing when (x, y) lies outside the picture or `side` is not positive. An
// even side is taken as the next odd one.
std::optional<TColor> SampleAverage(const ConstPixelView& picture, int x, int y, int side);

} // namespace workspace
