#pragma once

#include "colour/Spectrum.h"
#include "common/TColor.h"
#include "paints/Fit.h"
#include "paints/Paint.h"

// A tube of the painter's own, in no set: its Kubelka-Munk constants estimated from two
// colours, its masstone and a tint of it in the set's white, as picked from a photo of a
// painted card or typed.
namespace paints {

// A smooth reflectance that shows `color` under D65: the sigmoid of a quadratic over the
// wavelengths (the curve of W. Jakob and J. Hanika, "A Low-Dimensional Function Space for
// Efficient Spectral Upsampling", 2019), its three coefficients solved for the colour's
// CIELAB by damped Gauss-Newton. Spectra of real paints are smooth too, which is what makes
// the guess of a paint's spectrum from its colour a fair one.
colour::Spectrum SmoothReflectance(TColor color);

// K and S of a tube from its masstone's colour and the colour of a tint of `share` of it (by
// weight) in the set's white `white` (an index into the set's paints).
fit::Constants EstimateTube(const PaintSet& set, int white, TColor masstone, TColor tint,
                            double share);

} // namespace paints
