#pragma once

#include "common/TColor.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The numbers the palette formats hold: whole numbers and hexadecimal digits in text, and
// numbers stored a byte at a time in either byte order (Adobe's formats are big-endian). Every
// reader of palettefiles/ and palettecontainers/ reads them here, inline, as they are read for
// every line. Standard library only.
namespace palettefiles {

// A whole number in plain decimal digits. A leading minus is read, so that "-1" counts as out
// of range rather than as no number; a plus sign, spaces or a fraction make no number.
enum class NumberStatus { Ok, NotWhole, OutOfRange };
struct WholeNumber {
    int value = 0;
    NumberStatus status = NumberStatus::NotWhole;
};
inline WholeNumber ReadWholeNumber(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() == '+' || end != text.data() + text.size() ||
        (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return {0, NumberStatus::NotWhole};
    }
    if (error == std::errc::result_out_of_range || value < min || value > max) {
        return {0, NumberStatus::OutOfRange};
    }
    return {value, NumberStatus::Ok};
}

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

// Six hexadecimal digits in either case, RRGGBB; nothing for anything else.
inline std::optional<TColor> ReadHexDigits(std::string_view text) {
    if (text.size() != 6) {
        return std::nullopt;
    }
    int channels[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        channels[i] = high * 16 + low;
    }
    return TColor::FromRgb(channels[0], channels[1], channels[2]);
}

// Whether `text` is one or more hexadecimal digits.
inline bool AllHex(std::string_view text) {
    for (const char c : text) {
        if (HexValue(c) < 0) {
            return false;
        }
    }
    return !text.empty();
}

// Whether `text` is one or more decimal digits.
inline bool AllDecimal(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !text.empty();
}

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
