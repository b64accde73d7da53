#include "paints/Fit.h"

#include "paints/KubelkaMunk.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace paints::fit {

namespace {

// The least K/S and S a fitted paint may have: a film of nothing neither absorbs nor
// scatters, but a mixture must still divide by its S.
constexpr double kLeast = 1e-6;

double Internal(double measured, const Surface& surface) {
    return std::clamp(InternalFromMeasured(measured, surface), 1e-4, 1.0 - 1e-6);
}

// Fills the bands not marked `known` by straight lines between the known ones around them,
// and beyond the outermost known bands with their values. Nothing known: every band `fallback`.
void Interpolate(colour::Spectrum& values, const std::array<bool, colour::kBands>& known,
                 double fallback) {
    std::vector<std::size_t> at;
    for (std::size_t band = 0; band < values.size(); ++band) {
        if (known[band]) {
            at.push_back(band);
        }
    }
    if (at.empty()) {
        values.fill(fallback);
        return;
    }
    for (std::size_t band = 0; band < values.size(); ++band) {
        if (known[band]) {
            continue;
        }
        const auto next = std::upper_bound(at.begin(), at.end(), band);
        if (next == at.begin()) {
            values[band] = values[at.front()];
        } else if (next == at.end()) {
            values[band] = values[at.back()];
        } else {
            const std::size_t before = *(next - 1);
            const std::size_t after = *next;
            const double t = double(band - before) / double(after - before);
            values[band] = values[before] + t * (values[after] - values[before]);
        }
    }
}

} // namespace

colour::Spectrum HidingReflectance(const colour::Spectrum& overBlack,
                                   const colour::Spectrum& overWhite, const colour::Spectrum& black,
                                   const colour::Spectrum& white) {
    colour::Spectrum hiding{};
    for (std::size_t band = 0; band < hiding.size(); ++band) {
        const double rb = overBlack[band];
        const double rw = overWhite[band];
        const double gb = black[band];
        const double gw = white[band];
        hiding[band] = rw;
        if (std::abs(rw - rb) < 1e-4 || gw <= gb) {
            continue;
        }
        // A layer of reflectance ρ and transmittance τ over a ground g reflects
        // ρ + τ² g / (1 - ρ g); the two grounds give ρ, then τ².
        const double rho = (gw * rb - gb * rw) / (gw - gb + gb * gw * (rb - rw));
        const double tau2 = (rw - rho) * (1.0 - rho * gw) / gw;
        if (!(rho > 0.0) || !(tau2 > 0.0)) {
            continue;
        }
        const double a = (1.0 + rho * rho - tau2) / (2.0 * rho);
        if (!(a >= 1.0) || !std::isfinite(a)) {
            continue;
        }
        hiding[band] = a - std::sqrt(a * a - 1.0);
    }
    return hiding;
}

colour::Spectrum RatioOf(const colour::Spectrum& measured, const Surface& surface) {
    colour::Spectrum ratio{};
    for (std::size_t band = 0; band < ratio.size(); ++band) {
        ratio[band] = std::max(RatioFromReflectance(Internal(measured[band], surface)), kLeast);
    }
    return ratio;
}

Constants ReferenceWhite(const colour::Spectrum& masstone, const Surface& surface) {
    Constants white;
    white.k = RatioOf(masstone, surface);
    white.s.fill(1.0);
    return white;
}

Constants FromMasstoneAndTint(const colour::Spectrum& masstone, const colour::Spectrum& tint,
                              double share, const Constants& white, const Surface& surface) {
    const colour::Spectrum alone = RatioOf(masstone, surface);
    const colour::Spectrum tinted = RatioOf(tint, surface);
    Constants paint;
    std::array<bool, colour::kBands> known{};
    for (std::size_t band = 0; band < alone.size(); ++band) {
        // The tint's K/S q = (c K + (1 - c) Kw) / (c S + (1 - c) Sw) with K = a S.
        const double a = alone[band];
        const double q = tinted[band];
        const double s = (1.0 - share) * (white.k[band] - q * white.s[band]) / (share * (q - a));
        const double whiteInside = InfiniteReflectance(white.k[band] / white.s[band]);
        const double tintInside = InfiniteReflectance(q);
        known[band] = std::isfinite(s) && s > kLeast && whiteInside - tintInside >= kLooksLikeWhite;
        paint.s[band] = known[band] ? s : 0.0;
    }
    Interpolate(paint.s, known, 1.0);
    for (std::size_t band = 0; band < alone.size(); ++band) {
        paint.s[band] = std::max(paint.s[band], kLeast);
        paint.k[band] = alone[band] * paint.s[band];
    }
    return paint;
}

Constants FromMixtures(std::span<const Mixture> mixtures, const Constants& other,
                       const Surface& surface) {
    std::vector<colour::Spectrum> ratios;
    for (const Mixture& mixture : mixtures) {
        ratios.push_back(RatioOf(mixture.measured, surface));
    }
    Constants paint;
    for (std::size_t band = 0; band < paint.k.size(); ++band) {
        // c K - q c S = (1 - c)(q So - Ko) for each mixture: the normal equations of K and S.
        double aa = 0.0, ab = 0.0, bb = 0.0, ay = 0.0, by = 0.0;
        for (std::size_t i = 0; i < mixtures.size(); ++i) {
            const double c = mixtures[i].share;
            const double q = ratios[i][band];
            const double a = c;
            const double b = -q * c;
            const double y = (1.0 - c) * (q * other.s[band] - other.k[band]);
            aa += a * a;
            ab += a * b;
            bb += b * b;
            ay += a * y;
            by += b * y;
        }
        const double determinant = aa * bb - ab * ab;
        paint.k[band] = std::max((ay * bb - by * ab) / determinant, 0.0);
        paint.s[band] = std::max((aa * by - ab * ay) / determinant, kLeast);
    }
    return paint;
}

Constants FromMasstoneAndMixtures(const colour::Spectrum& masstone,
                                  std::span<const Mixture> mixtures, const Constants& other,
                                  const Surface& surface) {
    const colour::Spectrum alone = RatioOf(masstone, surface);
    std::vector<colour::Spectrum> ratios;
    for (const Mixture& mixture : mixtures) {
        ratios.push_back(RatioOf(mixture.measured, surface));
    }
    Constants paint;
    for (std::size_t band = 0; band < paint.k.size(); ++band) {
        // S c (a - q) = (1 - c)(q So - Ko) for each mixture, with K = a S.
        double xx = 0.0, xy = 0.0;
        for (std::size_t i = 0; i < mixtures.size(); ++i) {
            const double c = mixtures[i].share;
            const double q = ratios[i][band];
            const double x = c * (alone[band] - q);
            const double y = (1.0 - c) * (q * other.s[band] - other.k[band]);
            xx += x * x;
            xy += x * y;
        }
        paint.s[band] = std::max(xy / xx, kLeast);
        paint.k[band] = alone[band] * paint.s[band];
    }
    return paint;
}

Constants WithScatteringOf(const colour::Spectrum& masstone, const Constants& sibling,
                           const Surface& surface) {
    const colour::Spectrum alone = RatioOf(masstone, surface);
    Constants paint;
    paint.s = sibling.s;
    for (std::size_t band = 0; band < alone.size(); ++band) {
        paint.k[band] = alone[band] * paint.s[band];
    }
    return paint;
}

Surface FitSurface(const std::function<double(const Surface&)>& error) {
    constexpr double kMaxExternal = 0.1;
    constexpr double kMaxInternal = 0.9;
    Surface best{0.0, 0.0};
    double bestError = error(best);
    // Each round tries an 11 × 11 grid (the first: 0.01 and 0.09 apart) around the best point
    // so far, each ten times finer than the last.
    double stepExternal = 0.01;
    double stepInternal = 0.09;
    Surface centre{0.05, 0.45};
    for (int round = 0; round < 3; ++round) {
        for (int i = -5; i <= 5; ++i) {
            for (int j = -5; j <= 5; ++j) {
                const Surface surface{centre.external + i * stepExternal,
                                      centre.internal + j * stepInternal};
                if (surface.external < 0.0 || surface.external > kMaxExternal ||
                    surface.internal < 0.0 || surface.internal > kMaxInternal) {
                    continue;
                }
                const double e = error(surface);
                if (e < bestError) {
                    bestError = e;
                    best = surface;
                }
            }
        }
        centre = best;
        stepExternal /= 10.0;
        stepInternal /= 10.0;
    }
    return best;
}

} // namespace paints::fit
