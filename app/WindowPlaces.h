#pragma once

#include <functional>

class QObject;
class QRect;

// The extended mode's windows on the screen. The control panel stays on top of every other
// window, so that a window under it could never be raised into view: each new window of the
// mode (the mixing sheet, the Paints window, …) is placed, when it is first shown, whole on
// the screen it opens on and clear of the panel (made smaller only where the screen leaves it
// no room); and the panel keeps its place beside the main window's right edge as that window
// is made wider or narrower (maximised too), within the screen. The arithmetic is
// workspace/Placement.h's. The plain program's windows keep their places: without the
// extended mode none of this runs.
namespace windowplaces {

// Starts placing, once the windows exist and before they are shown, for as long as `owner`
// (the main window) lives. `panelMoved` is told the control panel's frame on the screen
// (empty while it is hidden) each time it or the main window has moved or changed size, once
// the windows have settled, so that the main window can keep what it shows clear of it.
void Start(QObject* owner, std::function<void(const QRect& panel)> panelMoved);

} // namespace windowplaces
