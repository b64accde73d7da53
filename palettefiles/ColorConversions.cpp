#include "palettefiles/ColorConversions.h"

#include "colour/Srgb.h"

#include <algorithm>
#include <cmath>

namespace palettefiles {

TColor HsbToRgb(double hue, double saturation, double brightness) {
    const auto unit = [](double value) {
        return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    };
    const double s = unit(saturation);
    const double v = unit(brightness);
    double h = std::isnan(hue) ? 0.0 : hue - std::floor(hue); // a full turn is no turn
    h *= 6.0;
    const int sector = std::min(static_cast<int>(h), 5);
    const double f = h - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double r = v, g = t, b = p;
    switch (sector) {
    case 0:
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    return TColor::FromRgb(colour::LevelFromUnit(r), colour::LevelFromUnit(g),
                           colour::LevelFromUnit(b));
}

} // namespace palettefiles
