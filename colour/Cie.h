#pragma once

#include "common/TColor.h"

// CIE colorimetry for sRGB colours: linear sRGB, CIE XYZ and CIELAB, all relative to sRGB's
// D65 white, the white that Tintavo's colours, samples and paint predictions share.
namespace colour {

// Linear-light sRGB channels, 0 … 1 inside the gamut.
struct LinearRgb {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

// CIE 1931 XYZ, scaled so that white has Y = 1.
struct Xyz {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// CIELAB: L* 0 … 100, a* and b* about -128 … 128.
struct Lab {
    double l = 0.0;
    double a = 0.0;
    double b = 0.0;
};

// sRGB's white (D65) as its matrix gives it: the sum of its primaries.
inline constexpr Xyz kWhite{0.9505, 1.0, 1.0890};

LinearRgb LinearFromColor(TColor color);
Xyz XyzFromLinear(const LinearRgb& rgb);
LinearRgb LinearFromXyz(const Xyz& xyz);

Lab LabFromXyz(const Xyz& xyz);
Xyz XyzFromLab(const Lab& lab);
Lab LabFromColor(TColor color);

// The relative luminance Y of an sRGB colour (0 … 1).
double Luminance(TColor color);
// CIE L* (0 … 100) of a relative luminance: a cube root above (6/29)^3, a straight line below.
double LightnessFromLuminance(double y);

// A CIELAB colour as the nearest 8-bit sRGB colour. A colour outside the sRGB gamut keeps its
// lightness and hue and loses chroma until it fits (lightness is clamped to 0 … 100 first),
// and is flagged.
struct GamutMapped {
    TColor color;
    bool inGamut = true;
};
GamutMapped ColorFromLab(const Lab& lab);

// CIELAB relative to D50 (as Adobe's and Krita's palettes store it) to sRGB: D50 to D65 by the
// Bradford transform, then sRGB's curve. A colour outside sRGB is clipped to its nearest
// channel values.
TColor ColorFromLabD50(const Lab& lab);

} // namespace colour
