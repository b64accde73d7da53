#include "workspace/Value.h"

#include "colour/Cie.h"
#include "colour/Srgb.h"

namespace workspace {

TColor ValueGrey(TColor color) {
    const int level = colour::LevelFromLinear(colour::Luminance(color));
    return TColor::FromRgb(level, level, level);
}

void ToValueGreys(const ConstPixelView& from, palette::PixelView to) {
    for (int y = 0; y < from.height; ++y) {
        const std::uint8_t* in = from.bits + y * from.stride;
        std::uint8_t* out = to.bits + y * to.stride;
        for (int x = 0; x < from.width; ++x, in += 3, out += 3) {
            const auto level = static_cast<std::uint8_t>(
                colour::LevelFromLinear(colour::Luminance(TColor::FromRgb(in[0], in[1], in[2]))));
            out[0] = out[1] = out[2] = level;
        }
    }
}

} // namespace workspace
