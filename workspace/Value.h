#pragma once

#include "common/TColor.h"
#include "palette/Palette.h"
#include "workspace/Pixels.h"

namespace workspace {

// CIE L* (0 … 100) of an sRGB colour: its lightness as the eye judges it, from its relative
// luminance Y (sRGB's primaries, D65 white).
double Lightness(TColor color);

// The grey that has the colour's lightness: the sRGB grey of the same luminance Y, so of the
// same L*, rounded to the nearest level.
TColor ValueGrey(TColor color);

// Each pixel of `from` as its value grey in `to`, which has from's width and height.
void ToValueGreys(const ConstPixelView& from, palette::PixelView to);

} // namespace workspace
