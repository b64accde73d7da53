#pragma once

#include "common/TColor.h"
#include "workspace/Pixels.h"

#include <vector>

// A picture's main colours: what a painter would premix first.
namespace workspace {

inline constexpr int kFewestDominant = 4;
inline constexpr int kMostDominant = 16;

struct DominantColour {
    TColor color;       // the average of its pixels, in linear light
    double share = 0.0; // of the picture's pixels, 0 … 1
};

// The `count` (clamped to 4 … 16) main colours of a picture, the largest share first; fewer
// when the picture has fewer distinct colours. The picture is first reduced to a histogram of
// 32 levels a channel (each cell keeping the average of its pixels in linear light), whose
// cells are clustered in CIELAB by k-means: started from the most common cell and then each
// time from the cell farthest from the centres so far for its weight, so the same picture always
// gives the same colours.
std::vector<DominantColour> DominantColours(const ConstPixelView& picture, int count);

} // namespace workspace
