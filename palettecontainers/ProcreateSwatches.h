#pragma once

#include "palettecontainers/PieceParser.h"

#include <memory>

namespace palettecontainers {

// Procreate's Swatches.json: a palette (or a list of them) whose swatches are HSB fractions in
// sRGB, or null for an empty place. Parsed as a stream of events (Boost.JSON's incremental
// parser), without building the document.
std::unique_ptr<PieceParser> ProcreateParser();

} // namespace palettecontainers
