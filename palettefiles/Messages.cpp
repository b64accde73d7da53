#include "palettefiles/Messages.h"

#include <algorithm>

namespace palettefiles {

std::string SwatchName(std::size_t number, std::string_view name) {
    return name.empty() ? "swatch " + std::to_string(number) : "swatch " + Quoted(name);
}

std::string Quoted(std::string_view text) {
    constexpr std::size_t kLongest = 32;
    std::string quoted = "'";
    quoted += text.substr(0, Utf8CutPoint(text, kLongest)); // not inside a character
    // A name from a binary or XML palette may hold a line end; a message stays one line.
    std::replace_if(
        quoted.begin(), quoted.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
    if (text.size() > kLongest) {
        quoted += "...";
    }
    return quoted + "'";
}

std::string NotUtf8(Encoding encoding) {
    return encoding == Encoding::Latin1 ? "not UTF-8 text (it looks like Latin-1)"
                                        : "not UTF-8 text (it looks like UTF-16)";
}

} // namespace palettefiles
