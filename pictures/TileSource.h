#pragma once

// Where a TileCache reads the full-size pixels of a picture from, a part at a time. Knows no
// window.

#include <QImage>
#include <QRect>
#include <QSize>

namespace pictures {

class TileSource {
public:
    TileSource() = default;
    TileSource(const TileSource&) = delete;
    TileSource& operator=(const TileSource&) = delete;
    virtual ~TileSource() = default;

    // The picture's own size, upright.
    virtual QSize Size() const = 0;
    // Pixels `region` of the upright picture (clipped to it), in sRGB, Format_RGB888; null
    // when the region lies off the picture or cannot be read. Any thread, many at once.
    virtual QImage Read(const QRect& region) const = 0;
};

} // namespace pictures
