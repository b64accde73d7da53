/*
 * Converts a region between its list of rectangles and the stored bytes. WritePayload puts a
 * length in front of what RegionBytes builds, and ReadPayload checks that length, then the header,
 * then the rectangles, before it gives a region. Each check makes the reads after it possible, so
 * their order matters. IsBanded is the last gate on reading; the writing side does not call it, so
 * callers hand over rectangles already in band order.
 */
#include "outline/RegionData.h"

#include "outline/LittleEndian.h"

#include <algorithm>

namespace regiondata {

namespace {

using littleendian::AppendI32;
using littleendian::AppendU32;
using littleendian::ReadI32;
using littleendian::ReadU32;

void AppendRect(std::vector<std::uint8_t>& out, const Rect& rect) {
    AppendI32(out, rect.left);
    AppendI32(out, rect.top);
    AppendI32(out, rect.right);
    AppendI32(out, rect.bottom);
}

bool WithinLimit(std::int32_t value) {
    return value >= -kCoordinateLimit && value <= kCoordinateLimit;
}

// The strict comparisons refuse empty and inverted rectangles alike: left 5 with right 5 fails, as
// does left 6 with right 5.
bool IsValidRect(const Rect& rect) {
    return WithinLimit(rect.left) && WithinLimit(rect.top) && WithinLimit(rect.right) &&
           WithinLimit(rect.bottom) && rect.left < rect.right && rect.top < rect.bottom;
}

} // namespace

Rect Bounds(const Region& region) {
    if (region.rects.empty()) {
        return {};
    }
    // Starting from the first rectangle keeps the origin out of the result: from an all-zero
    // start, a lone 10,10-20,20 would give 0,0-20,20.
    Rect bounds = region.rects.front();
    for (const Rect& rect : region.rects) {
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.right = std::max(bounds.right, rect.right);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
    }
    return bounds;
}

bool IsBanded(std::span<const Rect> rects) {
    const Rect* previous = nullptr;
    for (const Rect& rect : rects) {
        if (!IsValidRect(rect)) {
            return false;
        }
        if (previous) {
            // Comparing with the previous rectangle is enough, since a band shares one bottom.
            // After 0,0-10,5 the rectangle 10,0-20,5 continues the band and 0,5-10,9 opens the
            // next; 8,0-20,5 overlaps and is refused. Gaps are allowed both ways.
            const bool sameBand = rect.top == previous->top && rect.bottom == previous->bottom;
            const bool inBand = sameBand && rect.left >= previous->right;
            const bool nextBand = rect.top >= previous->bottom;
            if (!inBand && !nextBand) {
                return false;
            }
        }
        previous = &rect;
    }
    return true;
}

std::optional<Region> ReadPayload(std::span<const std::uint8_t> payload) {
    if (payload.size() < kLengthSize) {
        return std::nullopt;
    }
    const std::int32_t length = ReadI32(payload, 0);
    const std::span<const std::uint8_t> data = payload.subspan(kLengthSize);
    // Lengths are compared in 64 bits so that no count can wrap around.
    if (length <= 0 || static_cast<std::uint64_t>(length) != data.size() ||
        data.size() < kHeaderSize) {
        return std::nullopt;
    }
    const std::uint32_t headerSize = ReadU32(data, 0);
    const std::uint32_t type = ReadU32(data, 4);
    const std::uint64_t count = ReadU32(data, 8);
    const std::uint64_t listSize = ReadU32(data, 12);
    // Two rectangles need a list size of 32 and 64 bytes of data. Tying the count to the bytes
    // present here bounds the reserve below and makes the loop end exactly at the last rectangle.
    if (headerSize != kHeaderSize || type != kRectanglesType || listSize != count * kRectSize ||
        kHeaderSize + listSize != data.size()) {
        return std::nullopt;
    }
    // The bounding rectangle at offset 16 is not trusted: the bounds follow from the list.
    Region region;
    region.rects.reserve(static_cast<std::size_t>(count));
    for (std::size_t offset = kHeaderSize; offset < data.size(); offset += kRectSize) {
        region.rects.push_back({ReadI32(data, offset), ReadI32(data, offset + 4),
                                ReadI32(data, offset + 8), ReadI32(data, offset + 12)});
    }
    // A count of 0 passes, so a bare header gives a region without rectangles, which differs from
    // no value.
    if (!IsBanded(region.rects)) {
        return std::nullopt;
    }
    return region;
}

std::vector<std::uint8_t> RegionBytes(const Region& region) {
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderSize + kRectSize * region.rects.size());
    const auto count = static_cast<std::uint32_t>(region.rects.size());
    AppendU32(out, static_cast<std::uint32_t>(kHeaderSize));
    AppendU32(out, kRectanglesType);
    AppendU32(out, count);
    AppendU32(out, count * static_cast<std::uint32_t>(kRectSize));
    // The bounds are worked out from the list at each writing, so they cannot disagree with the
    // rectangles that follow.
    AppendRect(out, Bounds(region));
    for (const Rect& rect : region.rects) {
        AppendRect(out, rect);
    }
    return out;
}

std::vector<std::uint8_t> WritePayload(const std::optional<Region>& region) {
    std::vector<std::uint8_t> out;
    // A region without rectangles does not come here: it is written as length 32 and a bare
    // header.
    if (!region) {
        AppendU32(out, 0);
        return out;
    }
    const std::vector<std::uint8_t> data = RegionBytes(*region);
    out.reserve(kLengthSize + data.size());
    AppendU32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace regiondata
