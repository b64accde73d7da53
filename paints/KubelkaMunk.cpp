#include "paints/KubelkaMunk.h"

#include <cmath>

namespace paints {

double InfiniteReflectance(double ratio) {
    return 1.0 + ratio - std::sqrt(ratio * ratio + 2.0 * ratio);
}

double RatioFromReflectance(double r) {
    return (1.0 - r) * (1.0 - r) / (2.0 * r);
}

colour::Spectrum Reflectance(const PaintSet& set, std::span<const Amount> amounts) {
    colour::Spectrum k{};
    colour::Spectrum s{};
    for (const Amount& amount : amounts) {
        const Paint& paint = set.paints[static_cast<std::size_t>(amount.tube)];
        for (std::size_t band = 0; band < k.size(); ++band) {
            k[band] += amount.amount * paint.k[band];
            s[band] += amount.amount * paint.s[band];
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
