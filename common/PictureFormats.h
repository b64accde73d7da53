#pragma once

// Telling, from a file's first bytes, a well-known picture format that a decoder may lack
// (Qt's plugins on the desktop, the browser on the web), so that a refused file is named by its
// format with what to do. Standard library only: the desktop and the web edition share it.

#include <cstdint>
#include <span>
#include <string_view>

namespace pictureformats {

// The format's plain name: "HEIF (HEIC)", "AVIF", "JPEG XL", "JPEG 2000", "Photoshop", "SVG"
// or "TIFF"; empty when the bytes are none of these. `head` is the file's first 4 KiB or more
// (an SVG is told by an svg element in them), or the whole file when it is shorter.
std::string_view PictureFormatName(std::span<const std::uint8_t> head);

} // namespace pictureformats
