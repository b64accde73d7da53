#pragma once

#include <string>
#include <string_view>

// Text from the input (names, arguments, file names) as it may reach a terminal.
namespace cli {

// `text` with '?' in place of everything a terminal could take as a command or that could
// disguise the line: C0 controls and DEL, C1 controls (U+0080..U+009F, among them U+009B,
// the one-character CSI), bytes that are not UTF-8 (raw 0x80..0x9F among them), and the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069). Every
// other character is kept as it is.
std::string TerminalSafe(std::string_view text);

} // namespace cli
