#pragma once

#include "colour/Cie.h"

#include <array>
#include <span>

// Reflectance spectra on one wavelength grid: 400 … 700 nm every 10 nm, the bands in which
// the paint measurements are given and the paint model works.
namespace colour {

inline constexpr int kBands = 31;
inline constexpr int kFirstWavelength = 400; // nm
inline constexpr int kWavelengthStep = 10;   // nm

constexpr int WavelengthOf(int band) {
    return kFirstWavelength + band * kWavelengthStep;
}

// A reflectance factor (0 … 1) a band.
using Spectrum = std::array<double, kBands>;

// The CIE's tabulated values at the grid's wavelengths: the CIE 1931 2° observer's colour
// matching functions and illuminant D65's relative power.
struct CieBand {
    double xBar;
    double yBar;
    double zBar;
    double d65;
};
const std::array<CieBand, kBands>& CieBands();

// What each band contributes to X, Y and Z of a reflectance under D65: the product of the
// illuminant and the observer, scaled so that the perfect white reflector comes out as sRGB's
// white exactly (kWhite). The 31 bands' own white differs from it by 0.1 % in X and 0.2 % in
// Z; scaling X and Z to it gives every spectrum the CIELAB its own white would.
const std::array<Xyz, kBands>& ReflectanceWeights();

Xyz XyzFromReflectance(const Spectrum& reflectance);

// A spectrum measured at other wavelengths (`wavelengths` in nm, rising, with a value each) on
// the grid: each band is the mean of the readings within 5 nm of its wavelength, or, where
// none is, the readings either side interpolated. Bands beyond the readings take the nearest
// reading.
Spectrum SpectrumOnGrid(std::span<const double> wavelengths, std::span<const double> values);

// A smooth reflectance that shows `color` under D65: the sigmoid of a quadratic over the
// wavelengths (the curve of W. Jakob and J. Hanika, "A Low-Dimensional Function Space for
// Efficient Spectral Upsampling", 2019), its three coefficients solved for the colour's
// CIELAB by damped Gauss-Newton. Spectra of real paints are smooth too, which is what makes
// the guess of a paint's spectrum from its colour a fair one.
Spectrum SmoothReflectance(TColor color);

} // namespace colour
