// Reading palette files of 10,000 colours in each format (the recipe aside), against reading
// a GIMP palette of the same colours in the same run; and the floor under the Krita palette's
// reader, what libzip and libxml2 take alone. Each file is made here, in memory (the
// ZIP archives through libzip, in a temporary file), and read from memory through the reader
// that tintavo-mix uses; the rate is colours a second.
//   bench_palettefiles                        the benchmarks (Google Benchmark's options)
//   bench_palettefiles --write DIRECTORY [COUNT...]
//                                             writes each file, with COUNT colours (1,000 and
//                                             10,000 when none is given), as COUNT-NAME, for
//                                             whole-process measurements
#include "palettecontainers/ContainerReader.h"
#include "palettefiles/PaletteReader.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <zip.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kColors = 10000;

// The colours of the files: spread over the RGB cube.
int Channel(int i, int which) {
    return (i * (which == 0 ? 37 : which == 1 ? 91 : 151) + which * 11) & 0xFF;
}

std::string Name(int i) {
    return "Colour " + std::to_string(i);
}

void Be16(std::string& out, unsigned value) {
    out += static_cast<char>(value >> 8 & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

void Be32(std::string& out, std::uint32_t value) {
    Be16(out, value >> 16);
    Be16(out, value & 0xFFFF);
}

void Utf16(std::string& out, const std::string& ascii) {
    for (const char c : ascii) {
        Be16(out, static_cast<unsigned char>(c));
    }
    Be16(out, 0);
}

std::string Gimp(int count) {
    std::string out = "GIMP Palette\nName: Bench\nColumns: 16\n#\n";
    for (int i = 0; i < count; ++i) {
        out += std::to_string(Channel(i, 0)) + " " + std::to_string(Channel(i, 1)) + " " +
               std::to_string(Channel(i, 2)) + "\t" + Name(i) + "\n";
    }
    return out;
}

std::string RgbTxt(int count) {
    std::string out = "! rgb.txt\n";
    for (int i = 0; i < count; ++i) {
        out += std::to_string(Channel(i, 0)) + " " + std::to_string(Channel(i, 1)) + " " +
               std::to_string(Channel(i, 2)) + "\t\t" + Name(i) + "\n";
    }
    return out;
}

std::string Hex(int i, bool alpha) {
    char text[16];
    std::snprintf(text, sizeof text, alpha ? "FF%02X%02X%02X" : "%02X%02X%02X", Channel(i, 0),
                  Channel(i, 1), Channel(i, 2));
    return text;
}

std::string PaintNet(int count) {
    std::string out = "; paint.net Palette File\r\n";
    for (int i = 0; i < count; ++i) {
        out += Hex(i, true) + "\r\n";
    }
    return out;
}

std::string Ase(int count) {
    std::string out = "ASEF";
    Be16(out, 1);
    Be16(out, 0);
    Be32(out, static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string block;
        const std::string name = Name(i);
        Be16(block, static_cast<unsigned>(name.size() + 1));
        Utf16(block, name);
        block += "RGB ";
        for (int which = 0; which < 3; ++which) {
            Be32(block, std::bit_cast<std::uint32_t>(static_cast<float>(Channel(i, which)) / 255));
        }
        Be16(block, 2);
        Be16(out, 1);
        Be32(out, static_cast<std::uint32_t>(block.size()));
        out += block;
    }
    return out;
}

std::string Aco(int count) {
    std::string out;
    for (const unsigned version : {1u, 2u}) {
        Be16(out, version);
        Be16(out, static_cast<unsigned>(count));
        for (int i = 0; i < count; ++i) {
            Be16(out, 0);
            for (int which = 0; which < 3; ++which) {
                Be16(out, static_cast<unsigned>(Channel(i, which) * 257));
            }
            Be16(out, 0);
            if (version == 2) {
                const std::string name = Name(i);
                Be32(out, static_cast<std::uint32_t>(name.size() + 1));
                Utf16(out, name);
            }
        }
    }
    return out;
}

// A colour table holds 256 colours at most.
std::string Act(int) {
    std::string out;
    for (int i = 0; i < 256; ++i) {
        for (int which = 0; which < 3; ++which) {
            out += static_cast<char>(Channel(i, which));
        }
    }
    return out;
}

std::string Soc(int count) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:color-table "
                      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\">\n";
    for (int i = 0; i < count; ++i) {
        out +=
            "  <draw:color draw:name=\"" + Name(i) + "\" draw:color=\"#" + Hex(i, false) + "\"/>\n";
    }
    return out + "</office:color-table>\n";
}

// A ZIP archive of one member, made by libzip in a temporary file.
std::string Zipped(const char* member, const std::string& content) {
    char path[] = "/tmp/bench-palettefiles-XXXXXX";
    const int descriptor = ::mkstemp(path);
    if (descriptor < 0) {
        std::abort();
    }
    ::close(descriptor);
    zip_t* archive = zip_open(path, ZIP_TRUNCATE, nullptr);
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!archive || !source || zip_file_add(archive, member, source, 0) < 0 ||
        zip_close(archive) != 0) {
        std::abort();
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::unlink(path);
    return bytes;
}

std::string Kpl(int count) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ColorSet version=\"1.0\" "
                      "name=\"Bench\" columns=\"16\">\n";
    for (int i = 0; i < count; ++i) {
        char rgb[96];
        std::snprintf(rgb, sizeof rgb, "<RGB r=\"%.6f\" g=\"%.6f\" b=\"%.6f\" space=\"sRGB\"/>",
                      Channel(i, 0) / 255.0, Channel(i, 1) / 255.0, Channel(i, 2) / 255.0);
        xml += " <ColorSetEntry name=\"" + Name(i) + "\" id=\"" + std::to_string(i) +
               "\" spot=\"false\" bitdepth=\"U8\">" + rgb + "<Position column=\"" +
               std::to_string(i % 16) + "\" row=\"" + std::to_string(i / 16) +
               "\"/></ColorSetEntry>\n";
    }
    return Zipped("colorset.xml", xml + "</ColorSet>\n");
}

std::string Swatches(int count) {
    std::string json = "[{\"name\":\"Bench\",\"swatches\":[";
    for (int i = 0; i < count; ++i) {
        char swatch[128];
        std::snprintf(swatch, sizeof swatch,
                      "%s{\"hue\":%.6f,\"saturation\":%.6f,\"brightness\":%.6f,\"alpha\":1,"
                      "\"colorSpace\":0}",
                      i ? "," : "", Channel(i, 0) / 255.0, Channel(i, 1) / 255.0,
                      Channel(i, 2) / 255.0);
        json += swatch;
    }
    return Zipped("Swatches.json", json + "]}]");
}

// Reads `bytes` whole and returns the colours read. The bytes can be sought in, as a file on
// disk can: a ZIP is read in place, as tintavo-mix reads one.
std::size_t ReadColors(const std::string& bytes) {
    std::size_t offset = 0;
    palettefiles::PaletteReader reader(
        [&](char* buffer, std::size_t size) {
            const std::size_t count = std::min(size, bytes.size() - offset);
            std::memcpy(buffer, bytes.data() + offset, count);
            offset += count;
            return static_cast<std::ptrdiff_t>(count);
        },
        palettecontainers::OpenContainer,
        [&](std::int64_t to, palettefiles::SeekFrom from) {
            const std::int64_t at = from == palettefiles::SeekFrom::Start
                                        ? to
                                        : static_cast<std::int64_t>(bytes.size()) + to;
            if (at < 0 || at > static_cast<std::int64_t>(bytes.size())) {
                return std::int64_t{-1};
            }
            offset = static_cast<std::size_t>(at);
            return at;
        });
    std::size_t colors = 0;
    for (;;) {
        const palettefiles::Entry entry = reader.Next();
        if (std::holds_alternative<palettefiles::PaletteColor>(entry)) {
            ++colors;
        } else if (!std::holds_alternative<palettefiles::LineError>(entry)) {
            return colors;
        }
    }
}

void Read(benchmark::State& state, std::string (*make)(int), std::size_t expected) {
    const std::string bytes = make(kColors);
    std::size_t colors = 0;
    for (auto _ : state) {
        colors = ReadColors(bytes);
        benchmark::DoNotOptimize(colors);
    }
    if (colors != expected) {
        state.SkipWithError("the file did not read as made");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * colors));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The floor under the Krita palette's reader: its colorset.xml unpacked in the same pieces,
// alone, and with libxml2's push parser reading it to no handler. The rate counts the
// palette's colours, so that it compares with the reader's.
void KritaFloor(benchmark::State& state, bool parse) {
    const std::string bytes = Kpl(kColors);
    zip_error_t error;
    zip_error_init(&error);
    std::vector<char> piece(64 * 1024);
    for (auto _ : state) {
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        zip_file_t* member = archive ? zip_fopen(archive, "colorset.xml", 0) : nullptr;
        if (!member) {
            state.SkipWithError("the archive did not open");
            break;
        }
        xmlSAXHandler handler{};
        handler.initialized = XML_SAX2_MAGIC;
        xmlParserCtxtPtr context =
            parse ? xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr) : nullptr;
        for (zip_int64_t count; (count = zip_fread(member, piece.data(), piece.size())) >= 0;) {
            if (context) {
                xmlParseChunk(context, piece.data(), static_cast<int>(count), count == 0);
            }
            benchmark::DoNotOptimize(piece.data());
            if (count == 0) {
                break;
            }
        }
        if (context) {
            xmlFreeParserCtxt(context);
        }
        zip_fclose(member);
        zip_discard(archive);
    }
    zip_error_fini(&error);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kColors);
}

struct Format {
    const char* name;
    std::string (*make)(int);
    const char* file;
};

constexpr Format kFormats[] = {
    {"gimp", Gimp, "palette.gpl"},
    {"rgb_txt", RgbTxt, "rgb.txt"},
    {"paint_net", PaintNet, "paint.txt"},
    {"ase", Ase, "swatches.ase"},
    {"aco", Aco, "swatches.aco"},
    {"act", Act, "table.act"},
    {"soc", Soc, "palette.soc"},
    {"kpl", Kpl, "palette.kpl"},
    {"swatches", Swatches, "palette.swatches"},
};

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "--write") {
        std::vector<int> counts;
        for (int i = 3; i < argc; ++i) {
            counts.push_back(std::atoi(argv[i]));
        }
        if (counts.empty()) {
            counts = {1000, kColors};
        }
        for (const Format& format : kFormats) {
            for (const int count : counts) {
                std::ofstream(std::string(argv[2]) + "/" + std::to_string(count) + "-" +
                                  format.file,
                              std::ios::binary)
                    << format.make(count);
            }
        }
        return 0;
    }
    for (const Format& format : kFormats) {
        const std::size_t expected = format.make == Act ? 256 : kColors;
        benchmark::RegisterBenchmark(format.name, Read, format.make, expected)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("kpl_floor_unpack", KritaFloor, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("kpl_floor_unpack_libxml2", KritaFloor, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
