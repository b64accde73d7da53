// The web edition's second module: palette files read as tintavo-mix reads them, containers
// included (Krita's .kpl and Procreate's .swatches ZIPs, LibreOffice's .soc XML), by the same
// palettefiles/ and palettecontainers/ code, linked with zlib, libzip and libxml2 built for
// wasm32 by scripts/wasm-libs and Boost.JSON header-only. The page fetches it only when such a
// file is opened (the core's tv_palette_container tells), so the first palette does not wait
// for it.
//
// Its palette functions are the core module's (Interface.cpp): the page reads a palette
// through either with the same code. The file's bytes stay in the page's buffer, and a ZIP is
// read in place, seeking in that buffer: the module's memory holds the file, one piece of its
// palette and that piece's entries. Its memory has a fixed bound (CMakeLists.txt); reaching it
// ends the module, which the page reports as memory running out.
#include "palettecontainers/ContainerReader.h"
#include "palettecontainers/PieceParser.h"
#include "palettefiles/PaletteReader.h"
#include "web/wasm/PaletteEntries.h"

#include <boost/throw_exception.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#define TV_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

// Boost is built without exceptions here: what it would throw (never on the paths the reader
// takes, which report errors through error codes) ends the module.
namespace boost {
void throw_exception(const std::exception&) {
    std::abort();
}
void throw_exception(const std::exception&, const boost::source_location&) {
    std::abort();
}
} // namespace boost

namespace {

using webpalette::paletteFile;

std::int64_t SeekFile(std::int64_t offset, palettefiles::SeekFrom from) {
    const std::int64_t size = static_cast<std::int64_t>(paletteFile.size);
    const std::int64_t at = from == palettefiles::SeekFrom::Start ? offset : size + offset;
    if (at < 0 || at > size) {
        return -1;
    }
    paletteFile.position = static_cast<std::size_t>(at);
    return at;
}

} // namespace

TV_EXPORT(tv_alloc) std::uint8_t* tv_alloc(std::size_t size) {
    return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

TV_EXPORT(tv_free) void tv_free(std::uint8_t* buffer) {
    std::free(buffer);
}

// Starts reading a palette file from `size` bytes at `data`, which stay in place until the
// reading ends. Any earlier reading ends.
TV_EXPORT(tv_palette_file_open) void tv_palette_file_open(const char* data, std::size_t size) {
    webpalette::StartPaletteFile(data, size);
    paletteFile.reader.emplace(webpalette::ReadPaletteFile, palettecontainers::OpenContainer,
                               SeekFile);
}

// What the entries' lines count, once the first entry has told the format: 0 the file's lines,
// 1 the swatches of a binary palette or of Procreate's (the table's tv_table_begin takes it).
TV_EXPORT(tv_palette_file_counting) int tv_palette_file_counting() {
    return paletteFile.reader && paletteFile.reader->Counts() == palettefiles::Counting::Swatches
               ? 1
               : 0;
}

// Why a file is given up when memory runs out while it is read: the page reads it once, as the
// module starts, and says it if a reading ends the module (its memory is bounded).
TV_EXPORT(tv_out_of_memory_text) const char* tv_out_of_memory_text() {
    static const std::string text = palettecontainers::OutOfMemory();
    return text.c_str();
}
