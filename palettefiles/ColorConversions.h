#pragma once

#include "common/TColor.h"

// Conversions that the palette formats of other programs need, shared by the core's readers
// and the container readers (CIELAB and sRGB's channels are colour/'s). Standard library only.
namespace palettefiles {

// Hue, saturation and brightness, each a fraction 0..1 (hue 1 is a full turn), to RGB.
TColor HsbToRgb(double hue, double saturation, double brightness);

} // namespace palettefiles
