#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 as the readers of palettefiles/ and palettecontainers/ need it, on the one decoder of
// common/Utf8.h: whole texts checked, names from UTF-16, where text may be cut, and what a
// text that is not UTF-8 looks like. Standard library only.
namespace palettefiles {

// How much of `text` is well-formed UTF-8: all of it, all but a character cut at its end, or
// not all (`invalidAt`, the first byte that is not).
struct Utf8Check {
    bool valid = true;
    bool cutAtEnd = false;
    std::size_t invalidAt = 0;
};
Utf8Check CheckUtf8(std::string_view text);

// Whether `text` holds only ASCII, which is UTF-8 with nothing to check.
bool IsAscii(std::string_view text);

// The greatest length at most `limit` at which `text` may be cut without splitting a
// character (as far as its continuation bytes show).
std::size_t Utf8CutPoint(std::string_view text, std::size_t limit);

enum class ByteOrder { BigEndian, LittleEndian };

// What a text that is not UTF-8 looks like instead: UTF-16 (told by its byte-order mark, or by
// a NUL byte in every other place, as its ASCII characters have), Latin-1 (no control
// characters but white space), or neither (binary data).
enum class Encoding { Latin1, Utf16LittleEndian, Utf16BigEndian, None };
Encoding GuessEncoding(std::string_view text);

// Whether `text` holds a control character other than white space (tab, line ends, vertical
// tab and form feed): C0 controls, DEL and NUL.
bool HoldsControls(std::string_view text);

// UTF-16 (`units` code units at `bytes`) as UTF-8, ending at a NUL unit; a lone surrogate
// becomes U+FFFD and a line end (CR or LF) a space, so that the text is one line. At most
// `limit` bytes are written, never half a character.
std::string Utf16ToUtf8(const unsigned char* bytes, std::size_t units, std::size_t limit,
                        ByteOrder order = ByteOrder::BigEndian);

} // namespace palettefiles
