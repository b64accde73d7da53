// Fuzzes the palette-file and colour-list reader with arbitrary bytes: text, and the binary
// formats (Adobe swatch exchange, Photoshop swatches, colour tables) it tells by content. The
// first byte chooses how the rest is handed out after its first 4 KiB (in pieces of 1 to 256
// bytes, or all at once), and the entries must be the same as when it comes all at once:
// lines and swatches that cross a refill read the same. (The first 4 KiB come whole, as from
// a file: a live stream is judged on its first line alone.) Every entry must keep to its
// form: line numbers rising, one-line reasons, names without line ends or NUL bytes and no
// longer than a line and in UTF-8, and the end staying the end.
#include "palettefiles/PaletteReader.h"
#include "palettefiles/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "palette reader check failed: %s\n", what);
        std::abort();
    }
}

// Every entry as text, checked on the way.
std::vector<std::string> ReadAll(std::string_view input, std::size_t chunk) {
    std::size_t offset = 0;
    palettefiles::PaletteReader reader([&](char* buffer, std::size_t size) {
        const std::size_t piece = offset == 0 ? palettefiles::kSniffLength : chunk;
        const std::size_t count = std::min({size, piece, input.size() - offset});
        std::memcpy(buffer, input.data() + offset, count);
        offset += count;
        return static_cast<std::ptrdiff_t>(count);
    });
    std::vector<std::string> entries;
    std::size_t lastLine = 0;
    for (;;) {
        const palettefiles::Entry entry = reader.Next();
        if (const auto* color = std::get_if<palettefiles::PaletteColor>(&entry)) {
            Check(color->line > lastLine, "line numbers rise");
            lastLine = color->line;
            Check(color->color.value <= 0xFFFFFF, "a colour is plain RGB");
            Check(color->name.size() <= palettefiles::kMaxLineLength, "a name fits in a line");
            Check(color->name.find_first_of(std::string_view("\n\0", 2)) == std::string::npos,
                  "a name holds no line end or NUL byte");
            const palettefiles::Utf8Check utf8 = palettefiles::CheckUtf8(color->name);
            Check(utf8.valid && !utf8.cutAtEnd, "a name is UTF-8");
            entries.push_back(std::to_string(color->line) + " " +
                              std::to_string(color->color.value) + " " + color->name);
        } else if (const auto* error = std::get_if<palettefiles::LineError>(&entry)) {
            Check(error->line > lastLine, "line numbers rise");
            lastLine = error->line;
            Check(!error->reason.empty() && error->reason.size() < 200, "a reason is short");
            Check(error->reason.find('\n') == std::string::npos, "a reason is one line");
            entries.push_back(std::to_string(error->line) + ": " + error->reason);
        } else if (const auto* notPalette = std::get_if<palettefiles::NotAPalette>(&entry)) {
            Check(!notPalette->reason.empty() && notPalette->reason.size() < 200 &&
                      notPalette->reason.find('\n') == std::string::npos,
                  "a reason is one short line");
            Check(std::holds_alternative<palettefiles::EndOfInput>(reader.Next()),
                  "nothing follows a refusal");
            entries.push_back("not a palette: " + notPalette->reason);
            return entries;
        } else {
            Check(std::holds_alternative<palettefiles::EndOfInput>(entry), "no read failure");
            Check(std::holds_alternative<palettefiles::EndOfInput>(reader.Next()),
                  "the end stays the end");
            return entries;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t chunk = data[0] == 0 ? size : data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    Check(ReadAll(input, chunk) == ReadAll(input, input.size() + 1),
          "pieces read the same as the whole");
    return 0;
}
