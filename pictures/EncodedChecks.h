#pragma once

// Checks of an encoded picture's bytes, made before it is decoded: what the decoders would
// accept silently (a JPEG, BMP, GIF or XBM cut short comes back as a partial picture with no
// error) or
// would spend unbounded memory on. Standard library only.

#include <array>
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
    // The frame's components (at most libjpeg's 10) and their sampling factors.
    struct Sampling {
        int horizontal = 1;
        int vertical = 1;
    };
    int componentCount = 0;
    std::array<Sampling, 10> sampling{};
};

bool LooksLikeJpeg(Bytes data);
JpegLayout ReadJpegLayout(Bytes data);

// The sizes, in eighths (1 to 8), at which libjpeg can decode a JPEG that will be shown at
// shownWidth × shownHeight (in its stored orientation, no larger than the JPEG).
struct JpegScale {
    // The smallest at which the luma has a sample for each shown pixel in each direction.
    int lumaEighths = 8;
    // The smallest at which every component also has: libjpeg scales a subsampled
    // component's DCT less than the luma's where its sampling allows it (4:2:0 keeps full
    // chroma at one eighth); where it does not (4:2:2, 4:4:0, 4:1:1), the chroma of a decode
    // at the luma's size would be coarser than the shown pixels, upsampled into colour
    // fringes, so such a JPEG is decoded larger. Capped so that the decoded size stays within
    // maxDecodedPixels, but never below lumaEighths.
    int eighths = 8;
};
JpegScale JpegDecodeScale(const JpegLayout& layout, int shownWidth, int shownHeight,
                          std::int64_t maxDecodedPixels);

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

} // namespace pictures
