#pragma once

#include "palette/Palette.h"
#include "workspace/ZoomView.h"

#include <cstddef>

// The photo tools of the web edition (PhotoTools.cpp) and the picture workspace they work on
// (Workspace.cpp): what each asks of the other.
namespace phototools {

// Asked by the workspace: the picture shown is gone (a new one comes next, upright).
void PictureCleared();
// Whether the value groups show in place of the colours.
bool GroupsShown();
// Draws `pixels` (view pixels in the picture's colours) as the greys of their value groups.
void DrawGroups(palette::PixelView pixels);
// The picture's own column of a column of the picture as shown (mirrored or not).
int OwnColumn(int column);

} // namespace phototools

namespace webworkspace {

// Given by the workspace: its picture's levels (the finest, its own size, first; each the
// next half the one before), none without a picture; its zoom, null without a picture; and a
// call that makes the next render draw the whole view anew.
std::size_t LevelCount();
palette::PixelView Level(std::size_t index);
workspace::ZoomView* Zoom();
void DrawAnew();

} // namespace webworkspace
