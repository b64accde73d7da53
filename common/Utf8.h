#pragma once

#include <cstddef>
#include <string_view>

// UTF-8, decoded and encoded in one place for every layer: the safe text of messages, the
// palette readers and the JSON writer. Well-formed means no overlong forms, no surrogates and
// nothing above U+10FFFF.
namespace utf8 {

// The character at the start of `text`.
struct Character {
    // Its length in bytes and its code point, when it is well formed; 0 when it is not.
    std::size_t length = 0;
    char32_t code = 0;
    // Not well formed: whether `text` ends inside a character that started well, and how many
    // bytes (at least 1) begin like one before a byte that cannot follow: what one U+FFFD
    // stands for when the bytes are replaced, the next byte read again.
    bool cut = false;
    std::size_t prefix = 0;
};
Character Decode(std::string_view text);

// Writes the UTF-8 of the code point `code` (at most U+10FFFF) to `out`; returns its length.
std::size_t Encode(char32_t code, char (&out)[4]);

} // namespace utf8
