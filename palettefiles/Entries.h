#pragma once

#include "common/TColor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

// What the readers of palette files hand out, and the bounds they keep to: the entries of a
// palette, the source of its bytes, and the interface of the container readers. Standard
// library only.
namespace palettefiles {

// The longest line read, in bytes without its line end (LF or CR LF). A longer line is reported and
// skipped without being kept, so a line of any length (or a file without line ends) costs no
// memory.
inline constexpr std::size_t kMaxLineLength = 4096;

// Fills `buffer` with 1 to `size` bytes of the input and returns how many; 0 at the end of
// the input, -1 when it cannot be read.
using ByteSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

enum class SeekFrom { Start, End };

// Moves where a ByteSource reads next, for an input that allows it (a file on disk): to `offset`
// bytes from the input's start, or from its end (`offset` is then 0 or less). Returns the new
// position from the input's start, or -1 when it cannot. A ZIP is read through it in place.
using SeekFunction = std::function<std::int64_t(std::int64_t offset, SeekFrom from)>;

// A colour of the input, with its name in the palette (UTF-8, at most kMaxLineLength bytes;
// empty when the palette gives none). In a GIMP palette, the comment on the line right above
// the colour's, without its "#" and the space after it, which a program may note things of
// the colour in.
struct PaletteColor {
    std::size_t line = 0;
    TColor color;
    std::string name;
    std::string comment = {};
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

// The input is not a palette at all: what it looks like instead ("it looks like JSON"), or
// why it was given up. Nothing more is read from it; EndOfInput follows.
struct NotAPalette {
    std::string reason;
};

using Entry = std::variant<PaletteColor, LineError, ReadFailed, EndOfInput, NotAPalette>;

// How many bad lines a front end reports one by one before it only counts them.
inline constexpr std::size_t kReportedLineErrors = 20;
// A text whose first this many lines are all bad (and none a colour) is given up.
inline constexpr std::size_t kLinesBeforeGivingUp = 100;
// How much of the input is looked at to tell text from binary data.
inline constexpr std::size_t kSniffLength = 4096;
// The largest container file (ZIP or XML) read, and the largest palette unpacked from a ZIP:
// they are read as streams, so this bounds the time a file may take, whatever it claims.
inline constexpr std::size_t kMaxContainerSize = 16 * 1024 * 1024;

// What the `line` of a palette's entries counts: the lines of a text or of XML, or the
// swatches of a binary palette and of Procreate's.
enum class Counting { Lines, Swatches };

enum class ContainerKind { Zip, Xml };

// The entries of a container, read one at a time: colours and skipped swatches, then
// EndOfInput (or ReadFailed when the input cannot be read); a NotAPalette, refusing the
// container, ends them too.
class ContainerEntries {
public:
    virtual ~ContainerEntries() = default;
    virtual Entry Next() = 0;
    virtual Counting Counts() const { return Counting::Lines; }
};

// Opens a container: `read` gives its bytes from the start (first those the PaletteReader has
// looked at, then the rest of its source), and `seek`, empty when the input cannot seek, moves
// where `read` goes on. Both stay usable as long as the entries.
using ContainerReader = std::function<std::unique_ptr<ContainerEntries>(
    ContainerKind, ByteSource read, SeekFunction seek)>;

} // namespace palettefiles
