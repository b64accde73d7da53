#pragma once

// sRGB's transfer function (IEC 61966-2-1): the curve between the encoded channel values that
// files and screens hold and the linear light that mixes as light and paint do.
namespace colour {

// An encoded channel value (0 … 1) in linear light, and back, on the continuous curve.
double LinearFromEncoded(double encoded);
double EncodedFromLinear(double linear);

// An 8-bit sRGB level in linear light (0 … 1), by table.
double LinearFromLevel(int level);
// The 8-bit sRGB level nearest to linear light `linear` (clamped to 0 … 1): the level whose
// encoded value, rounded, it has.
int LevelFromLinear(double linear);

// A channel given as a fraction 0 … 1 (values outside, and NaN, are clipped) as 0 … 255,
// rounded.
int LevelFromUnit(double value);

} // namespace colour
