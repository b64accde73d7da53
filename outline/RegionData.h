#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The window outline as the "Mask2" payload stores it: a 32-bit length, then the region's
// RGNDATA bytes (a 32-byte header and the rectangle list), all little-endian. Pure data,
// without a toolkit, so that both the component and the tool that makes the resource share it.
namespace regiondata {

// A rectangle of pixels; right and bottom are exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// A region as the window system lists it: rectangles in bands ordered top to bottom, the
// rectangles of a band sharing top and bottom and ordered left to right without overlap.
struct Region {
    std::vector<Rect> rects;

    friend bool operator==(const Region&, const Region&) = default;
};

inline constexpr std::size_t kLengthSize = 4;
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kRectSize = 16;
inline constexpr std::uint32_t kRectanglesType = 1; // RDH_RECTANGLES

// Region coordinates beyond this magnitude are refused, as the window system's regions do;
// it also keeps every width and height within a signed 32-bit value.
inline constexpr std::int32_t kCoordinateLimit = (1 << 27) - 1;

// The smallest rectangle holding every rectangle of the region; all zero when it has none.
Rect Bounds(const Region& region);

// True when the rectangles are non-empty, within the coordinate limit and in band order.
bool IsBanded(std::span<const Rect> rects);

// Reads a whole payload. Gives no value for a length of 0 (no region) and for anything the
// format does not describe: a negative length, a length other than the bytes that follow, a
// header whose size, type or counts disagree with the length, rectangles that are empty,
// out of range or out of band order. It never allocates more than the bytes present.
std::optional<Region> ReadPayload(std::span<const std::uint8_t> payload);

// The region's data as the window system reports it: header with the count, the list's
// size and the bounds, then the rectangles; without the length field in front.
std::vector<std::uint8_t> RegionBytes(const Region& region);

// The payload for a region, or the 4 zero bytes of "no region".
std::vector<std::uint8_t> WritePayload(const std::optional<Region>& region);

} // namespace regiondata
