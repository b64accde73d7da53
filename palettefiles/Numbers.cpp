/*
 * Reads numbers from palette text strictly: the whole view has to match, and a mismatch comes back
 * as a status, an empty optional or false.
 */
#include "palettefiles/Numbers.h"

#include <algorithm>
#include <charconv>

namespace palettefiles {

WholeNumber ReadWholeNumber(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12a" leaves end short of the text
    // and is NotWhole. An overflowing number still moves end past its digits and goes on to the
    // range test.
    if (text.empty() || text.front() == '+' || end != text.data() + text.size() ||
        (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return {0, NumberStatus::NotWhole};
    }
    // On overflow value stays 0, which may lie within min..max, so the error is tested as well.
    if (error == std::errc::result_out_of_range || value < min || value > max) {
        return {0, NumberStatus::OutOfRange};
    }
    return {value, NumberStatus::Ok};
}

std::optional<TColor> ReadHexDigits(std::string_view text) {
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

bool AllHex(std::string_view text) {
    // all_of is true for an empty range, hence the separate test.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return HexValue(c) >= 0; });
}

bool AllDecimal(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace palettefiles
