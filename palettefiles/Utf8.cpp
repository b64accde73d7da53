/*
 * Works on raw bytes to tell whether text is ASCII or well-formed UTF-8, to guess the encoding of
 * text that is not, and to turn UTF-16 names into UTF-8. The checks hold no state and report
 * through their return values. The guess tries byte-order marks first, then the pattern of NUL
 * bytes, and last the absence of control characters. Decoding and encoding of single characters is
 * left to the utf8 namespace.
 */
#include "palettefiles/Utf8.h"

#include "common/Utf8.h"

#include "palettefiles/Numbers.h"

#include <cstdint>
#include <cstring>

namespace palettefiles {

bool IsAscii(std::string_view text) {
    // Eight bytes at a time: this runs on every line of a text palette.
    std::size_t i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        // Only the top bit of each byte matters in the end, so the words can be gathered with OR
        // and the machine's byte order makes no difference.
        high |= word;
    }
    for (; i < text.size(); ++i) {
        high |= static_cast<unsigned char>(text[i]);
    }
    return (high & 0x8080808080808080u) == 0;
}

Utf8Check CheckUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const utf8::Character character = utf8::Decode(text.substr(i));
        // A length of 0 means no whole character starts here; `cut` tells one that the end of the
        // text interrupts from a malformed one. Both report the offset where it starts.
        if (character.length == 0) {
            return character.cut ? Utf8Check{true, true, i} : Utf8Check{false, false, i};
        }
        i += character.length;
    }
    return {};
}

std::size_t Utf8CutPoint(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t cut = limit;
    // text[cut] is in range because the text is longer than `limit`. For the bytes 61 C3 A9 and a
    // limit of 2, text[2] is a continuation byte, so the cut moves back to 1 and the pair stays
    // whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut; // the continuation bytes of a character that would be split
    }
    return cut;
}

namespace {

bool IsControl(unsigned char c) {
    // Tab to carriage return (0x09 to 0x0D) pass as text, and so do bytes from 0x80 up.
    return (c < 0x20 && (c < '\t' || c > '\r')) || c == 0x7F;
}

} // namespace

bool HoldsControls(std::string_view text) {
    for (const char c : text) {
        if (IsControl(static_cast<unsigned char>(c))) {
            return true;
        }
    }
    return false;
}

Encoding GuessEncoding(std::string_view text) {
    if (text.starts_with("\xFF\xFE")) {
        return Encoding::Utf16LittleEndian;
    }
    if (text.starts_with("\xFE\xFF")) {
        return Encoding::Utf16BigEndian;
    }
    // Without a byte-order mark: NUL bytes in the high half of at least half the characters,
    // none in the low halves, and no control character in a low half whose high one is NUL.
    const std::size_t units = text.size() / 2;
    std::size_t nuls[2] = {0, 0};
    for (std::size_t i = 0; i < 2 * units; ++i) {
        nuls[i % 2] += text[i] == '\0' ? 1 : 0;
    }
    // `low` is the offset of the low byte in each pair. For 48 00 69 00, nuls is {0, 2} over 2
    // units, so low 0 fits: little-endian.
    for (const std::size_t low : {0, 1}) {
        const std::size_t high = 1 - low;
        if (units < 2 || nuls[low] != 0 || 2 * nuls[high] < units) {
            continue;
        }
        bool controls = false;
        for (std::size_t i = 0; i < units && !controls; ++i) {
            controls = text[2 * i + high] == '\0' &&
                       IsControl(static_cast<unsigned char>(text[2 * i + low]));
        }
        if (!controls) {
            return low == 0 ? Encoding::Utf16LittleEndian : Encoding::Utf16BigEndian;
        }
    }
    return HoldsControls(text) ? Encoding::None : Encoding::Latin1;
}

namespace {

template <ByteOrder order>
std::string FromUtf16(const unsigned char* bytes, std::size_t units, std::size_t limit) {
    std::string text;
    const auto unitAt = [&](std::size_t i) -> char32_t {
        return order == ByteOrder::BigEndian ? BigEndian(bytes + 2 * i, 2)
                                             : LittleEndian(bytes + 2 * i, 2);
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unitAt(i);
        if (c == 0) {
            break;
        }
        if (c < 0x80) { // most names are ASCII
            if (text.size() == limit) {
                break;
            }
            text += c == '\n' || c == '\r' ? ' ' : static_cast<char>(c); // a name is one line
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 &&
            unitAt(i + 1) <= 0xDFFF) {
            // Each half of a surrogate pair carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600. A half without its partner becomes U+FFFD below.
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        char encoded[4];
        const std::size_t length = utf8::Encode(c, encoded);
        // `limit` counts bytes of UTF-8, and a character that does not fit whole ends the text.
        if (text.size() + length > limit) {
            break;
        }
        text.append(encoded, length);
    }
    return text;
}

} // namespace

std::string Utf16ToUtf8(const unsigned char* bytes, std::size_t units, std::size_t limit,
                        ByteOrder order) {
    return order == ByteOrder::BigEndian ? FromUtf16<ByteOrder::BigEndian>(bytes, units, limit)
                                         : FromUtf16<ByteOrder::LittleEndian>(bytes, units, limit);
}

} // namespace palettefiles
