#pragma once

// Telling, from a file's first bytes, a picture format that browsers commonly cannot decode,
// so that the page can name it when the browser refuses a file. Standard library only.
//
// The desktop tells the same formats (but TIFF, which it reads) in pictures/EncodedChecks.cpp,
// which the web's layer may not include; tests/web/tst_pictureformat.cpp holds the two to the
// same answers.

#include <cstdint>
#include <span>
#include <string_view>

namespace webpictures {

// The format's plain name: "HEIF (HEIC)", "AVIF", "JPEG XL", "JPEG 2000", "Photoshop", "SVG"
// or "TIFF"; empty when the bytes are none of these. `head` is the file's first 4 KiB or more
// (an SVG is told by an svg element in them), or the whole file when it is shorter.
std::string_view PictureFormatName(std::span<const std::uint8_t> head);

} // namespace webpictures
