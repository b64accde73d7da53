#pragma once

#include "palette/Palette.h"
#include "workspace/Pixels.h"

namespace workspace {

// The picture `source` reduced into `target` by an area filter in linear light, as a view
// shows a picture smaller than its own size: target pixel (x, y) covers the source from
// (left + x · step, top + y · step), `step` source pixels a side (at least one), and takes
// the average of the source under it in linear light, each source pixel weighted by the
// part of it covered, encoded back to sRGB. Only what lies on the source counts; a target
// pixel that covers none of it is left as it was. A fine pattern of black and white comes
// out as the grey it makes from afar (#BCBCBC for half of each), not the darker #808080 of
// an average of the numbers.
void ReduceArea(const ConstPixelView& source, double left, double top, double step,
                palette::PixelView target);

// Moves the pixels of `view` by (dx, dy) within it, as a view panned by whole pixels shows
// them again, so that only what comes in at its edges needs drawing; those strips keep what
// they held. A shift as large as the view moves nothing.
void ShiftPixels(palette::PixelView view, int dx, int dy);

} // namespace workspace
