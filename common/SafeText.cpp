#include "common/SafeText.h"

#include "common/Utf8.h"

#include <cstddef>

namespace safetext {

namespace {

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
        const utf8::Character character = utf8::Decode(text);
        if (character.length == 0) {
            safe += '?';
            text.remove_prefix(1);
            continue;
        }
        if (breaksAsSpaces && IsLineBreak(character.code)) {
            safe += ' ';
            if (text.starts_with("\r\n")) {
                text.remove_prefix(1); // CR LF is one line end
            }
        } else if (character.code == '\t' && tab != TabAs::Question) {
            safe += tab == TabAs::Space ? ' ' : '\t';
        } else if (IsControl(character.code) || IsBidiControl(character.code) ||
                   IsInvisible(character.code)) {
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
