#pragma once

#include "palettecontainers/PieceParser.h"

#include <memory>

// The palettes written as XML, parsed as a stream (libxml2's SAX2 push parser): nothing of the
// document is kept but the swatch being read.
namespace palettecontainers {

// A LibreOffice palette: <office:color-table> of
// <draw:color draw:name=".." draw:color="#RRGGBB"/>, anywhere below the root.
std::unique_ptr<PieceParser> LibreOfficeParser();

// Krita's colorset.xml: ColorSetEntry elements (in groups or not), each with one colour element
// named after its model: RGB in sRGB, Lab and grey are read, CMYK and other spaces skipped.
std::unique_ptr<PieceParser> KritaParser();

} // namespace palettecontainers
