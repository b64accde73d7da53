// Fuzzes the readers of the palettes that come in containers (Krita's and Procreate's ZIPs,
// LibreOffice's XML) with arbitrary bytes; the first byte chooses ZIP or XML. Whatever the
// archive or the document claims, the reader must return within the fuzzer's time and memory
// limits, and its entries must keep to their form: a refusal alone and in one short line,
// plain RGB colours, names no longer than a line, and one-line reasons.
#include "palettecontainers/ContainerReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "container reader check failed: %s\n", what);
        std::abort();
    }
}

bool OneShortLine(const std::string& text) {
    return !text.empty() && text.size() < 300 && text.find('\n') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto kind =
        data[0] & 1 ? palettefiles::ContainerKind::Zip : palettefiles::ContainerKind::Xml;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<palettefiles::Entry> entries =
        palettecontainers::ReadContainer(kind, std::string(bytes));
    for (const palettefiles::Entry& entry : entries) {
        if (const auto* color = std::get_if<palettefiles::PaletteColor>(&entry)) {
            Check(color->color.value <= 0xFFFFFF, "a colour is plain RGB");
            Check(color->name.size() <= palettefiles::kMaxLineLength, "a name fits in a line");
        } else if (const auto* error = std::get_if<palettefiles::LineError>(&entry)) {
            Check(OneShortLine(error->reason), "a reason is one short line");
        } else if (const auto* refusal = std::get_if<palettefiles::NotAPalette>(&entry)) {
            Check(entries.size() == 1, "a refusal comes alone");
            Check(OneShortLine(refusal->reason), "a refusal is one short line");
        } else {
            Check(false, "only colours, skipped swatches and refusals");
        }
    }
    return 0;
}
