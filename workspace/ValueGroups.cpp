/*
 * Sorts colours into a few steps of lightness and paints each step as one grey. Thresholds,
 * ascending, are what the functions share: ValueOf counts those a lightness has reached, RangeOf
 * turns a value back into its limits, and ToValueGroups checks them before it maps a picture.
 */
#include "workspace/ValueGroups.h"

#include "colour/Cie.h"
#include "colour/Srgb.h"

#include <algorithm>
#include <array>

namespace workspace {

std::vector<double> EvenThresholds(int count) {
    count = std::clamp(count, kFewestValues, kMostValues);
    std::vector<double> thresholds;
    for (int i = 1; i < count; ++i) {
        // A count of 4 gives 25, 50 and 75.
        thresholds.push_back(100.0 * i / count);
    }
    return thresholds;
}

bool ValidThresholds(std::span<const double> thresholds) {
    if (thresholds.size() < std::size_t{kFewestValues - 1} ||
        thresholds.size() > std::size_t{kMostValues - 1}) {
        return false;
    }
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        const double t = thresholds[i];
        // The comparisons are negated so that a NaN, for which each of them is false, is refused
        // too.
        if (!(t >= 0.0 && t <= 100.0) || (i > 0 && !(t > thresholds[i - 1]))) {
            return false;
        }
    }
    return true;
}

// Needs ascending thresholds, as upper_bound searches by halves. With 25, 50 and 75, a lightness
// of 50 gives 2: one equal to a threshold belongs to the value above.
int ValueOf(double lightness, std::span<const double> thresholds) {
    return static_cast<int>(std::upper_bound(thresholds.begin(), thresholds.end(), lightness) -
                            thresholds.begin());
}

int ValueOfColor(TColor color, std::span<const double> thresholds) {
    return ValueOf(colour::LightnessFromLuminance(colour::Luminance(color)), thresholds);
}

LightnessRange RangeOf(int value, std::span<const double> thresholds) {
    const int last = static_cast<int>(thresholds.size());
    value = std::clamp(value, 0, last);
    return {value == 0 ? 0.0 : thresholds[std::size_t(value - 1)],
            value == last ? 100.0 : thresholds[std::size_t(value)]};
}

TColor ValueGroupGrey(int value, int count) {
    count = std::clamp(count, kFewestValues, kMostValues);
    value = std::clamp(value, 0, count - 1);
    // The clamp keeps count at 2 or more, so the divisor is never 0. Value 1 of 5 gives L* 25.
    const double lightness = 100.0 * value / (count - 1);
    const int level = colour::LevelFromLinear(colour::XyzFromLab({lightness, 0.0, 0.0}).y);
    return TColor::FromRgb(level, level, level);
}

bool ToValueGroups(const ConstPixelView& from, std::span<const double> thresholds,
                   palette::PixelView to) {
    if (!ValidThresholds(thresholds)) {
        return false;
    }
    const int count = static_cast<int>(thresholds.size()) + 1;
    // The greys are worked out once, not for each pixel. The check above limits count to
    // kMostValues, and ValueOf returns at most count - 1, so both loops stay inside the array.
    std::array<std::uint8_t, kMostValues> greys{};
    for (int v = 0; v < count; ++v) {
        greys[std::size_t(v)] = static_cast<std::uint8_t>(ValueGroupGrey(v, count).Red());
    }
    for (int y = 0; y < from.height; ++y) {
        const std::uint8_t* in = from.bits + y * from.stride;
        std::uint8_t* out = to.bits + y * to.stride;
        for (int x = 0; x < from.width; ++x, in += 3, out += 3) {
            out[0] = out[1] = out[2] =
                greys[std::size_t(ValueOfColor(TColor::FromRgb(in[0], in[1], in[2]), thresholds))];
        }
    }
    return true;
}

} // namespace workspace
