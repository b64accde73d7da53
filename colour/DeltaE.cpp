/*
 * Measures how far apart two Lab colours are, by plain distance or by CIEDE2000. The latter
 * rescales a*, splits the gap into lightness, chroma and hue parts, and divides each by a weight
 * taken from the pair's means. Hues are held in degrees, and a neutral colour, which has none, is
 * handled apart.
 */
#include "colour/DeltaE.h"

#include <cmath>
#include <numbers>

namespace colour {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// C^7 / (C^7 + 25^7), which weighs the a* rescaling and the blue-region rotation.
double ChromaWeight(double chroma) {
    const double c2 = chroma * chroma;
    const double c7 = c2 * c2 * c2 * chroma;
    return c7 / (c7 + 6103515625.0); // 25^7
}

double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// A hue angle in degrees, 0 … 360; 0 for a neutral colour.
double HueDegrees(double b, double aPrime) {
    if (b == 0.0 && aPrime == 0.0) {
        return 0.0;
    }
    const double h = std::atan2(b, aPrime) / kDegree;
    return h < 0.0 ? h + 360.0 : h;
}

} // namespace

double DeltaE2000(const Lab& first, const Lab& second) {
    const double meanChroma = 0.5 * (Length(first.a, first.b) + Length(second.a, second.b));
    // `g` falls from 0.5 for a neutral pair towards 0 for vivid ones; at a mean chroma of 25 it is
    // about 0.146.
    const double g = 0.5 * (1.0 - std::sqrt(ChromaWeight(meanChroma)));
    const double a1 = (1.0 + g) * first.a;
    const double a2 = (1.0 + g) * second.a;
    const double c1 = Length(a1, first.b);
    const double c2 = Length(a2, second.b);
    const double h1 = HueDegrees(first.b, a1);
    const double h2 = HueDegrees(second.b, a2);

    const double deltaL = second.l - first.l;
    const double deltaC = c2 - c1;
    double deltaHue = 0.0; // degrees
    if (c1 * c2 != 0.0) {
        // Takes the short way round the circle: from 350 to 10 the difference is -340, which
        // becomes 20.
        deltaHue = h2 - h1;
        if (deltaHue > 180.0) {
            deltaHue -= 360.0;
        } else if (deltaHue < -180.0) {
            deltaHue += 360.0;
        }
    }
    const double deltaH = 2.0 * std::sqrt(c1 * c2) * std::sin(0.5 * deltaHue * kDegree);

    const double meanL = 0.5 * (first.l + second.l);
    const double meanC = 0.5 * (c1 + c2);
    // HueDegrees gives a neutral colour 0, so the sum is the other colour's hue, not half of it.
    double meanHue = h1 + h2; // for a neutral colour
    if (c1 * c2 != 0.0) {
        if (std::abs(h1 - h2) <= 180.0) {
            meanHue = 0.5 * (h1 + h2);
        } else {
            // The mean must lie on the short arc too: 10 and 200 are 190 apart, so their mean is
            // 285, not 105.
            meanHue = h1 + h2 < 360.0 ? 0.5 * (h1 + h2 + 360.0) : 0.5 * (h1 + h2 - 360.0);
        }
    }
    const double t = 1.0 - 0.17 * std::cos((meanHue - 30.0) * kDegree) +
                     0.24 * std::cos(2.0 * meanHue * kDegree) +
                     0.32 * std::cos((3.0 * meanHue + 6.0) * kDegree) -
                     0.20 * std::cos((4.0 * meanHue - 63.0) * kDegree);
    // The rotation peaks at hue 275 and fades to either side. `rt` is never positive, and is zero
    // for a neutral pair.
    const double fromBlue = (meanHue - 275.0) / 25.0;
    const double rotation = 30.0 * std::exp(-fromBlue * fromBlue);
    const double rc = 2.0 * std::sqrt(ChromaWeight(meanC));
    const double lFromMid = (meanL - 50.0) * (meanL - 50.0);
    // 1 at a mean lightness of 50, rising to about 1.75 at 0 or 100, where differences therefore
    // count less.
    const double sl = 1.0 + 0.015 * lFromMid / std::sqrt(20.0 + lFromMid);
    const double sc = 1.0 + 0.045 * meanC;
    const double sh = 1.0 + 0.015 * meanC * t;
    const double rt = -std::sin(2.0 * rotation * kDegree) * rc;

    const double termL = deltaL / sl;
    const double termC = deltaC / sc;
    const double termH = deltaH / sh;
    return std::sqrt(termL * termL + termC * termC + termH * termH + rt * termC * termH);
}

double DeltaE76(const Lab& first, const Lab& second) {
    const double dl = first.l - second.l;
    const double da = first.a - second.a;
    const double db = first.b - second.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

} // namespace colour
