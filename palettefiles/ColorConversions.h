#pragma once

#include "common/TColor.h"

#include <cstddef>
#include <string>
#include <string_view>

// Conversions that the palette formats of other programs need, shared by the core's readers
// and the container readers. Standard library only.
namespace palettefiles {

// A channel given as a fraction 0..1 (values outside are clipped) as 0..255, rounded.
int UnitToByte(double value);

// CIE L*a*b* relative to D50 (L 0..100, a and b about -128..127), as Adobe's and Krita's
// palettes store it, to sRGB: D50 to D65 by the Bradford transform, then sRGB's curve.
// A colour outside sRGB is clipped to its nearest channel values.
TColor LabToRgb(double lightness, double a, double b);

// Hue, saturation and brightness, each a fraction 0..1 (hue 1 is a full turn), to RGB.
TColor HsbToRgb(double hue, double saturation, double brightness);

// Big-endian UTF-16 (`units` code units at `bytes`) as UTF-8, ending at a NUL unit; a lone
// surrogate becomes U+FFFD and a line end (CR or LF) a space, so that the text is one line. At
// most `limit` bytes are written, never half a character.
std::string Utf16BigEndianToUtf8(const unsigned char* bytes, std::size_t units, std::size_t limit);

} // namespace palettefiles
