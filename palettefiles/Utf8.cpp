#include "palettefiles/Utf8.h"

#include "palettefiles/Numbers.h"

#include <cstdint>
#include <cstring>

namespace palettefiles {

Utf8Character DecodeUtf8(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {1, lead, false};
    }
    std::size_t length = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k == text.size()) {
            return {0, 0, true};
        }
        const unsigned char next = byte(k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
            return {};
        }
        code = code << 6 | (next & 0x3F);
    }
    return {length, code, false};
}

bool IsAscii(std::string_view text) {
    // Eight bytes at a time: this runs on every line of a text palette.
    std::size_t i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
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
        const Utf8Character character = DecodeUtf8(text.substr(i));
        if (character.length == 0) {
            return character.cut ? Utf8Check{true, true, i} : Utf8Check{false, false, i};
        }
        i += character.length;
    }
    return {};
}

std::size_t EncodeUtf8(char32_t code, char (&out)[4]) {
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | code >> 6);
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | code >> 12);
        out[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | code >> 18);
    out[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

std::size_t Utf8CutPoint(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut; // the continuation bytes of a character that would be split
    }
    return cut;
}

namespace {

bool IsControl(unsigned char c) {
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
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        char encoded[4];
        const std::size_t length = EncodeUtf8(c, encoded);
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
