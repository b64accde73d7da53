/*
 * Turns the remembered folders into text and back, and derives a mixing sheet's file name from a
 * picture's. FoldersText and ReadFoldersText both walk kKeys, so a setting added to that table is
 * written and read without further code. Reading stops at the first line it refuses and then gives
 * a problem instead of any folders.
 */
#include "workspace/Folders.h"

#include "common/TextLines.h"

#include <utility>
#include <vector>

namespace workspace {

namespace {

constexpr std::string_view kHeading = "Tintavo folders 1";

constexpr std::pair<std::string_view, std::string RememberedFolders::*> kKeys[] = {
    {"pictures", &RememberedFolders::pictures},
    {"sheets", &RememberedFolders::sheets},
};

// A line break inside a path would end its line early, and the rest would be read as another
// setting.
bool OnOneLine(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

} // namespace

std::string FoldersText(const RememberedFolders& folders) {
    std::string text = std::string(kHeading) + "\n";
    for (const auto& [key, member] : kKeys) {
        const std::string& folder = folders.*member;
        if (!folder.empty() && OnOneLine(folder)) {
            text.append(key).append(" ").append(folder).append("\n");
        }
    }
    return text;
}

ReadFolders ReadFoldersText(std::string_view text) {
    if (text.size() > kLongestFoldersText) {
        return {std::nullopt, "It is far longer than a list of folders is."};
    }
    const std::vector<std::string_view> lines = TextLines(text);
    if (lines.empty() || lines.front() != kHeading) {
        return {std::nullopt, "It is not a list of folders."};
    }
    RememberedFolders folders;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) {
            continue;
        }
        // Split at the first space only, so a path keeps its own: "sheets /home/ana/My Sheets"
        // gives "/home/ana/My Sheets". Without a space the whole line is the key and the value is
        // empty.
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        for (const auto& [known, member] : kKeys) {
            if (key != known) {
                continue;
            }
            if (value.empty() || value.find('\0') != std::string_view::npos) {
                return {std::nullopt, "Line " + std::to_string(i + 1) + " names no folder."};
            }
            // A key given twice keeps its last folder.
            folders.*member = std::string(value);
        }
    }
    return {std::move(folders), {}};
}

std::string SheetFileNameFor(std::string_view pictureFile) {
    const std::size_t slash = pictureFile.find_last_of('/');
    std::string_view name =
        slash == std::string_view::npos ? pictureFile : pictureFile.substr(slash + 1);
    if (name.empty()) {
        return {};
    }
    // A name that starts with its only dot (".jpg") has no suffix to replace.
    const std::size_t dot = name.find_last_of('.');
    // "EveningGlow" has no dot and stays whole, giving "EveningGlow.gpl".
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name) + ".gpl";
}

} // namespace workspace
