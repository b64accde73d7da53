#pragma once

#include "palettefiles/PaletteReader.h"

#include <string>
#include <vector>

// The palette formats that come in containers, read with libraries the core does not link:
// - Krita palettes (.kpl): a ZIP (libzip) holding colorset.xml (pugixml); RGB swatches in
//   sRGB, Lab and grey are converted, CMYK and other spaces named and skipped;
// - Procreate swatches (.swatches): a ZIP holding Swatches.json (nlohmann-json), HSB colours
//   in sRGB; swatches in another colour space are skipped;
// - LibreOffice palettes (.soc): XML, "#RRGGBB" colours with their names.
// Pass ReadContainer to a palettefiles::PaletteReader, which hands it the whole file.
namespace palettecontainers {

std::vector<palettefiles::Entry> ReadContainer(palettefiles::ContainerKind kind, std::string bytes);

} // namespace palettecontainers
