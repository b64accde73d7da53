#pragma once

#include "palettefiles/ByteInput.h"
#include "palettefiles/Entries.h"

#include <memory>

// The reader of one format, behind the PaletteReader that tells the format by the content.
// Standard library only.
namespace palettefiles {

class FormatReader {
public:
    virtual ~FormatReader() = default;

    // The next colour or bad line (or swatch); after the last, what ends the input
    // (EndOfInput, ReadFailed or NotAPalette), after which it is not called again.
    virtual Entry Next() = 0;

    virtual bool IsGimpPalette() const { return false; }

    // Adobe's formats count swatches; the text formats override this.
    virtual Counting Counts() const { return Counting::Swatches; }
};

// The text formats: a GIMP palette, told by its first line, or a list of colours.
std::unique_ptr<FormatReader> TextPaletteReader(ByteInput& input);

// Adobe's binary formats, read from the input's first byte: Adobe Swatch Exchange (.ase),
// Photoshop's swatches (.aco) and colour tables (.act, the input's whole length known).
std::unique_ptr<FormatReader> AseReader(ByteInput& input);
std::unique_ptr<FormatReader> AcoReader(ByteInput& input);
std::unique_ptr<FormatReader> ActReader(ByteInput& input);

} // namespace palettefiles
