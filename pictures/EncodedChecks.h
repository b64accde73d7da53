#pragma once

// Checks of an encoded picture's bytes, made before it is decoded: what the decoders would
// accept silently (a JPEG, BMP, GIF or XBM cut short comes back as a partial picture with no
// error) or
// would spend unbounded memory on, and the names of formats that this program cannot read.
// Standard library only.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pictures {

using Bytes = std::span<const std::uint8_t>;

// What the marker structure of a JPEG says, up to its first end-of-image marker.
struct JpegLayout {
    bool complete = false; // every segment and the entropy-coded data end before the data does
    int width = 0;
    int height = 0;
    // Bytes that libjpeg keeps for the whole picture's coefficients when it cannot decode
    // in one pass (progressive, or components in separate scans); 0 when it decodes in one.
    std::int64_t coefficientBufferBytes = 0;
};

bool LooksLikeJpeg(Bytes data);
JpegLayout ReadJpegLayout(Bytes data);

// False for an uncompressed BMP whose rows end beyond the data. True for any other BMP
// (including compressed ones, whose decoder reports a short read itself) and for non-BMPs.
bool BmpPixelsPresent(Bytes data);

// False for a GIF that ends before the data of its first image does (the image that is
// shown). True for any other GIF and for non-GIFs.
bool GifFirstImagePresent(Bytes data);

// False for an XBM (an X bitmap written as C source) whose array has no closing brace.
// True for any other XBM and for non-XBMs.
bool XbmArrayClosed(Bytes data);

// A TGA file of version 2, the only kind Qt reads, ends in a fixed footer; its header has no
// signature, and Qt's detection by content takes it for an icon.
bool HasTgaFooter(Bytes data);

// The plain name of a well-known picture format that no decoder of this build reads
// (HEIF, AVIF, JPEG XL, JPEG 2000, SVG, Photoshop), recognised by its signature; empty when
// the bytes are none of these.
std::string_view UnreadableFormatName(Bytes data);

} // namespace pictures
