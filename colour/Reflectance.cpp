/*
 * Turns reflectance curves into XYZ under D65, and finds a smooth curve for a given sRGB colour.
 * Measured readings are first brought onto the fixed bands; a weighted sum over the bands then
 * gives XYZ. The way back has no direct formula, so a curve with three coefficients is adjusted by
 * damped least squares until its Lab meets the colour's. The weights are scaled to the white of
 * the Lab conversions, which lets both directions agree on what neutral means.
 */
#include "colour/Reflectance.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace colour {

// The last column is the D65 power, the others the three matching functions. The table is static,
// so the reference stays valid for the whole run.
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

// Built once, on the first call. The weights of each channel add up to kWhite, so a reflectance of
// 1 in every band gives L* = 100 and a flat 0.5 gives Y = 0.5, both neutral.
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
        // Scaling each channel by its own sum makes the white exact; one common factor would leave
        // the coarse bands' white slightly off kWhite.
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

// `wavelengths` must ascend, because the end checks and the binary search rely on it. Surplus
// entries of the longer span are ignored, and empty input gives a spectrum of zeros.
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
            // Half open, so a reading on a border counts in one band only: with 10 nm bands, 405
            // belongs to 410 and not to 400.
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
            // Beyond the measured range the nearest end reading is held, not extrapolated.
            value = values[0];
        } else if (centre >= wavelengths[count - 1]) {
            value = values[count - 1];
        } else {
            // The checks above leave the centre strictly between the first and last wavelengths,
            // so `after` has a neighbour on each side and the divisor is positive. For readings of
            // 0.2 at 400 and 0.4 at 420, the band at 410 gets t = 0.5 and the value 0.3.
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

namespace {

// A quadratic over the bands, squeezed into 0 … 1, so that no coefficients can give an impossible
// reflectance. x = 0 gives 0.5, and x = 1 about 0.854.
Spectrum Sigmoid(const double (&c)[3]) {
    Spectrum r{};
    for (int band = 0; band < kBands; ++band) {
        const double t = band / double(kBands - 1);
        const double x = c[0] * t * t + c[1] * t + c[2];
        r[std::size_t(band)] = 0.5 + x / (2.0 * std::sqrt(1.0 + x * x));
    }
    return r;
}

// The CIELAB of the curve less the target's.
void Residual(const double (&c)[3], const Lab& target, double (&out)[3]) {
    const Lab lab = LabFromXyz(XyzFromReflectance(Sigmoid(c)));
    out[0] = lab.l - target.l;
    out[1] = lab.a - target.a;
    out[2] = lab.b - target.b;
}

// Solves the 3 × 3 system `a` x = `b` by elimination with partial pivoting; false when it is
// singular.
bool Solve(double (&a)[3][3], double (&b)[3], double (&x)[3]) {
    // Clears each column both above and below its pivot, which leaves a diagonal system and needs
    // no back substitution. `a` and `b` are overwritten on the way.
    for (int p = 0; p < 3; ++p) {
        int best = p;
        for (int r = p + 1; r < 3; ++r) {
            best = std::abs(a[r][p]) > std::abs(a[best][p]) ? r : best;
        }
        if (std::abs(a[best][p]) < 1e-15) {
            return false;
        }
        std::swap(a[p], a[best]);
        std::swap(b[p], b[best]);
        for (int r = 0; r < 3; ++r) {
            if (r != p) {
                const double f = a[r][p] / a[p][p];
                // Columns before `p` are already zero in the pivot row, so they can be skipped.
                for (int k = p; k < 3; ++k) {
                    a[r][k] -= f * a[p][k];
                }
                b[r] -= f * b[p];
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        x[i] = b[i] / a[i][i];
    }
    return true;
}

} // namespace

// A Levenberg-Marquardt fit. It returns the best curve found, which need not match exactly: black
// would need 0 in every band, a value the sigmoid only approaches.
Spectrum SmoothReflectance(TColor color) {
    const Lab target = LabFromColor(color);
    double c[3] = {0.0, 0.0, 0.0}; // a flat grey of half the light
    double e[3];
    Residual(c, target, e);
    double cost = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    double damping = 1e-3;
    // The cost is the squared CIELAB distance, so the fit is good enough at a distance of 1e-5.
    for (int round = 0; round < 200 && cost > 1e-10; ++round) {
        double jacobian[3][3];
        for (int j = 0; j < 3; ++j) {
            double moved[3] = {c[0], c[1], c[2]};
            constexpr double kStep = 1e-6;
            moved[j] += kStep;
            double f[3];
            Residual(moved, target, f);
            for (int i = 0; i < 3; ++i) {
                // Forward difference: `e` must be the residual of the current `c`, which is why
                // the two are replaced together below.
                jacobian[i][j] = (f[i] - e[i]) / kStep;
            }
        }
        // (Jᵀ J + damping · diag) d = -Jᵀ e
        double normal[3][3], gradient[3];
        for (int i = 0; i < 3; ++i) {
            gradient[i] = 0.0;
            for (int k = 0; k < 3; ++k) {
                gradient[i] -= jacobian[k][i] * e[k];
            }
            for (int j = 0; j < 3; ++j) {
                normal[i][j] = 0.0;
                for (int k = 0; k < 3; ++k) {
                    normal[i][j] += jacobian[k][i] * jacobian[k][j];
                }
            }
            // Small damping leaves nearly a full Gauss-Newton step; large damping shortens the
            // step and turns it downhill.
            normal[i][i] *= 1.0 + damping;
        }
        double d[3];
        if (!Solve(normal, gradient, d)) {
            break;
        }
        const double trial[3] = {c[0] + d[0], c[1] + d[1], c[2] + d[2]};
        double f[3];
        Residual(trial, target, f);
        const double trialCost = f[0] * f[0] + f[1] * f[1] + f[2] * f[2];
        // Only a step that lowers the cost is kept, so the fit never gets worse; a NaN cost fails
        // this test as well.
        if (trialCost < cost) {
            std::copy(trial, trial + 3, c);
            std::copy(f, f + 3, e);
            cost = trialCost;
            damping = std::max(damping * 0.3, 1e-9);
        } else {
            // The next round retries from the same `c` with a shorter step. Once even tiny steps
            // fail, the search ends.
            damping *= 10.0;
            if (damping > 1e12) {
                break;
            }
        }
    }
    return Sigmoid(c);
}

} // namespace colour
