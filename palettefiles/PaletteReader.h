#pragma once

#include "common/TColor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Palette files and colour lists, read as a stream in constant memory. The format is told by
// the content, never by the file's name:
// - a GIMP palette, recognised by its first line "GIMP Palette": "Name:" and "Columns:"
//   lines, "#" comments, and colour lines "R G B" followed by an optional name;
// - Adobe Swatch Exchange (starts "ASEF"): RGB, Lab and grey swatches are converted, CMYK
//   ones named and skipped;
// - Photoshop colour swatches (.aco, versions 1 and 2): RGB entries; others named and skipped;
// - Adobe colour tables (.act: 768 bytes of RGB, with an optional 4-byte count and
//   transparent index);
// - ZIP and XML containers (Krita, Procreate, LibreOffice palettes), handed on as a stream to a
//   ContainerReader when one is given (they need libraries the core does not link);
// - anything else that is text is a list, one colour a line as "#RRGGBB", "#RGB", "RRGGBB",
//   "AARRGGBB" (Paint.NET), "R G B" with an optional name (X11's rgb.txt) or "R,G,B", with
//   blank lines and lines starting "#", "!" or ";" skipped.
// A UTF-8 byte-order mark, CRLF line ends and spaces or tabs around a line are allowed. Input
// that is not text (a NUL byte or invalid UTF-8 in its first 4 KiB) and is none of the binary
// formats, or that is plainly another format, is refused as a whole with one NotAPalette.
// Standard library only.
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

enum class ContainerKind { Zip, Xml };

// The entries of a container, read one at a time: colours and skipped swatches, then
// EndOfInput (or ReadFailed when the input cannot be read); a NotAPalette, refusing the
// container, ends them too.
class ContainerEntries {
public:
    virtual ~ContainerEntries() = default;
    virtual Entry Next() = 0;
};

// Opens a container: `read` gives its bytes from the start (first those the PaletteReader has
// looked at, then the rest of its source), and `seek`, empty when the input cannot seek, moves
// where `read` goes on. Both stay usable as long as the entries.
using ContainerReader = std::function<std::unique_ptr<ContainerEntries>(
    ContainerKind, ByteSource read, SeekFunction seek)>;

class PaletteReader {
public:
    // Without a ContainerReader, ZIP and XML files are refused as not palettes. `seek`, when
    // the source is a file that allows it, lets a ZIP be read in place.
    explicit PaletteReader(ByteSource source, ContainerReader containers = {},
                           SeekFunction seek = {});

    // The next colour or bad line (for binary formats, "line" counts the swatches). After
    // the last comes EndOfInput (or ReadFailed when the source fails), and the same again on
    // every later call.
    Entry Next();

    bool IsGimpPalette() const { return gimp_; }

private:
    enum class Format { Unknown, Gimp, List, Act, Aco, Ase, Container, Done };
    enum class LineStatus { Line, TooLong, End, Failed };

    Entry Sniff();
    Entry NextText();
    Entry NextAct();
    Entry NextAco();
    Entry NextAse();
    Entry NextContained();
    Entry Finished(Entry last);
    LineStatus NextLine();
    bool Refill();
    bool ReadMore();
    // Copies the next `size` bytes of the input to `out` (or skips them when `out` is null);
    // false when the input ends or fails first.
    bool ReadBytes(unsigned char* out, std::size_t size);
    Entry EndOrFailure() const;

    ContainerReader containers_;
    std::size_t lastColorLine_ = 0;
    std::size_t badLines_ = 0;
    // Binary formats: how many swatches (or blocks) are left, and the one being read.
    std::size_t remaining_ = 0;
    std::size_t swatch_ = 0;
    int acoVersion_ = 0;
    std::vector<unsigned char> acoFirst_; // version 1's entries, used when no version 2 follows
    std::size_t acoFirstOffset_ = 0;
    int actTransparent_ = -1;
    std::vector<unsigned char> block_; // an ASE swatch, or an ACO name
    bool doneFailed_ = false;
    bool gimp_ = false;

    ByteSource source_;
    SeekFunction seek_;
    Format format_ = Format::Unknown;
    std::unique_ptr<char[]> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool sourceEnded_ = false;
    bool sourceFailed_ = false;
    std::size_t lineNumber_ = 0;
    std::string spanning_;  // a line that crosses the end of the buffer
    std::string_view line_; // the current line, in buffer_ or spanning_
    // Last, so that it goes first: it reads through the members above.
    std::unique_ptr<ContainerEntries> contained_;
};

// The pieces of a colour line, which the command line reads in its arguments too.

// `text` in single quotes, cut to its first 32 bytes ("..." follows a cut), line ends shown
// as '?': how a message quotes a piece of input.
std::string Quoted(std::string_view text);

// How a message names a swatch of a palette: by its name, quoted, or by its number when it
// has none.
std::string SwatchName(std::size_t number, std::string_view name);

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
