#include "palettefiles/Recognise.h"

#include "palettefiles/Entries.h"
#include "palettefiles/Numbers.h"
#include "palettefiles/Utf8.h"

#include <cstring>

namespace palettefiles {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether `text` is well-formed UTF-8 without NUL bytes. A character cut at the end counts
// as well-formed when `cut` says the text is only the start of the input.
bool LooksLikeText(std::string_view text, bool cut) {
    if (std::memchr(text.data(), '\0', text.size())) {
        return false;
    }
    const Utf8Check check = CheckUtf8(text);
    return check.valid && (cut || !check.cutAtEnd);
}

// An Adobe colour table is raw RGB: known by its length alone, 768 bytes or 772 with a colour
// count of at most 256 and a transparent index.
bool IsColourTable(std::string_view input) {
    if (input.size() == 768) {
        return true;
    }
    if (input.size() != 772) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const std::uint32_t transparent = BigEndian(bytes + 770, 2);
    return BigEndian(bytes + 768, 2) <= 256 && (transparent < 256 || transparent == 0xFFFF);
}

} // namespace

bool FirstLineDecides(std::string_view head) {
    return head.find('\n') != std::string_view::npos && LooksLikeText(head, true);
}

Recognised Recognise(std::string_view head, bool whole) {
    if (head.starts_with("ASEF")) {
        return {Format::Ase, {}};
    }
    if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06")) {
        return {Format::Zip, {}};
    }
    if (head.size() >= 2 && head[0] == 0 && (head[1] == 1 || head[1] == 2)) {
        return {Format::Aco, {}};
    }

    // Beyond the first 4 KiB the lines say for themselves whether they are text.
    const bool cut = head.size() > kSniffLength || !whole;
    if (!LooksLikeText(head.substr(0, kSniffLength), cut)) {
        if (whole && IsColourTable(head)) {
            return {Format::Act, {}};
        }
        return {Format::Refused, "it looks like binary data, not text"};
    }

    std::string_view start = head;
    if (start.starts_with(kByteOrderMark)) {
        start.remove_prefix(kByteOrderMark.size());
    }
    const std::size_t first = start.find_first_not_of(" \t\r\n");
    const char opening = first == std::string_view::npos ? '\0' : start[first];
    if (opening == '<') {
        return {Format::Xml, {}};
    }
    if (opening == '{' || opening == '[') {
        return {Format::Refused, "it looks like JSON"};
    }
    return {Format::Text, {}};
}

} // namespace palettefiles
