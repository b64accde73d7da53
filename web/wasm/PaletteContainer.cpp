// Whether a palette file is one of those in containers (a ZIP: Krita's or Procreate's
// palettes; XML: LibreOffice's), told by its first bytes as the core's reader tells them: the
// page then reads it with the containers' module (Containers.cpp), which it fetches only then.
#include "palettefiles/Entries.h"
#include "palettefiles/Recognise.h"

#include <cstddef>
#include <string_view>

#define TV_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

// How many of a file's first bytes tell whether it is a container.
TV_EXPORT(tv_palette_head_length) std::size_t tv_palette_head_length() {
    return palettefiles::kSniffLength;
}

// `size` bytes at `data`: the file's first tv_palette_head_length() bytes, or the whole file
// when it is shorter (`whole` nonzero). 1 for a container, 0 for any other file.
TV_EXPORT(tv_palette_container)
int tv_palette_container(const char* data, std::size_t size, int whole) {
    const palettefiles::Format format =
        palettefiles::Recognise(std::string_view(data, size), whole != 0).format;
    return format == palettefiles::Format::Zip || format == palettefiles::Format::Xml ? 1 : 0;
}
