// The palette file being read, as both of the web edition's modules hold it: the core
// (Interface.cpp) and the containers' module (Containers.cpp) each start a reading their own
// way and then hand the page its entries through the same functions (PaletteEntries.cpp).
#pragma once

#include "palettefiles/PaletteReader.h"

#include <cstddef>
#include <optional>

namespace webpalette {

// A palette file being read: its bytes (held by the page's buffer), where the reader is in
// them, and the reader.
struct PaletteFile {
    const char* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    std::optional<palettefiles::PaletteReader> reader;
    palettefiles::Entry entry = palettefiles::EndOfInput{};
};
extern PaletteFile paletteFile;

// Ends any earlier reading and holds `size` bytes at `data` for the next one, which the caller
// then starts by making paletteFile.reader.
void StartPaletteFile(const char* data, std::size_t size);

// Copies up to `wanted` of the file's next bytes into `buffer`; returns how many (0 at the end).
std::ptrdiff_t ReadPaletteFile(char* buffer, std::size_t wanted);

} // namespace webpalette
