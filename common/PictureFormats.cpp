#include "common/PictureFormats.h"

#include <algorithm>
#include <cstring>

namespace pictureformats {

namespace {

bool HasAt(std::span<const std::uint8_t> data, std::size_t at, std::string_view text) {
    return data.size() >= at + text.size() &&
           std::memcmp(data.data() + at, text.data(), text.size()) == 0;
}

// An ISO media file (HEIF, AVIF, but also MP4 and others) starts with a type box: its size,
// "ftyp", the major brand, a minor version, then more brands, all of four bytes. Its brands say
// what it conforms to; an AVIF brand wins over the HEIF ones that AVIF files list too.
std::string_view IsoMediaPicture(std::span<const std::uint8_t> data) {
    if (!HasAt(data, 4, "ftyp") || data.size() < 12) {
        return {};
    }
    const std::size_t declared = std::size_t{data[0]} << 24 | std::size_t{data[1]} << 16 |
                                 std::size_t{data[2]} << 8 | data[3];
    const std::size_t end = std::min(data.size(), declared);
    bool heif = false;
    for (std::size_t at = 8; at + 4 <= end; at += 4) {
        if (at == 12) {
            continue; // the minor version, not a brand
        }
        const std::string_view brand(reinterpret_cast<const char*>(data.data() + at), 4);
        if (brand == "avif" || brand == "avis") {
            return "AVIF";
        }
        heif = heif || brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" ||
               brand == "hevc" || brand == "hevx" || brand == "mif1" || brand == "msf1";
    }
    return heif ? "HEIF (HEIC)" : std::string_view{};
}

// XML text (after a byte-order mark and white space) that opens an svg element in `data`.
bool IsSvg(std::span<const std::uint8_t> data) {
    std::size_t start = HasAt(data, 0, "\xEF\xBB\xBF") ? 3 : 0;
    while (start < data.size() && (data[start] == ' ' || data[start] == '\t' ||
                                   data[start] == '\r' || data[start] == '\n')) {
        ++start;
    }
    if (!HasAt(data, start, "<")) {
        return false;
    }
    const std::string_view head(reinterpret_cast<const char*>(data.data()),
                                std::min<std::size_t>(data.size(), 4096));
    return head.find("<svg") != std::string_view::npos;
}

} // namespace

std::string_view PictureFormatName(std::span<const std::uint8_t> head) {
    using namespace std::string_view_literals;
    if (const std::string_view iso = IsoMediaPicture(head); !iso.empty()) {
        return iso;
    }
    if (HasAt(head, 0, "\xFF\x0A") || HasAt(head, 0, "\0\0\0\x0CJXL \r\n\x87\n"sv)) {
        return "JPEG XL";
    }
    if (HasAt(head, 0, "\0\0\0\x0CjP  \r\n\x87\n"sv) || HasAt(head, 0, "\xFF\x4F\xFF\x51")) {
        return "JPEG 2000";
    }
    if (HasAt(head, 0, "8BPS")) {
        return "Photoshop";
    }
    if (HasAt(head, 0, "II*\0"sv) || HasAt(head, 0, "MM\0*"sv)) {
        return "TIFF";
    }
    return IsSvg(head) ? "SVG" : std::string_view{};
}

} // namespace pictureformats
