// The palette file's entries as both web modules hand them to the page, which reads a palette
// through either with the same code (web/src/core.ts and containersWorker.ts).
#include "web/wasm/PaletteEntries.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <variant>

#define TV_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

namespace webpalette {

PaletteFile paletteFile;

void StartPaletteFile(const char* data, std::size_t size) {
    paletteFile.reader.reset();
    paletteFile.data = data;
    paletteFile.size = size;
    paletteFile.position = 0;
    paletteFile.entry = palettefiles::EndOfInput{};
}

std::ptrdiff_t ReadPaletteFile(char* buffer, std::size_t wanted) {
    const std::size_t count = std::min(wanted, paletteFile.size - paletteFile.position);
    if (count > 0) { // no bytes at all after the reading ends: data is then null
        std::memcpy(buffer, paletteFile.data + paletteFile.position, count);
    }
    paletteFile.position += count;
    return static_cast<std::ptrdiff_t>(count);
}

} // namespace webpalette

namespace {

using webpalette::paletteFile;

// The colour's name, the line's message or what the input looks like instead of a palette.
std::string_view EntryText() {
    if (const auto* color = std::get_if<palettefiles::PaletteColor>(&paletteFile.entry)) {
        return color->name;
    }
    if (const auto* error = std::get_if<palettefiles::LineError>(&paletteFile.entry)) {
        return error->reason;
    }
    if (const auto* notPalette = std::get_if<palettefiles::NotAPalette>(&paletteFile.entry)) {
        return notPalette->reason;
    }
    return {};
}

} // namespace

// The next entry: 1 a colour, 2 a line (or swatch) that is not one, 3 the input is not a
// palette at all (its text says why; the end follows), 0 the end.
TV_EXPORT(tv_palette_file_next) int tv_palette_file_next() {
    if (!paletteFile.reader) {
        return 0;
    }
    paletteFile.entry = paletteFile.reader->Next();
    if (std::holds_alternative<palettefiles::PaletteColor>(paletteFile.entry)) {
        return 1;
    }
    if (std::holds_alternative<palettefiles::LineError>(paletteFile.entry)) {
        return 2;
    }
    if (std::holds_alternative<palettefiles::NotAPalette>(paletteFile.entry)) {
        return 3;
    }
    return 0;
}

// The entry's line number (or swatch, in a binary palette or Procreate's).
TV_EXPORT(tv_entry_line) std::size_t tv_entry_line() {
    if (const auto* color = std::get_if<palettefiles::PaletteColor>(&paletteFile.entry)) {
        return color->line;
    }
    if (const auto* error = std::get_if<palettefiles::LineError>(&paletteFile.entry)) {
        return error->line;
    }
    return 0;
}

// The colour of a colour entry, as 0xRRGGBB.
TV_EXPORT(tv_entry_color) std::uint32_t tv_entry_color() {
    const auto* entry = std::get_if<palettefiles::PaletteColor>(&paletteFile.entry);
    const TColor color = entry ? entry->color : clBlack;
    return static_cast<std::uint32_t>(color.Red() << 16 | color.Green() << 8 | color.Blue());
}

// The entry's text (the colour's name, the line's message or why the input is no palette): its
// bytes, and their count.
TV_EXPORT(tv_entry_text) const char* tv_entry_text() {
    return EntryText().data();
}

TV_EXPORT(tv_entry_text_length) std::size_t tv_entry_text_length() {
    return EntryText().size();
}
