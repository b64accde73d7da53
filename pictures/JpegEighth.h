#pragma once

// A baseline JPEG decoded at one eighth of its size in each direction, from the DC
// coefficients alone: each 8 × 8 block of the picture becomes the one pixel that is its mean.
// This is what libjpeg's 1/8 scaling gives for the luma, at a fraction of the cost: the AC
// coefficients are only skipped, several at a time, never decoded to values. Used to open a
// large photo that will be scaled down to a few hundred pixels anyway. Standard library only.
//
// Handles the common case: a baseline (or extended sequential 8-bit) Huffman-coded frame in
// one interleaved scan, greyscale or YCbCr with chroma sampled at 1 × 1 and luma at 1 or 2 in
// each direction, with or without restart markers. Anything else, and any data that does not
// decode cleanly, gives no result, so that the caller falls back to a full decoder.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pictures {

struct EighthImage {
    int width = 0;  // ceil(picture width / 8)
    int height = 0; // ceil(picture height / 8)
    // width × height pixels, row by row, each 0xFFRRGGBB (QImage::Format_RGB32's layout).
    std::vector<std::uint32_t> pixels;
    // The embedded ICC colour profile, empty when there is none.
    std::vector<std::uint8_t> iccProfile;
};

std::optional<EighthImage> DecodeJpegEighth(std::span<const std::uint8_t> data);

} // namespace pictures
