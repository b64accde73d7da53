#pragma once

#include "common/TColor.h"

#include <optional>

class GridOverlay;
class GridWindow;
class MainColoursWindow;
class PictureView;
class QObject;
class TImage;
class ValueGroupsWindow;

// The extended mode's photo tools, each a window opened from the picture's menu: the picture's
// value groups (shown in their greys while the window is open, and the value under the
// pointer), its main colours (picked with a click, or all sent to the mixing sheet), and a grid
// over it. Their logic is workspace/'s; this only maps it onto the windows and the view.
namespace phototools {

// Makes the tools for the main window's picture `picture`, shown by `view`, for as long as
// `owner` lives.
void Start(QObject* owner, TImage* picture, PictureView* view);

void ShowValueGroups();
void ShowMainColours();
void ShowGrid();

// What the tools follow: a new picture (or the palette) shown, the view zoomed or panned, and
// the colour under the pointer.
void PictureChanged();
void ViewChanged();
void Hovered(std::optional<TColor> color);

// The windows and the grid's overlay, once made (for tests).
ValueGroupsWindow* ValueGroups();
MainColoursWindow* MainColours();
GridWindow* Grid();
GridOverlay* Overlay();

} // namespace phototools
