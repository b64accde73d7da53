/*
 * Turns weighed amounts of a set's tubes into a predicted colour. Predict takes the mixture's
 * spectrum from Reflectance, then derives CIELAB from it and the sRGB colour from that, so all
 * three results describe the same film.
 */
#include "paints/KubelkaMunk.h"

#include <algorithm>
#include <cmath>

namespace paints {

// The inverse of InfiniteReflectance: r = 0.5 gives 0.25 / 1 = 0.25, and 1.25 - sqrt(0.5625) is
// 0.5 again.
double RatioFromReflectance(double r) {
    return (1.0 - r) * (1.0 - r) / (2.0 * r);
}

colour::Spectrum Reflectance(const PaintSet& set, std::span<const Amount> amounts) {
    // Amounts are proportions: taken relative to the largest, so that no size of number
    // overflows the sums.
    double largest = 0.0;
    for (const Amount& amount : amounts) {
        largest = std::max(largest, amount.amount);
    }
    colour::Spectrum k{};
    colour::Spectrum s{};
    for (const Amount& amount : amounts) {
        const Paint& paint = set.paints[static_cast<std::size_t>(amount.tube)];
        // The common scale cancels in K / S: amounts 2 and 6 become 1/3 and 1, the same mixture.
        const double share = amount.amount / largest;
        for (std::size_t band = 0; band < k.size(); ++band) {
            k[band] += share * paint.k[band];
            s[band] += share * paint.s[band];
        }
    }
    colour::Spectrum reflectance{};
    for (std::size_t band = 0; band < k.size(); ++band) {
        reflectance[band] =
            MeasuredFromInternal(InfiniteReflectance(k[band] / s[band]), set.surface);
    }
    return reflectance;
}

Prediction Predict(const PaintSet& set, std::span<const Amount> amounts) {
    Prediction prediction;
    prediction.reflectance = Reflectance(set, amounts);
    prediction.lab = colour::LabFromXyz(colour::XyzFromReflectance(prediction.reflectance));
    prediction.shown = colour::ColorFromLab(prediction.lab);
    return prediction;
}

} // namespace paints
