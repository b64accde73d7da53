#pragma once

#include "colour/Reflectance.h"
#include "common/TColor.h"
#include "paints/Fit.h"
#include "paints/Paint.h"

// A tube of the painter's own, in no set: its Kubelka-Munk constants estimated from two
// colours, its masstone and a tint of it in the set's white, as picked from a photo of a
// painted card or typed.
namespace paints {

// K and S of a tube from its masstone's colour and the colour of a tint of `share` of it (by
// weight) in the set's white `white` (an index into the set's paints).
fit::Constants EstimateTube(const PaintSet& set, int white, TColor masstone, TColor tint,
                            double share);

} // namespace paints
