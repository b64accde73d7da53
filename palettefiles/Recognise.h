#pragma once

#include <string>
#include <string_view>

// Telling the format of a palette file by its first bytes, never by its name. Standard library
// only.
namespace palettefiles {

enum class Format {
    Ase,     // Adobe Swatch Exchange
    Aco,     // Photoshop's swatches
    Act,     // an Adobe colour table
    Zip,     // a container: Krita's or Procreate's palettes
    Xml,     // a container: LibreOffice's palettes
    Text,    // a GIMP palette or a list of colours
    Refused, // no palette: `reason` says what it looks like
};

struct Recognised {
    Format format = Format::Text;
    std::string reason;
};

// The format of an input that starts with `head`: its first kSniffLength bytes or more, or
// fewer when they are the whole input (`whole`), or a first line of text that has arrived whole
// from a live stream.
Recognised Recognise(std::string_view head, bool whole);

// Whether `head` is enough to tell the format of a live stream: it holds a whole line, and
// what has arrived is text.
bool FirstLineDecides(std::string_view head);

} // namespace palettefiles
