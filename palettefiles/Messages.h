#pragma once

#include "palettefiles/Entries.h"
#include "palettefiles/Utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

// How the readers' messages quote the input, shared by palettefiles/ and palettecontainers/
// and by the command line, which quotes its arguments alike. Standard library only.
namespace palettefiles {

// `text` in single quotes, cut to at most its first 32 bytes, between characters ("..."
// follows a cut), line ends shown as '?': how a message quotes a piece of input.
std::string Quoted(std::string_view text);

// How a message names a swatch of a palette: by its name, quoted, or by its number when it
// has none.
std::string SwatchName(std::size_t number, std::string_view name);

// Where an entry of a palette is, as a message puts it between the file's name and the
// reason: ":12: " for a line ("FILE:12: reason"); for a swatch ": ", as a swatch's reason
// names the swatch itself ("FILE: swatch 'Ink' is CMYK: skipped").
std::string EntryPlace(Counting counting, std::size_t line);

// The line that counts the bad entries not reported one by one, after the file's name:
// "480 more lines that are not colours, not shown (500 in all)", or "... more swatches
// skipped ..." for the formats that count swatches.
std::string NotShownCount(Counting counting, std::size_t more, std::size_t all);

// Why a text in another encoding is not read: "not UTF-8 text (it looks like Latin-1)".
std::string NotUtf8(Encoding encoding);

} // namespace palettefiles
