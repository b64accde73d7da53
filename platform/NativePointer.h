#pragma once

#include <QPointF>

#include <optional>

class QWidget;

namespace platform {

// Where the pointer is over `widget`, in the widget's logical coordinates, worked out from
// the position in device pixels that the window system reports. On a scaled screen (two
// device pixels to a logical pixel, say) Qt's mouse events carry positions already rounded
// to whole logical pixels, so a device pixel on the right or lower half of a logical pixel
// is reported in the next one; this position is exact. Empty where the window system
// cannot tell (not X11, or the pointer on another screen).
std::optional<QPointF> PointerPosition(const QWidget& widget);

} // namespace platform
