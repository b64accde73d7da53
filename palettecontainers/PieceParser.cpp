#include "palettecontainers/PieceParser.h"

#include "palettefiles/Utf8.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

namespace palettecontainers {

std::string Name(std::string_view text) {
    return std::string(
        text.substr(0, palettefiles::Utf8CutPoint(text, palettefiles::kMaxLineLength)));
}

std::string TooLarge() {
    return "it is larger than " + std::to_string(palettefiles::kMaxContainerSize >> 20) +
           " MiB, more than a palette of this kind holds";
}

std::string OutOfMemory() {
    return "it needs more memory than there is to read";
}

std::optional<double> ReadNumber(std::string_view text) {
    // strtod's leading white space and plus sign, which from_chars does not take.
    const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(first);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    std::chars_format format = std::chars_format::general;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        format = std::chars_format::hex;
        text.remove_prefix(2);
    }
    double value = 0;
#if defined(__cpp_lib_to_chars)
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, format);
#else
    // A C++ library without from_chars for doubles (WebAssembly's, for the web edition) has
    // strtod read the same text, there in the C locale only; what it takes besides (white space
    // or a sign after "0x") is refused first.
    const char* end = text.data() + text.size();
    std::errc error = std::errc();
    if (!text.empty() && text.front() != '+' && text.front() != '-' &&
        text.find_first_of(" \t\n\v\f\r") == std::string_view::npos) {
        const std::string copy = (format == std::chars_format::hex ? "0x" : "") + std::string(text);
        char* stop = nullptr;
        errno = 0;
        value = std::strtod(copy.c_str(), &stop);
        const std::size_t prefix = format == std::chars_format::hex ? 2 : 0;
        const auto read = static_cast<std::size_t>(stop - copy.c_str());
        end = text.data() + (read >= prefix ? read - prefix : 0);
        error = errno == ERANGE ? std::errc::result_out_of_range : std::errc();
    } else {
        end = text.data();
    }
#endif
    if (end != text.data() + text.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range) || value != value) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        // As strtod: beyond the largest double is infinite, below the smallest is 0.
        const std::size_t exponent =
            text.find_last_of(format == std::chars_format::hex ? "pP" : "eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() &&
                          text[exponent + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::string OneLine(std::string_view message) {
    message = message.substr(0, message.find_first_of("\r\n"));
    while (!message.empty() && message.back() == ' ') {
        message.remove_suffix(1);
    }
    constexpr std::size_t kLongest = 120;
    if (message.size() <= kLongest) {
        return std::string(message);
    }
    return std::string(message.substr(0, palettefiles::Utf8CutPoint(message, kLongest))) + "...";
}

} // namespace palettecontainers
