#include "common/SafeText.h"

#include <cstddef>

namespace safetext {

namespace {

// The length of the well-formed UTF-8 character at the start of `text` and its code point;
// a length of 0 for a byte that does not start one.
struct Character {
    std::size_t length = 0;
    char32_t codePoint = 0;
};

Character Decode(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {1, lead};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return {};
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {};
        }
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    return {length, codePoint};
}

bool IsBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Characters that end a line on some terminals and editors, or show nothing at all.
bool IsInvisible(char32_t c) {
    return c == 0x00AD || c == 0x200B || c == 0x2028 || c == 0x2029 ||
           (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF || c == 0xFFFE ||
           (c >= 0xE0000 && c <= 0xE007F);
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool IsLineBreak(char32_t c) {
    return c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x0085 || c == 0x2028 ||
           c == 0x2029;
}

std::string Safe(std::string_view text, TabAs tab, bool breaksAsSpaces) {
    std::string safe;
    safe.reserve(text.size());
    while (!text.empty()) {
        const Character character = Decode(text);
        if (character.length == 0) {
            safe += '?';
            text.remove_prefix(1);
            continue;
        }
        if (breaksAsSpaces && IsLineBreak(character.codePoint)) {
            safe += ' ';
            if (text.starts_with("\r\n")) {
                text.remove_prefix(1); // CR LF is one line end
            }
        } else if (character.codePoint == '\t' && tab != TabAs::Question) {
            safe += tab == TabAs::Space ? ' ' : '\t';
        } else if (IsControl(character.codePoint) || IsBidiControl(character.codePoint) ||
                   IsInvisible(character.codePoint)) {
            safe += '?';
        } else {
            safe += text.substr(0, character.length);
        }
        text.remove_prefix(character.length);
    }
    return safe;
}

} // namespace

std::string TerminalSafe(std::string_view text, TabAs tab) {
    return Safe(text, tab, /*breaksAsSpaces=*/false);
}

std::string OneLine(std::string_view text) {
    return Safe(text, TabAs::Space, /*breaksAsSpaces=*/true);
}

} // namespace safetext
