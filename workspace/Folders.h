#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The folders the extended mode remembers between runs: where the last picture was opened
// from, and where the last mixing sheet was saved or opened. Kept as a small text, a line a
// setting:
//   Tintavo folders 1
//   pictures /home/ana/Photos
//   sheets /home/ana/Sheets
// A folder not yet known is left out. Paths are UTF-8, as the file system gives them.
namespace workspace {

struct RememberedFolders {
    std::string pictures;
    std::string sheets;

    bool operator==(const RememberedFolders&) const = default;
};

inline constexpr std::size_t kLongestFoldersText = 16 * 1024;

// The folders as text. A folder whose name cannot stand on one line (it holds a line break)
// is left out, as not known.
std::string FoldersText(const RememberedFolders& folders);

// The folders a text holds; without them, why (a sentence: the text is damaged, or is not a
// list of folders). Lines of settings not known here are passed over, so that a later version's
// file still gives the folders.
struct ReadFolders {
    std::optional<RememberedFolders> folders;
    std::string problem;
};
ReadFolders ReadFoldersText(std::string_view text);

// The file name a mixing sheet is first offered under when its colours come from the picture
// file `pictureFile` (a name or a path): the picture's name with ".gpl" in place of its last
// suffix ("EveningGlow.jpg" gives "EveningGlow.gpl", "walk.2024.png" "walk.2024.gpl"). Empty
// for an empty name.
std::string SheetFileNameFor(std::string_view pictureFile);

} // namespace workspace
