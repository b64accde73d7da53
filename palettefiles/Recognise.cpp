#include "palettefiles/Recognise.h"

#include "palettefiles/Entries.h"
#include "palettefiles/Messages.h"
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

constexpr std::string_view kWhiteSpace = " \t\r\n";

// Whether `rest`, what follows a first '[', goes on as JSON's array does: with a value (an
// object, an array, a string, a number, true, false or null) or its end, after white space.
bool GoesOnAsJsonArray(std::string_view rest) {
    const std::size_t first = rest.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return true; // nothing else: no section, no colour
    }
    rest.remove_prefix(first);
    const char c = rest.front();
    if (c == '{' || c == '[' || c == '"' || c == ']' || c == '-' || (c >= '0' && c <= '9')) {
        return true;
    }
    for (const std::string_view word : {"true", "false", "null"}) {
        if (rest.starts_with(word)) {
            const std::string_view after = rest.substr(word.size());
            if (after.empty() || after.front() == ',' || after.front() == ']' ||
                kWhiteSpace.find(after.front()) != std::string_view::npos) {
                return true;
            }
        }
    }
    return false;
}

// Whether `line` is a section's heading of an INI-style file, "[name]" (KDE's .colors
// files, settings, palettes of other programs written so).
bool IsSectionHeading(std::string_view line) {
    const std::size_t last = line.find_last_not_of(" \t\r");
    if (last == std::string_view::npos) {
        return false;
    }
    line = line.substr(0, last + 1);
    return line.size() > 2 && line.front() == '[' && line.back() == ']' &&
           line.substr(1, line.size() - 2).find_first_of("[]") == std::string_view::npos;
}

// Whether `text`, in `encoding`, starts with '<' after white space (and a byte-order mark).
bool OpensWithTag(std::string_view text, Encoding encoding) {
    if (encoding == Encoding::Latin1) {
        if (text.starts_with(kByteOrderMark)) {
            text.remove_prefix(kByteOrderMark.size());
        }
        const std::size_t first = text.find_first_not_of(kWhiteSpace);
        return first != std::string_view::npos && text[first] == '<';
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const std::uint32_t unit = encoding == Encoding::Utf16LittleEndian
                                       ? LittleEndian(bytes + i, 2)
                                       : BigEndian(bytes + i, 2);
        if (unit == '<') {
            return true;
        }
        if (unit != 0xFEFF &&
            (unit > 0x7F || kWhiteSpace.find(static_cast<char>(unit)) == std::string_view::npos)) {
            return false;
        }
    }
    return false;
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
    const std::string_view sniffed = head.substr(0, kSniffLength);
    if (!LooksLikeText(sniffed, cut)) {
        if (whole && IsColourTable(head)) {
            return {Format::Act, {}};
        }
        const Encoding encoding = GuessEncoding(sniffed);
        if (encoding == Encoding::None) {
            return {Format::Refused, "it looks like binary data, not text"};
        }
        // XML says its encoding, which its parser follows.
        if (OpensWithTag(sniffed, encoding)) {
            return {Format::Xml, {}};
        }
        return {Format::Refused, NotUtf8(encoding)};
    }

    // What follows is told from the first 4 KiB alone, as the rest may not have arrived.
    std::string_view start = sniffed;
    if (start.starts_with(kByteOrderMark)) {
        start.remove_prefix(kByteOrderMark.size());
    }
    const std::size_t first = start.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return {Format::Text, {}};
    }
    start.remove_prefix(first);
    if (start.front() == '<') {
        return {Format::Xml, {}};
    }
    // JSON is told by what follows its opening, since a text of sections opens as an array.
    if (start.front() == '{' || (start.front() == '[' && GoesOnAsJsonArray(start.substr(1)))) {
        return {Format::Refused, "it looks like JSON"};
    }
    const std::size_t lineEnd = start.find('\n');
    if ((lineEnd != std::string_view::npos || !cut) && IsSectionHeading(start.substr(0, lineEnd))) {
        return {Format::Refused, "it looks like an INI-style file with [sections]"};
    }
    return {Format::Text, {}};
}

} // namespace palettefiles
