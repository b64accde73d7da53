#pragma once

#include "colour/Cie.h"
#include "colour/Reflectance.h"
#include "paints/Paint.h"

#include <cmath>
#include <span>

// The two-constant Kubelka-Munk model of an opaque paint film: in each band, a mixture absorbs
// and scatters as the sum of its paints' K and S weighted by their amounts, and a film that
// hides its ground reflects R∞ = 1 + K/S - sqrt((K/S)² + 2 K/S) inside its surface;
// Saunderson's correction then gives what is seen.
namespace paints {

// R∞ of a film whose K/S is `ratio` (0 … ∞), and the K/S of a film that reflects `r` (0 … 1).
inline double InfiniteReflectance(double ratio) {
    return 1.0 + ratio - std::sqrt(ratio * ratio + 2.0 * ratio);
}
double RatioFromReflectance(double r);

// An amount of a tube of the set, by weight; amounts are relative, so parts do as well as
// fractions.
struct Amount {
    int tube = 0;
    double amount = 0.0;
};

// What a mixture is predicted to look like: its reflectance as measured, its CIELAB (D65, 2°)
// and the sRGB colour that shows it.
struct Prediction {
    colour::Spectrum reflectance{};
    colour::Lab lab;
    colour::GamutMapped shown;
};

// The mixture of `amounts` (each amount positive, at least one) of tubes of `set`.
Prediction Predict(const PaintSet& set, std::span<const Amount> amounts);
colour::Spectrum Reflectance(const PaintSet& set, std::span<const Amount> amounts);

} // namespace paints
