#pragma once

#include <string>
#include <string_view>

// Text from the input (names, arguments, file names) as it may reach a terminal or a line of
// a file: tintavo-mix's text and CSV forms and messages, and the names of the mixing sheet.
namespace safetext {

// What a tab becomes: '?' in a message, which must stay one plain line; a space in the text
// form, where it only separates words; itself in CSV, where the field is quoted.
enum class TabAs { Question, Space, Kept };

// `text` with '?' in place of everything a terminal could take as a command or that could
// disguise the line: C0 controls and DEL, C1 controls (U+0080..U+009F, among them U+009B,
// the one-character CSI), bytes that are not UTF-8 (raw 0x80..0x9F among them), the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069), the
// characters that break a line (U+2028, U+2029) and the invisible ones that could hide text
// (U+00AD, U+200B, U+2060..U+2064, U+FEFF, U+FFFE and the tag characters U+E0000..U+E007F).
// A tab becomes what `tab` says. Every other character is kept as it is.
std::string TerminalSafe(std::string_view text, TabAs tab = TabAs::Question);

// `text` as TerminalSafe makes it, but on one line of a file whose fields a space or tab ends:
// every line break (LF, CR, CR LF, VT, FF, U+0085, U+2028, U+2029) and tab becomes one space,
// so that a name pasted over several lines keeps its words apart.
std::string OneLine(std::string_view text);

} // namespace safetext
