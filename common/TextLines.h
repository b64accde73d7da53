#pragma once

#include <string_view>
#include <vector>

// The lines of a small text (a settings file's), split at LF, a CR before it taken off: the
// views point into `text`. A last line without its LF counts; an empty text has none.
inline std::vector<std::string_view> TextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}
