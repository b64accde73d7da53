// The native core's answers in a plain form, for the tests that hold the WebAssembly build
// of the same sources to them:
//   native_core recipes SEED COUNT   COUNT seeded colours (all 2^24 when COUNT is "all"), each
//                                    at qualities 10 and 100: one record a line
//   native_core palette LEVEL        DrawPalette's 515 × 515 RGB bytes for LEVEL
//   native_core palettefile PATH     the palette file's entries, one a line
#include "mixing/Mixing.h"
#include "mixing/Recipe.h"
#include "palette/Palette.h"
#include "palettefiles/PaletteReader.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Hex6(TColor color) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", color.Red(), color.Green(), color.Blue());
    return text;
}

std::string HexBytes(std::string_view bytes) {
    std::string text;
    char pair[3];
    for (const char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        text += pair;
    }
    return text;
}

// One colour at one quality: "r,g,b,q", the RGB caption, the complement, the recipe's lines
// (line ends as "|"), then for each of the four labels its caption ("-" when hidden), paint
// name and paint colour. Fields are tab-separated.
std::string Record(TColor color, int quality) {
    const mixing::Recipe recipe = mixing::WorkOut(color, quality, ".");
    std::string record = std::to_string(color.Red()) + "," + std::to_string(color.Green()) + "," +
                         std::to_string(color.Blue()) + "," + std::to_string(quality) + "\t" +
                         mixing::RgbText(color) + "\t" + Hex6(mixing::Complement(color)) + "\t";
    for (const char c : mixing::RecipeLines(recipe)) {
        record += c == '\n' ? '|' : c;
    }
    const struct {
        const std::optional<std::string>* caption;
        std::string_view paint;
        TColor color;
    } labels[] = {
        {&recipe.mix.primary, mixing::PaintName(recipe.order.PrimaryColor),
         recipe.order.PrimaryColor},
        {&recipe.mix.secondary, mixing::PaintName(recipe.order.SecondaryColor),
         recipe.order.SecondaryColor},
        {&recipe.mix.black, "black", clBlack},
        {&recipe.mix.white, "white", clWhite},
    };
    for (const auto& label : labels) {
        record += "\t" + (*label.caption ? **label.caption : std::string("-")) + "\t" +
                  std::string(label.paint) + "\t" + Hex6(label.color);
    }
    return record + "\n";
}

int Recipes(const char* seedText, const char* countText) {
    const bool all = std::string_view(countText) == "all";
    const unsigned long long count = all ? 1ULL << 24 : std::strtoull(countText, nullptr, 10);
    std::mt19937 generator(
        static_cast<std::mt19937::result_type>(std::strtoul(seedText, nullptr, 10)));
    std::string out;
    for (unsigned long long i = 0; i < count; ++i) {
        const std::uint32_t rgb = all ? static_cast<std::uint32_t>(i) : generator() & 0xFFFFFF;
        const TColor color = TColor::FromRgb(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
        out += Record(color, 10);
        out += Record(color, 100);
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Palette(const char* levelText) {
    constexpr int kSide = palette::kBitmapSize;
    std::vector<std::uint8_t> pixels(std::size_t{3} * kSide * kSide);
    palette::DrawPalette({pixels.data(), kSide, kSide, 3 * kSide}, kSide, kSide,
                         std::atoi(levelText));
    std::fwrite(pixels.data(), 1, pixels.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// "C line rrggbb namebytes" or "E line reasonbytes", the bytes in hexadecimal.
int PaletteFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::perror(path);
        return 1;
    }
    palettefiles::PaletteReader reader([file](char* buffer, std::size_t size) -> std::ptrdiff_t {
        const std::size_t count = std::fread(buffer, 1, size, file);
        return count == 0 && std::ferror(file) ? -1 : static_cast<std::ptrdiff_t>(count);
    });
    for (;;) {
        const palettefiles::Entry entry = reader.Next();
        if (const auto* color = std::get_if<palettefiles::PaletteColor>(&entry)) {
            std::printf("C %zu %s %s\n", color->line, Hex6(color->color).c_str(),
                        HexBytes(color->name).c_str());
        } else if (const auto* error = std::get_if<palettefiles::LineError>(&entry)) {
            std::printf("E %zu %s\n", error->line, HexBytes(error->reason).c_str());
        } else if (const auto* notPalette = std::get_if<palettefiles::NotAPalette>(&entry)) {
            std::printf("N %s\n", HexBytes(notPalette->reason).c_str());
        } else {
            break;
        }
    }
    std::fclose(file);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "recipes" && argc == 4) {
        return Recipes(argv[2], argv[3]);
    }
    if (mode == "palette" && argc == 3) {
        return Palette(argv[2]);
    }
    if (mode == "palettefile" && argc == 3) {
        return PaletteFile(argv[2]);
    }
    std::fputs("usage: native_core recipes SEED COUNT|all | palette LEVEL | palettefile PATH\n",
               stderr);
    return 2;
}
