#pragma once

#include "colour/Cie.h"

// Colour differences in CIELAB.
namespace colour {

// CIEDE2000 (CIE 142-2001), with the parametric factors kL = kC = kH = 1: a difference of
// about 1 is the least a trained eye sees side by side, about 2 the least most people notice.
double DeltaE2000(const Lab& first, const Lab& second);

// The straight distance in CIELAB (CIE 1976): cheaper, and less even across hues.
double DeltaE76(const Lab& first, const Lab& second);

} // namespace colour
