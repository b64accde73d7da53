#include "colour/Spectrum.h"

#include <algorithm>

namespace colour {

const std::array<CieBand, kBands>& CieBands() {
    // CIE 015: the 1931 2° colour matching functions and D65 at 400, 410, … 700 nm.
    static constexpr std::array<CieBand, kBands> kBandsTable = {{
        {0.01431, 0.000396, 0.06785001, 82.7549},
        {0.04351, 0.00121, 0.2074, 91.486},
        {0.13438, 0.004, 0.6456, 93.4318},
        {0.2839, 0.0116, 1.3856, 86.6823},
        {0.34828, 0.023, 1.74706, 104.865},
        {0.3362, 0.038, 1.77211, 117.008},
        {0.2908, 0.06, 1.6692, 117.812},
        {0.19536, 0.09098, 1.28764, 114.861},
        {0.09564, 0.13902, 0.8129501, 115.923},
        {0.03201, 0.20802, 0.46518, 108.811},
        {0.0049, 0.323, 0.272, 109.354},
        {0.0093, 0.503, 0.1582, 107.802},
        {0.06327, 0.71, 0.07824999, 104.79},
        {0.1655, 0.862, 0.04216, 107.689},
        {0.2904, 0.954, 0.0203, 104.405},
        {0.4334499, 0.9949501, 0.008749999, 104.046},
        {0.5945, 0.995, 0.0039, 100.0},
        {0.7621, 0.952, 0.0021, 96.3342},
        {0.9163, 0.87, 0.001650001, 95.788},
        {1.0263, 0.757, 0.0011, 88.6856},
        {1.0622, 0.631, 0.0008, 90.0062},
        {1.0026, 0.503, 0.00034, 89.5991},
        {0.8544499, 0.381, 0.00019, 87.6987},
        {0.6424, 0.265, 4.999999e-05, 83.2886},
        {0.4479, 0.175, 2e-05, 83.6992},
        {0.2835, 0.107, 0.0, 80.0268},
        {0.1649, 0.061, 0.0, 80.2146},
        {0.0874, 0.032, 0.0, 82.2778},
        {0.04677, 0.017, 0.0, 78.2842},
        {0.0227, 0.00821, 0.0, 69.7213},
        {0.01135916, 0.004102, 0.0, 71.6091},
    }};
    return kBandsTable;
}

const std::array<Xyz, kBands>& ReflectanceWeights() {
    static const std::array<Xyz, kBands> weights = [] {
        std::array<Xyz, kBands> made{};
        Xyz sum;
        for (int band = 0; band < kBands; ++band) {
            const CieBand& cie = CieBands()[static_cast<std::size_t>(band)];
            made[static_cast<std::size_t>(band)] = {cie.d65 * cie.xBar, cie.d65 * cie.yBar,
                                                    cie.d65 * cie.zBar};
            sum.x += cie.d65 * cie.xBar;
            sum.y += cie.d65 * cie.yBar;
            sum.z += cie.d65 * cie.zBar;
        }
        for (Xyz& weight : made) {
            weight = {weight.x * kWhite.x / sum.x, weight.y * kWhite.y / sum.y,
                      weight.z * kWhite.z / sum.z};
        }
        return made;
    }();
    return weights;
}

Xyz XyzFromReflectance(const Spectrum& reflectance) {
    const std::array<Xyz, kBands>& weights = ReflectanceWeights();
    Xyz xyz;
    for (std::size_t band = 0; band < weights.size(); ++band) {
        xyz.x += weights[band].x * reflectance[band];
        xyz.y += weights[band].y * reflectance[band];
        xyz.z += weights[band].z * reflectance[band];
    }
    return xyz;
}

Spectrum SpectrumOnGrid(std::span<const double> wavelengths, std::span<const double> values) {
    Spectrum spectrum{};
    const std::size_t count = std::min(wavelengths.size(), values.size());
    if (count == 0) {
        return spectrum;
    }
    for (int band = 0; band < kBands; ++band) {
        const double centre = WavelengthOf(band);
        double sum = 0.0;
        int readings = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (wavelengths[i] >= centre - 0.5 * kWavelengthStep &&
                wavelengths[i] < centre + 0.5 * kWavelengthStep) {
                sum += values[i];
                ++readings;
            }
        }
        double value = 0.0;
        if (readings > 0) {
            value = sum / readings;
        } else if (centre <= wavelengths[0]) {
            value = values[0];
        } else if (centre >= wavelengths[count - 1]) {
            value = values[count - 1];
        } else {
            const auto after = static_cast<std::size_t>(
                std::upper_bound(wavelengths.begin(), wavelengths.begin() + count, centre) -
                wavelengths.begin());
            const double t =
                (centre - wavelengths[after - 1]) / (wavelengths[after] - wavelengths[after - 1]);
            value = values[after - 1] + t * (values[after] - values[after - 1]);
        }
        spectrum[static_cast<std::size_t>(band)] = value;
    }
    return spectrum;
}

} // namespace colour
