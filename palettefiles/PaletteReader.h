#pragma once

#include "palettefiles/Entries.h"
#include "palettefiles/Messages.h"
#include "palettefiles/Numbers.h"

#include <memory>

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
// that is not text (a NUL byte, or control characters among bytes that are not UTF-8, in its
// first 4 KiB) and is none of the binary formats, or that is plainly another format, is
// refused as a whole with one NotAPalette. So is text in another encoding (Latin-1, UTF-16)
// until a colour of it has been handed out; after that, a last LineError ends it. XML in any
// encoding goes to the container reader, which reads the encoding it declares.
// Each format has its reader in a file of its own (FormatReader.h). Standard library only.
namespace palettefiles {

class ByteInput;
class FormatReader;

class PaletteReader {
public:
    // Without a ContainerReader, ZIP and XML files are refused as not palettes. `seek`, when
    // the source is a file that allows it, lets a ZIP be read in place.
    explicit PaletteReader(ByteSource source, ContainerReader containers = {},
                           SeekFunction seek = {});
    ~PaletteReader();
    PaletteReader(PaletteReader&&) noexcept;
    PaletteReader& operator=(PaletteReader&&) noexcept;

    // The next colour or bad line (for binary formats, "line" counts the swatches). After
    // the last comes EndOfInput (or ReadFailed when the source fails), and the same again on
    // every later call.
    Entry Next();

    bool IsGimpPalette() const;

    // What the entries' `line` counts, once the first entry has told the format: lines, or
    // the swatches of a binary palette (and of Procreate's). Messages say which
    // (EntryPlace, NotShownCount).
    Counting Counts() const { return counts_; }

private:
    enum class State { Unknown, Format, Container, Done };

    Entry Start();
    Entry NextContained();
    Entry Finished(Entry last);

    ContainerReader containers_;
    std::unique_ptr<ByteInput> input_;
    State state_ = State::Unknown;
    bool doneFailed_ = false;
    Counting counts_ = Counting::Lines;
    std::unique_ptr<FormatReader> format_;
    // Last, so that it goes first: it reads through the input.
    std::unique_ptr<ContainerEntries> contained_;
};

} // namespace palettefiles
