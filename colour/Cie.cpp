/*
 * Converts 8-bit sRGB colours to CIELAB and back, passing through linear light and XYZ in small
 * steps that call one another. Both directions share one matrix, its computed inverse and one
 * white, so greys get a* and b* of zero but for rounding. Lab colours that sRGB cannot show lose
 * chroma when relative to D65, and are clipped channel by channel when relative to D50.
 */
#include "colour/Cie.h"

#include "colour/Srgb.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace colour {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Linear sRGB to XYZ, as IEC 61966-2-1 publishes it (its Y row is the luminance every value
// view and sample of Tintavo has always used).
constexpr Matrix kXyzFromRgb = {{
    {0.4124, 0.3576, 0.1805},
    {0.2126, 0.7152, 0.0722},
    {0.0193, 0.1192, 0.9505},
}};

// Divides the cofactors by the determinant, so `m` must be invertible: a zero determinant would
// give infinities or NaN.
Matrix Inverse(const Matrix& m) {
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double determinant = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    const double d = 1.0 / determinant;
    return {{
        {c00 * d, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * d,
         (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * d},
        {c01 * d, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * d,
         (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * d},
        {c02 * d, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * d,
         (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * d},
    }};
}

// The exact inverse of the published matrix, so that a colour goes to XYZ and back unchanged.
const Matrix& RgbFromXyz() {
    static const Matrix inverse = Inverse(kXyzFromRgb);
    return inverse;
}

constexpr double kEpsilon = 216.0 / 24389.0; // (6/29)^3
constexpr double kKappa = 24389.0 / 27.0;

// The two branches meet at kEpsilon, where both give 6/29: the line as (8 + 16) / 116. Changing
// one constant alone would open a step there.
double LabCompand(double t) {
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

// The inverse of LabCompand.
double LabExpand(double f) {
    // Testing the cube against kEpsilon is the same as testing `f` against 6/29, and a negative
    // `f` takes the straight line.
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

// Without the slack, a white that the matrices return a hair above 1 would be flagged as outside.
bool InGamut(const LinearRgb& rgb) {
    constexpr double kSlack = 1e-9; // what rounding in the matrices may add
    return rgb.red >= -kSlack && rgb.red <= 1.0 + kSlack && rgb.green >= -kSlack &&
           rgb.green <= 1.0 + kSlack && rgb.blue >= -kSlack && rgb.blue <= 1.0 + kSlack;
}

// The clamp removes the slack that InGamut allows, and is also what clips the out-of-range
// channels of ColorFromLabD50.
TColor Encode(const LinearRgb& rgb) {
    const auto level = [](double linear) {
        return LevelFromUnit(EncodedFromLinear(std::clamp(linear, 0.0, 1.0)));
    };
    return TColor::FromRgb(level(rgb.red), level(rgb.green), level(rgb.blue));
}

} // namespace

LinearRgb LinearFromColor(TColor color) {
    return {LinearFromLevel(color.Red()), LinearFromLevel(color.Green()),
            LinearFromLevel(color.Blue())};
}

Xyz XyzFromLinear(const LinearRgb& rgb) {
    const Matrix& m = kXyzFromRgb;
    return {m[0][0] * rgb.red + m[0][1] * rgb.green + m[0][2] * rgb.blue,
            m[1][0] * rgb.red + m[1][1] * rgb.green + m[1][2] * rgb.blue,
            m[2][0] * rgb.red + m[2][1] * rgb.green + m[2][2] * rgb.blue};
}

LinearRgb LinearFromXyz(const Xyz& xyz) {
    const Matrix& m = RgbFromXyz();
    return {m[0][0] * xyz.x + m[0][1] * xyz.y + m[0][2] * xyz.z,
            m[1][0] * xyz.x + m[1][1] * xyz.y + m[1][2] * xyz.z,
            m[2][0] * xyz.x + m[2][1] * xyz.y + m[2][2] * xyz.z};
}

Lab LabFromXyz(const Xyz& xyz) {
    const double fx = LabCompand(xyz.x / kWhite.x);
    const double fy = LabCompand(xyz.y / kWhite.y);
    const double fz = LabCompand(xyz.z / kWhite.z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Xyz XyzFromLab(const Lab& lab) {
    const double fy = (lab.l + 16.0) / 116.0;
    // The limit is L* = 8, where both forms give 216/24389.
    const double y = lab.l > kKappa * kEpsilon ? fy * fy * fy : lab.l / kKappa;
    return {kWhite.x * LabExpand(fy + lab.a / 500.0), kWhite.y * y,
            kWhite.z * LabExpand(fy - lab.b / 200.0)};
}

Lab LabFromColor(TColor color) {
    return LabFromXyz(XyzFromLinear(LinearFromColor(color)));
}

double Luminance(TColor color) {
    // The Y row of kXyzFromRgb written out, so this equals XyzFromLinear's y; the two must change
    // together.
    return 0.2126 * LinearFromLevel(color.Red()) + 0.7152 * LinearFromLevel(color.Green()) +
           0.0722 * LinearFromLevel(color.Blue());
}

double LightnessFromLuminance(double y) {
    return y > kEpsilon ? 116.0 * std::cbrt(y) - 16.0 : kKappa * y;
}

GamutMapped ColorFromLab(const Lab& lab) {
    const LinearRgb rgb = LinearFromXyz(XyzFromLab(lab));
    if (InGamut(rgb)) {
        return {Encode(rgb), true};
    }
    // Clamped before the search because even a grey fails beyond these limits: L* = 120 is
    // searched at 100.
    const double lightness = std::clamp(lab.l, 0.0, 100.0);
    const auto scaled = [&](double chroma) {
        return LinearFromXyz(XyzFromLab({lightness, lab.a * chroma, lab.b * chroma}));
    };
    // The largest share of the chroma that fits, by halving: grey of the same lightness
    // always fits.
    double inside = 0.0;
    // Where clamping the lightness was enough by itself, each trial fits and `inside` climbs to
    // within 2^-30 of full chroma.
    double outside = 1.0;
    // Thirty halvings narrow the share to about 1e-9. `inside` starts at grey and takes only
    // shares that passed, so it is the one to encode.
    for (int step = 0; step < 30; ++step) {
        const double middle = 0.5 * (inside + outside);
        (InGamut(scaled(middle)) ? inside : outside) = middle;
    }
    return {Encode(scaled(inside)), false};
}

TColor ColorFromLabD50(const Lab& lab) {
    const double fy = (lab.l + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    // D50's white point.
    const double x = 0.96422 * LabExpand(fx);
    // The same split at L* = 8 as in XyzFromLab, 27 / 24389 being 1 / kKappa.
    const double y = lab.l > 8.0 ? fy * fy * fy : lab.l * 27.0 / 24389.0;
    const double z = 0.82521 * LabExpand(fz);
    // XYZ (D50) to linear sRGB, with the Bradford adaptation to D65 folded in.
    return Encode({3.1338561 * x - 1.6168667 * y - 0.4906146 * z,
                   -0.9787684 * x + 1.9161415 * y + 0.0334540 * z,
                   0.0719453 * x - 0.2289914 * y + 1.4052427 * z});
}

} // namespace colour
