#pragma once

#include "palettefiles/Entries.h"

#include <memory>

// The palette formats that come in containers, read with libraries the core does not link:
// - Krita palettes (.kpl): a ZIP (libzip) holding colorset.xml (libxml2); RGB swatches in
//   sRGB, Lab and grey are converted, CMYK and other spaces named and skipped;
// - Procreate swatches (.swatches): a ZIP holding Swatches.json (Boost.JSON), HSB colours in
//   sRGB; swatches in another colour space are skipped;
// - LibreOffice palettes (.soc): XML, "#RRGGBB" colours with their names.
// Each is read as a stream, a piece at a time, in memory that does not grow with the palette:
// a ZIP in place when the input can seek. Pass OpenContainer to a palettefiles::PaletteReader.
namespace palettecontainers {

std::unique_ptr<palettefiles::ContainerEntries> OpenContainer(palettefiles::ContainerKind kind,
                                                              palettefiles::ByteSource read,
                                                              palettefiles::SeekFunction seek);

} // namespace palettecontainers
