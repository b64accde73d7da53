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

std::string EntryPlace(Counting counting, std::size_t line) {
    std::string place = ":";
    if (counting == Counting::Lines) {
        // Appended, not added up: GCC 12 at -O3 takes operator+ on a one-character literal and
        // a temporary for an overlapping copy (-Werror=restrict, GCC bug 105329).
        place.append(std::to_string(line)).append(":");
    }
    return place + ' ';
}

std::string NotShownCount(Counting counting, std::size_t more, std::size_t all) {
    if (counting == Counting::Swatches) {
        return std::to_string(more) + " more swatch" + (more == 1 ? "" : "es") +
               " skipped, not shown (" + std::to_string(all) + " in all)";
    }
    return std::to_string(more) + " more line" + (more == 1 ? "" : "s") +
           " that are not colours, not shown (" + std::to_string(all) + " in all)";
}

std::string NotUtf8(Encoding encoding) {
    return encoding == Encoding::Latin1 ? "not UTF-8 text (it looks like Latin-1)"
                                        : "not UTF-8 text (it looks like UTF-16)";
}

} // namespace palettefiles
