#pragma once

#include "common/TColor.h"

#include <cstddef>
#include <string>
#include <string_view>

// Conversions that the palette formats of other programs need, shared by the core's readers
// and the container readers (CIELAB and sRGB's channels are colour/'s). Standard library only.
namespace palettefiles {

// Hue, saturation and brightness, each a fraction 0..1 (hue 1 is a full turn), to RGB.
TColor HsbToRgb(double hue, double saturation, double brightness);

// Big-endian UTF-16 (`units` code units at `bytes`) as UTF-8, ending at a NUL unit; a lone
// surrogate becomes U+FFFD and a line end (CR or LF) a space, so that the text is one line. At
// most `limit` bytes are written, never half a character.
std::string Utf16BigEndianToUtf8(const unsigned char* bytes, std::size_t units, std::size_t limit);

} // namespace palettefiles
