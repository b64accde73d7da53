#include "paints/Estimate.h"

#include "colour/Cie.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace paints {

namespace {

colour::Spectrum Sigmoid(const double (&c)[3]) {
    colour::Spectrum r{};
    for (int band = 0; band < colour::kBands; ++band) {
        const double t = band / double(colour::kBands - 1);
        const double x = c[0] * t * t + c[1] * t + c[2];
        r[std::size_t(band)] = 0.5 + x / (2.0 * std::sqrt(1.0 + x * x));
    }
    return r;
}

// The CIELAB of the curve less the target's.
void Residual(const double (&c)[3], const colour::Lab& target, double (&out)[3]) {
    const colour::Lab lab = colour::LabFromXyz(colour::XyzFromReflectance(Sigmoid(c)));
    out[0] = lab.l - target.l;
    out[1] = lab.a - target.a;
    out[2] = lab.b - target.b;
}

// Solves the 3 × 3 system `a` x = `b` by elimination with partial pivoting; false when it is
// singular.
bool Solve(double (&a)[3][3], double (&b)[3], double (&x)[3]) {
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

colour::Spectrum SmoothReflectance(TColor color) {
    const colour::Lab target = colour::LabFromColor(color);
    double c[3] = {0.0, 0.0, 0.0}; // a flat grey of half the light
    double e[3];
    Residual(c, target, e);
    double cost = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    double damping = 1e-3;
    for (int round = 0; round < 200 && cost > 1e-10; ++round) {
        double jacobian[3][3];
        for (int j = 0; j < 3; ++j) {
            double moved[3] = {c[0], c[1], c[2]};
            constexpr double kStep = 1e-6;
            moved[j] += kStep;
            double f[3];
            Residual(moved, target, f);
            for (int i = 0; i < 3; ++i) {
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
        if (trialCost < cost) {
            std::copy(trial, trial + 3, c);
            std::copy(f, f + 3, e);
            cost = trialCost;
            damping = std::max(damping * 0.3, 1e-9);
        } else {
            damping *= 10.0;
            if (damping > 1e12) {
                break;
            }
        }
    }
    return Sigmoid(c);
}

fit::Constants EstimateTube(const PaintSet& set, int white, TColor masstone, TColor tint,
                            double share) {
    const Paint& reference = set.paints[static_cast<std::size_t>(white)];
    const fit::Constants whiteConstants{reference.k, reference.s};
    return fit::FromMasstoneAndTint(SmoothReflectance(masstone), SmoothReflectance(tint),
                                    std::clamp(share, 1e-3, 1.0 - 1e-3), whiteConstants,
                                    set.surface);
}

} // namespace paints
