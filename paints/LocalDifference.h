#pragma once

#include "colour/Cie.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

namespace paints {

// CIEDE2000 near a colour, as a quadratic form in CIELAB: its weights for lightness, chroma
// and hue (and the blue region's rotation) taken at the colour itself, the chroma along the
// colour's hue and the hue across it. Far cheaper than the formula, and it ranks the
// mixtures close to the colour as the formula does.
struct LocalDifference {
    float l, a, b;
    float aScale; // CIEDE2000's stretch of a* for colours of low chroma
    float along[2];
    float inverseL, inverseC, inverseH, rotation;

    explicit LocalDifference(const colour::Lab& target) {
        constexpr double kDegree = std::numbers::pi / 180.0;
        const double c7 = std::pow(std::hypot(target.a, target.b), 7.0);
        const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + 6103515625.0)));
        const double aPrime = (1.0 + g) * target.a;
        const double chroma = std::hypot(aPrime, target.b);
        const double hue = chroma > 0.0 ? std::atan2(target.b, aPrime) : 0.0;
        double degrees = hue / kDegree;
        degrees += degrees < 0.0 ? 360.0 : 0.0;
        const double t = 1.0 - 0.17 * std::cos((degrees - 30.0) * kDegree) +
                         0.24 * std::cos(2.0 * degrees * kDegree) +
                         0.32 * std::cos((3.0 * degrees + 6.0) * kDegree) -
                         0.20 * std::cos((4.0 * degrees - 63.0) * kDegree);
        const double fromMid = (target.l - 50.0) * (target.l - 50.0);
        const double chroma7 = std::pow(chroma, 7.0);
        const double turn = 30.0 * std::exp(-std::pow((degrees - 275.0) / 25.0, 2.0));
        l = static_cast<float>(target.l);
        a = static_cast<float>(target.a);
        b = static_cast<float>(target.b);
        aScale = static_cast<float>(1.0 + g);
        along[0] = static_cast<float>(std::cos(hue));
        along[1] = static_cast<float>(std::sin(hue));
        inverseL = static_cast<float>(1.0 / (1.0 + 0.015 * fromMid / std::sqrt(20.0 + fromMid)));
        inverseC = static_cast<float>(1.0 / (1.0 + 0.045 * chroma));
        inverseH = static_cast<float>(1.0 / (1.0 + 0.015 * chroma * t));
        rotation = static_cast<float>(-std::sin(2.0 * turn * kDegree) * 2.0 *
                                      std::sqrt(chroma7 / (chroma7 + 6103515625.0)));
    }

    // The approximation for one mixture.
    float Of(const colour::Lab& mixture) const {
        const float dl = (static_cast<float>(mixture.l) - l) * inverseL;
        const float da = (static_cast<float>(mixture.a) - a) * aScale;
        const float db = static_cast<float>(mixture.b) - b;
        const float dc = (da * along[0] + db * along[1]) * inverseC;
        const float dh = (db * along[0] - da * along[1]) * inverseH;
        return dl * dl + dc * dc + dh * dh + rotation * dc * dh;
    }

    // How far in CIELAB (in each of L*, a* and b*) a colour may lie whose approximate
    // difference is `difference`: the form's smallest stretch, with the rotation's worst.
    float Reach(float difference) const {
        const float weakest = std::fmin(inverseL, std::fmin(inverseC, inverseH)) *
                              std::sqrt(1.0f - 0.5f * std::fabs(rotation));
        return difference / weakest;
    }

    // The approximation for `count` mixtures (a multiple of four), four at a time.
    void Of(const float* mixtureL, const float* mixtureA, const float* mixtureB, std::size_t count,
            float* out) const {
        using Four = float __attribute__((vector_size(16)));
        const auto load = [](const float* from) {
            Four four;
            std::memcpy(&four, from, sizeof four);
            return four;
        };
        for (std::size_t i = 0; i < count; i += 4) {
            const Four dl = (load(mixtureL + i) - l) * inverseL;
            const Four da = (load(mixtureA + i) - a) * aScale;
            const Four db = load(mixtureB + i) - b;
            const Four dc = (da * along[0] + db * along[1]) * inverseC;
            const Four dh = (db * along[0] - da * along[1]) * inverseH;
            const Four d = dl * dl + dc * dc + dh * dh + rotation * dc * dh;
            std::memcpy(out + i, &d, sizeof d);
        }
    }
};

} // namespace paints
