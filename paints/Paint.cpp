/*
 * Finds a tube by a loosely typed name: FindTube tries SameName on each paint's shown name and
 * key, and returns the first paint that matches, or nothing.
 */
#include "paints/Paint.h"

namespace paints {

namespace {

// The next character of a name that counts, lower-cased, from `at`; 0 at the end.
char NextCounted(std::string_view name, std::size_t& at) {
    while (at < name.size()) {
        const char c = name[at++];
        if (c == ' ' || c == '-' || c == '_') {
            continue;
        }
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return 0;
}

} // namespace

bool SameName(std::string_view first, std::string_view second) {
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        // i and j advance separately, since one name may skip separators the other lacks.
        const char a = NextCounted(first, i);
        const char b = NextCounted(second, j);
        if (a != b) {
            return false;
        }
        // Equal and 0 means that both names ended together.
        if (a == 0) {
            return true;
        }
    }
}

std::optional<int> FindTube(const PaintSet& set, std::string_view name) {
    for (std::size_t i = 0; i < set.paints.size(); ++i) {
        if (SameName(set.paints[i].name, name) || SameName(set.paints[i].key, name)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

} // namespace paints
