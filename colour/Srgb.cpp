#include "colour/Srgb.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace colour {

double LinearFromEncoded(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double EncodedFromLinear(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

namespace {

const std::array<double, 256>& LinearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> linear{};
        for (int level = 0; level < 256; ++level) {
            linear[static_cast<std::size_t>(level)] = LinearFromEncoded(level / 255.0);
        }
        return linear;
    }();
    return table;
}

// The linear light at which the encoded value is halfway between two levels: a linear value
// rounds to the level with as many of these below or at it.
const std::array<double, 255>& RoundingThresholds() {
    static const std::array<double, 255> table = [] {
        std::array<double, 255> thresholds{};
        for (int level = 0; level < 255; ++level) {
            thresholds[static_cast<std::size_t>(level)] = LinearFromEncoded((level + 0.5) / 255.0);
        }
        return thresholds;
    }();
    return table;
}

} // namespace

double LinearFromLevel(int level) {
    return LinearTable()[static_cast<std::size_t>(std::clamp(level, 0, 255))];
}

int LevelFromLinear(double linear) {
    const std::array<double, 255>& thresholds = RoundingThresholds();
    return static_cast<int>(std::upper_bound(thresholds.begin(), thresholds.end(), linear) -
                            thresholds.begin());
}

int LevelFromUnit(double value) {
    if (!(value > 0.0)) { // NaN too
        return 0;
    }
    return value >= 1.0 ? 255 : static_cast<int>(std::lround(value * 255.0));
}

} // namespace colour
