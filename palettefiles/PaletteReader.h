#pragma once

#include "common/TColor.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Palette files and colour lists, read as a stream, line by line, in constant memory:
// - a GIMP palette, recognised by its first line "GIMP Palette": "Name:" and "Columns:"
//   lines, "#" comments, and colour lines "R G B" followed by an optional name;
// - anything else is a plain list, one colour a line as "#RRGGBB", "RRGGBB", "R G B" or
//   "R,G,B", with blank lines and "#" comments skipped.
// A UTF-8 byte-order mark, CRLF line ends and spaces or tabs around a line are allowed.
// Standard library only.
namespace palettefiles {

// The longest line read, in bytes before its line end. A longer line is reported and skipped
// without being kept, so a line of any length (or a file without line ends) costs no memory.
inline constexpr std::size_t kMaxLineLength = 4096;

// Fills `buffer` with 1 to `size` bytes of the input and returns how many; 0 at the end of
// the input, -1 when it cannot be read.
using ByteSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

// A colour of the input, with its name in the palette (the bytes as written: not checked to
// be UTF-8; empty when the line gives none).
struct PaletteColor {
    std::size_t line = 0;
    TColor color;
    std::string name;
};

// A line that is not a colour: why, in one line. Parts of the line quoted in it are cut
// short but otherwise as written.
struct LineError {
    std::size_t line = 0;
    std::string reason;
};

// The source reported that the input cannot be read.
struct ReadFailed {};

struct EndOfInput {};

using Entry = std::variant<PaletteColor, LineError, ReadFailed, EndOfInput>;

class PaletteReader {
public:
    explicit PaletteReader(ByteSource source);

    // The next colour or bad line. After the last comes EndOfInput (or ReadFailed when the
    // source fails), and the same again on every later call.
    Entry Next();

    bool IsGimpPalette() const { return format_ == Format::Gimp; }

private:
    enum class Format { Unknown, Gimp, List };
    enum class LineStatus { Line, TooLong, End, Failed };

    LineStatus NextLine();
    bool Refill();

    ByteSource source_;
    Format format_ = Format::Unknown;
    std::unique_ptr<char[]> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool sourceEnded_ = false;
    bool sourceFailed_ = false;
    std::size_t lineNumber_ = 0;
    std::string spanning_;  // a line that crosses the end of the buffer
    std::string_view line_; // the current line, in buffer_ or spanning_
};

// The pieces of a colour line, which the command line reads in its arguments too.

// `text` in single quotes, cut to its first 32 bytes ("..." follows a cut): how a message
// quotes a piece of input.
std::string Quoted(std::string_view text);

// A whole number in plain decimal digits. A leading minus is read, so that "-1" counts as out
// of range rather than as no number; a plus sign, spaces or a fraction make no number.
enum class NumberStatus { Ok, NotWhole, OutOfRange };
struct WholeNumber {
    int value = 0;
    NumberStatus status = NumberStatus::NotWhole;
};
WholeNumber ReadWholeNumber(std::string_view text, int min, int max);

// Six hexadecimal digits in either case, RRGGBB; nothing for anything else.
std::optional<TColor> ReadHexDigits(std::string_view text);

} // namespace palettefiles
