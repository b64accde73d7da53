/*
 * Estimates a tube's K and S by turning both colours into smooth reflectance curves and fitting
 * them against the constants of the set's white.
 */
#include "paints/Estimate.h"

#include "colour/Reflectance.h"

#include <algorithm>

namespace paints {

fit::Constants EstimateTube(const PaintSet& set, int white, TColor masstone, TColor tint,
                            double share) {
    const Paint& reference = set.paints[static_cast<std::size_t>(white)];
    const fit::Constants whiteConstants{reference.k, reference.s};
    // The fit divides by the share and multiplies by its complement, so 0 is raised to 0.001 and 1
    // lowered to 0.999.
    return fit::FromMasstoneAndTint(
        colour::SmoothReflectance(masstone), colour::SmoothReflectance(tint),
        std::clamp(share, 1e-3, 1.0 - 1e-3), whiteConstants, set.surface);
}

} // namespace paints
