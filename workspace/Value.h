#pragma once

#include "common/TColor.h"
#include "palette/Palette.h"
#include "workspace/Pixels.h"

namespace workspace {

// The grey that has the colour's lightness: the sRGB grey of the same luminance Y, so of the
// same CIE L*, rounded to the nearest level.
TColor ValueGrey(TColor color);

// Each pixel of `from` as its value grey in `to`, which has from's width and height.
void ToValueGreys(const ConstPixelView& from, palette::PixelView to);

} // namespace workspace
