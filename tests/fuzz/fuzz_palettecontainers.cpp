// Fuzzes the readers of the palettes that come in containers (Krita's and Procreate's ZIPs,
// LibreOffice's XML) with arbitrary bytes; the first byte chooses ZIP or XML. Whatever the
// archive or the document claims, the reader must finish within the fuzzer's time and memory
// limits, and its entries must keep to their form: a refusal first, alone and in one short
// line, plain RGB colours, names in UTF-8 no longer than a line, one-line reasons, nothing after
// the line that says reading stops. The input is read twice, as a file that can seek, handed
// over whole, and as a pipe, a few bytes at a time: both must give the same entries.
#include "palettecontainers/ContainerReader.h"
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
        std::fprintf(stderr, "container reader check failed: %s\n", what);
        std::abort();
    }
}

bool OneShortLine(const std::string& text) {
    return !text.empty() && text.size() < 300 && text.find('\n') == std::string::npos;
}

// Every entry as text, checked on the way.
std::vector<std::string> ReadAll(palettefiles::ContainerKind kind, std::string_view input,
                                 bool seekable, std::size_t pieces) {
    std::size_t offset = 0;
    palettefiles::ByteSource read = [&](char* buffer, std::size_t size) {
        const std::size_t count = std::min({size, pieces, input.size() - offset});
        std::memcpy(buffer, input.data() + offset, count);
        offset += count;
        return static_cast<std::ptrdiff_t>(count);
    };
    palettefiles::SeekFunction seek;
    if (seekable) {
        seek = [&](std::int64_t to, palettefiles::SeekFrom from) {
            const std::int64_t at = from == palettefiles::SeekFrom::Start
                                        ? to
                                        : static_cast<std::int64_t>(input.size()) + to;
            if (at < 0 || at > static_cast<std::int64_t>(input.size())) {
                return std::int64_t{-1};
            }
            offset = static_cast<std::size_t>(at);
            return at;
        };
    }
    const auto entries = palettecontainers::OpenContainer(kind, read, seek);
    std::vector<std::string> read_entries;
    bool stopped = false; // a line has said that nothing more is read
    for (;;) {
        Check(read_entries.size() <= 2 * input.size() + 2, "the entries end");
        const palettefiles::Entry entry = entries->Next();
        if (const auto* color = std::get_if<palettefiles::PaletteColor>(&entry)) {
            Check(!stopped, "nothing after the line that says reading stops");
            Check(color->color.value <= 0xFFFFFF, "a colour is plain RGB");
            Check(color->name.size() <= palettefiles::kMaxLineLength, "a name fits in a line");
            const palettefiles::Utf8Check utf8 = palettefiles::CheckUtf8(color->name);
            Check(utf8.valid && !utf8.cutAtEnd, "a name is UTF-8");
            read_entries.push_back(std::to_string(color->line) + " " +
                                   std::to_string(color->color.value) + " " + color->name);
        } else if (const auto* error = std::get_if<palettefiles::LineError>(&entry)) {
            Check(!stopped, "nothing after the line that says reading stops");
            Check(OneShortLine(error->reason), "a reason is one short line");
            stopped = error->reason.ends_with("; nothing after this is read");
            read_entries.push_back(std::to_string(error->line) + ": " + error->reason);
        } else if (const auto* refusal = std::get_if<palettefiles::NotAPalette>(&entry)) {
            Check(read_entries.empty(), "a refusal comes first");
            Check(OneShortLine(refusal->reason), "a refusal is one short line");
            read_entries.push_back("refused: " + refusal->reason);
            break;
        } else {
            Check(std::holds_alternative<palettefiles::EndOfInput>(entry),
                  "only colours, skipped swatches, refusals and the end");
            break;
        }
    }
    return read_entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto kind =
        data[0] & 1 ? palettefiles::ContainerKind::Zip : palettefiles::ContainerKind::Xml;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string> whole = ReadAll(kind, input, true, input.size());
    const std::vector<std::string> piped = ReadAll(kind, input, false, 7);
    if (whole != piped) {
        for (const auto& [name, entries] :
             {std::pair{"whole", &whole}, std::pair{"piped", &piped}}) {
            std::fprintf(stderr, "%s:\n", name);
            for (const std::string& entry : *entries) {
                std::fprintf(stderr, "  %s\n", entry.c_str());
            }
        }
    }
    Check(whole == piped, "a file reads the same from a pipe, in pieces");
    return 0;
}
