/*
 * Converts between stored regions, whose right and bottom edges lie just past the last pixel, and
 * QRegion, whose rectangles name the last pixel itself.
 */
#include "splash/RegionConversion.h"

namespace splash {

QRegion ToQRegion(const regiondata::Region& region) {
    QRegion result;
    for (const regiondata::Rect& rect : region.rects) {
        // Corner form: right - 1 and bottom - 1 cannot overflow, a width might.
        result += QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    }
    return result;
}

regiondata::Region FromQRegion(const QRegion& region) {
    regiondata::Region result;
    result.rects.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& rect : region) {
        // Ten pixels from 0 have right() 9 and are stored with right edge 10.
        result.rects.push_back({rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1});
    }
    return result;
}

} // namespace splash
