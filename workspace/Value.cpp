#include "workspace/Value.h"

#include <cmath>

namespace workspace {

namespace {

// Relative luminance from sRGB's primaries (IEC 61966-2-1).
double Luminance(int red, int green, int blue) {
    return 0.2126 * LinearFromLevel(red) + 0.7152 * LinearFromLevel(green) +
           0.0722 * LinearFromLevel(blue);
}

} // namespace

double Lightness(TColor color) {
    const double y = Luminance(color.Red(), color.Green(), color.Blue());
    // CIE 1976: a cube root above (6/29)^3, a straight line below it.
    constexpr double kEpsilon = 216.0 / 24389.0;
    constexpr double kKappa = 24389.0 / 27.0;
    return y > kEpsilon ? 116.0 * std::cbrt(y) - 16.0 : kKappa * y;
}

TColor ValueGrey(TColor color) {
    const int level = LevelFromLinear(Luminance(color.Red(), color.Green(), color.Blue()));
    return TColor::FromRgb(level, level, level);
}

void ToValueGreys(const ConstPixelView& from, palette::PixelView to) {
    for (int y = 0; y < from.height; ++y) {
        const std::uint8_t* in = from.bits + y * from.stride;
        std::uint8_t* out = to.bits + y * to.stride;
        for (int x = 0; x < from.width; ++x, in += 3, out += 3) {
            const auto level =
                static_cast<std::uint8_t>(LevelFromLinear(Luminance(in[0], in[1], in[2])));
            out[0] = out[1] = out[2] = level;
        }
    }
}

} // namespace workspace
