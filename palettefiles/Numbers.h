#pragma once

#include "common/TColor.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The numbers the palette formats hold: whole numbers and hexadecimal digits in text, and
// numbers stored a byte at a time in either byte order (Adobe's formats are big-endian). Every
// reader of palettefiles/ and palettecontainers/ reads them here. Standard library only.
namespace palettefiles {

// A whole number in plain decimal digits. A leading minus is read, so that "-1" counts as out
// of range rather than as no number; a plus sign, spaces or a fraction make no number.
enum class NumberStatus { Ok, NotWhole, OutOfRange };
struct WholeNumber {
    int value = 0;
    NumberStatus status = NumberStatus::NotWhole;
};
WholeNumber ReadWholeNumber(std::string_view text, int min, int max);

// Six hexadecimal digits in either case, RRGGBB; nothing for anything else.
std::optional<TColor> ReadHexDigits(std::string_view text);

namespace detail {
// The value of each byte as a hexadecimal digit, -1 for a byte that is none.
inline constexpr auto kHexValues = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i) {
        values['0' + i] = static_cast<signed char>(i);
    }
    for (int i = 0; i < 6; ++i) {
        values['a' + i] = values['A' + i] = static_cast<signed char>(10 + i);
    }
    return values;
}();
} // namespace detail

// The value of `c` as a hexadecimal digit, or -1.
inline int HexValue(char c) {
    return detail::kHexValues[static_cast<unsigned char>(c)];
}

// Whether `text` is one or more hexadecimal digits.
bool AllHex(std::string_view text);

// Whether `text` is one or more decimal digits.
bool AllDecimal(std::string_view text);

// `size` bytes (at most 4) at `bytes` as an unsigned number, most significant byte first.
inline std::uint32_t BigEndian(const unsigned char* bytes, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// `size` bytes (at most 4) at `bytes` as an unsigned number, least significant byte first.
inline std::uint32_t LittleEndian(const unsigned char* bytes, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i > 0; --i) {
        value = value << 8 | bytes[i - 1];
    }
    return value;
}

// An IEEE 754 single-precision number stored big-endian.
inline double BigEndianFloat(const unsigned char* bytes) {
    return static_cast<double>(std::bit_cast<float>(BigEndian(bytes, 4)));
}

} // namespace palettefiles
