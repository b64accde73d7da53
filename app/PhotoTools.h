#pragma once

#include "common/TColor.h"

#include <optional>

class GridOverlay;
class GridWindow;
class MainColoursWindow;
class PictureView;
class QObject;
class QString;
class SheetMarks;
class TImage;
class ValueGroupsWindow;

// The extended mode's photo tools, each a window opened from the picture's menu: the picture's
// value groups (shown in their greys while the window is open, and the value under the
// pointer), its main colours (picked with a click, or all sent to the mixing sheet), a grid
// over it, and the mixing sheet's colours picked on it marked with numbered rings. Their logic is
// workspace/'s; this only maps it onto the windows and the view.
namespace phototools {

// Makes the tools for the main window's picture `picture`, shown by `view`, for as long as
// `owner` lives.
void Start(QObject* owner, TImage* picture, PictureView* view);

void ShowValueGroups();
void ShowMainColours();
void ShowGrid();

// The sheet's colours picked on the picture shown marked on it (off at first).
void SetSheetMarks(bool on);
bool SheetMarksShown();

// What the tools follow: a new picture (or the palette) shown, the view zoomed or panned, and
// the colour under the pointer.
void PictureChanged();
// The name the sheet keeps with the colours picked on the picture shown (sheet::SourceName);
// empty while the palette shows.
void PictureNamed(const QString& sourceName);
void ViewChanged();
void Hovered(std::optional<TColor> color);

// The windows and the grid's overlay, once made (for tests).
ValueGroupsWindow* ValueGroups();
MainColoursWindow* MainColours();
GridWindow* Grid();
GridOverlay* Overlay();
SheetMarks* Marks();

} // namespace phototools
