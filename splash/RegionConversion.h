#pragma once

#include "outline/RegionData.h"

#include <QRegion>

namespace splash {

// The toolkit's region with the same pixels as the stored rectangles.
QRegion ToQRegion(const regiondata::Region& region);

// The toolkit's region as band-ordered rectangles, as the stored data lists them.
regiondata::Region FromQRegion(const QRegion& region);

} // namespace splash
