// The native core's answers in a plain form, for the tests that hold the WebAssembly build
// of the same sources to them:
//   native_core recipes SEED COUNT   COUNT seeded colours (all 2^24 when COUNT is "all"), each
//                                    at qualities 10 and 100: one record a line
//   native_core paints SEED COUNT    COUNT seeded real-paint recipes, a few colours to each
//                                    seeded choice of tubes: one record a line
//   native_core palette LEVEL        DrawPalette's 515 × 515 RGB bytes for LEVEL
//   native_core palettefile PATH     the palette file's entries, one a line
//   native_core choice PATH T W      what the choice text in PATH holds, as tv_choice_read's JSON
//                                    on a line, then (for a choice) tv_choice_paints' JSON for
//                                    swatches of T parts of a tube in W of white
//   native_core choicerecipes PATH SEED COUNT
//                                    COUNT seeded colours' recipes from the choice in PATH, each
//                                    at qualities 10, 23 and 100: "quality<TAB>rrggbb<TAB>json",
//                                    the JSON as tv_choice_recipe gives it
//   native_core reach PATH LEVEL     the marks of DrawPalette's 515 × 515 pixels for LEVEL by the
//                                    reach of the choice in PATH: a byte a pixel, 1 reachable
#include "mixing/Json.h"
#include "mixing/Mixing.h"
#include "mixing/Recipe.h"
#include "paints/Choice.h"
#include "paints/Reach.h"
#include "paints/Recipes.h"
#include "paints/Sets.h"
#include "palette/Palette.h"
#include "palettefiles/PaletteReader.h"
#include "recipes/PaintRecipe.h"
#include "web/wasm/ChoiceJson.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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
// name, paint colour, title and line ("-" when hidden). Fields are tab-separated.
std::string Record(TColor color, int quality) {
    const mixing::Recipe recipe = mixing::WorkOut(color, quality, ".");
    std::string record = std::to_string(color.Red()) + "," + std::to_string(color.Green()) + "," +
                         std::to_string(color.Blue()) + "," + std::to_string(quality) + "\t" +
                         mixing::RgbText(color) + "\t" + Hex6(mixing::Complement(color)) + "\t";
    for (const char c : mixing::RecipeLines(recipe)) {
        record += c == '\n' ? '|' : c;
    }
    // Appended field by field: GCC 12 at -O3 takes operator+ on temporaries for an overlapping
    // copy (-Werror=restrict, GCC bug 105329).
    for (const mixing::RecipePaint& paint : recipe.paints) {
        for (const std::string& field :
             {mixing::Caption(recipe, paint.kind).value_or("-"), std::string(paint.name),
              Hex6(paint.color), mixing::PaintTitle(paint),
              paint.shown ? mixing::PaintLine(recipe, paint) : std::string("-")}) {
            record.append("\t").append(field);
        }
    }
    record += '\n';
    return record;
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

// Real-paint recipes: COUNT records in runs of up to eight colours that share a choice of
// tubes (as the page keeps one finder for many colours). A choice is a set, a subset of at
// least two of its tubes ("all" when it is every tube), a quality of 10, 17, 40 or 100 and
// at most 1 to 4 tubes a recipe (4 rarely, and then from at most 8 tubes, whose table stays
// small). A record: "set<TAB>tubes<TAB>quality<TAB>maxTubes<TAB>mixtures<TAB>rrggbb<TAB>json",
// the tubes as ascending indices "0,4,7" and the JSON as tv_paint_recipe gives it.
int Paints(const char* seedText, const char* countText) {
    constexpr unsigned long long kColoursAChoice = 8;
    constexpr int kQualities[] = {10, 17, 40, 100};
    const unsigned long long count = std::strtoull(countText, nullptr, 10);
    std::mt19937 generator(
        static_cast<std::mt19937::result_type>(std::strtoul(seedText, nullptr, 10)));
    const auto below = [&](std::size_t bound) {
        return static_cast<std::size_t>(generator() % bound);
    };
    const std::span<const paints::PaintSet> sets = paints::PaintSets();
    std::string out;
    for (unsigned long long done = 0; done < count;) {
        const std::size_t set = below(sets.size());
        const std::size_t tubeCount = sets[set].paints.size();
        const std::size_t pick = below(20);
        const int maxTubes = pick < 4 ? 1 : pick < 11 ? 2 : pick < 19 ? 3 : 4;
        const std::size_t most = maxTubes == 4 ? std::min<std::size_t>(tubeCount, 8) : tubeCount;
        std::vector<int> tubes(tubeCount);
        std::iota(tubes.begin(), tubes.end(), 0);
        std::shuffle(tubes.begin(), tubes.end(), generator);
        tubes.resize(2 + below(most - 1));
        std::sort(tubes.begin(), tubes.end());
        const int quality = kQualities[below(std::size(kQualities))];

        std::string choice = std::to_string(set) + "\t";
        if (tubes.size() == tubeCount) {
            choice += "all";
        } else {
            for (std::size_t i = 0; i < tubes.size(); ++i) {
                choice.append(i == 0 ? "" : ",").append(std::to_string(tubes[i]));
            }
        }
        const paints::RecipeFinder finder(sets[set], tubes, quality, maxTubes);
        // Appended piece by piece: GCC 12 at -O3 takes operator+ on temporaries for an
        // overlapping copy (-Werror=restrict, GCC bug 105329).
        for (const int number : {quality, maxTubes, static_cast<int>(finder.Mixtures())}) {
            choice.append("\t").append(std::to_string(number));
        }
        choice += '\t';
        for (unsigned long long i = 0; i < kColoursAChoice && done < count; ++i, ++done) {
            const std::uint32_t rgb = generator() & 0xFFFFFF;
            const TColor color = TColor::FromRgb(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
            std::string json;
            mixing::JsonWriter writer(json);
            writer.BeginObject();
            recipes::WritePaintMembers(writer, sets[set], finder.Find(color));
            writer.EndObject();
            out += choice + Hex6(color) + "\t" + json + "\n";
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// DrawPalette's 515 × 515 RGB bytes for a level.
std::vector<std::uint8_t> PalettePixels(int level) {
    constexpr int kSide = palette::kBitmapSize;
    std::vector<std::uint8_t> pixels(std::size_t{3} * kSide * kSide);
    palette::DrawPalette({pixels.data(), kSide, kSide, 3 * kSide}, kSide, kSide, level);
    return pixels;
}

int Palette(const char* levelText) {
    const std::vector<std::uint8_t> pixels = PalettePixels(std::atoi(levelText));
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

// The bytes of the file at `path`; false (and why, on stderr) when it cannot be read.
bool ReadFile(const char* path, std::string& text) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::perror(path);
        return false;
    }
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, count);
    }
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

// The choice the text in the file at `path` holds; null (and why, on stderr) without one.
std::optional<paints::PaintChoice> ChoiceIn(const char* path) {
    std::string text;
    if (!ReadFile(path, text)) {
        return std::nullopt;
    }
    paints::ReadChoice read = paints::ReadChoiceText(text);
    if (!read.choice) {
        std::fprintf(stderr, "%s: %s\n", path, read.problem.c_str());
    }
    return read.choice;
}

int Choice(const char* path, const char* tintText, const char* whiteText) {
    std::string text;
    if (!ReadFile(path, text)) {
        return 1;
    }
    const paints::ReadChoice read = paints::ReadChoiceText(text);
    std::string out;
    {
        mixing::JsonWriter json(out);
        webchoice::WriteChoiceRead(json, read);
    }
    out += '\n';
    if (read.choice) {
        const paints::ChosenPaints chosen(*read.choice);
        {
            mixing::JsonWriter json(out);
            webchoice::WriteChosenPaints(json, chosen, std::atoi(tintText), std::atoi(whiteText));
        }
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int ChoiceRecipes(const char* path, const char* seedText, const char* countText) {
    const std::optional<paints::PaintChoice> choice = ChoiceIn(path);
    if (!choice) {
        return 1;
    }
    const paints::ChosenPaints chosen(*choice);
    std::vector<std::pair<int, paints::RecipeFinder>> finders;
    for (const int quality : {10, 23, 100}) {
        finders.emplace_back(quality, paints::RecipeFinder(chosen.Set(), chosen.Tubes(), quality,
                                                           chosen.MaxTubes()));
    }
    std::mt19937 generator(
        static_cast<std::mt19937::result_type>(std::strtoul(seedText, nullptr, 10)));
    const unsigned long long count = std::strtoull(countText, nullptr, 10);
    std::string out;
    for (unsigned long long i = 0; i < count; ++i) {
        const std::uint32_t rgb = generator() & 0xFFFFFF;
        const TColor color = TColor::FromRgb(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
        for (const auto& [quality, finder] : finders) {
            out.append(std::to_string(quality)).append("\t").append(Hex6(color)).append("\t");
            {
                mixing::JsonWriter json(out);
                webchoice::WriteChoiceRecipe(json, chosen, color, quality, finder.Find(color));
            }
            out += '\n';
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Reach(const char* path, const char* levelText) {
    const std::optional<paints::PaintChoice> choice = ChoiceIn(path);
    if (!choice) {
        return 1;
    }
    constexpr int kSide = palette::kBitmapSize;
    const paints::ChosenPaints chosen(*choice);
    const paints::Reach reach(chosen.Set(), chosen.Tubes(), chosen.MaxTubes());
    const std::vector<std::uint8_t> pixels = PalettePixels(std::atoi(levelText));
    std::vector<std::uint8_t> marks(std::size_t{kSide} * kSide);
    reach.Mark(pixels.data(), kSide, kSide, 3 * kSide, marks.data());
    std::fwrite(marks.data(), 1, marks.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "recipes" && argc == 4) {
        return Recipes(argv[2], argv[3]);
    }
    if (mode == "paints" && argc == 4) {
        return Paints(argv[2], argv[3]);
    }
    if (mode == "palette" && argc == 3) {
        return Palette(argv[2]);
    }
    if (mode == "palettefile" && argc == 3) {
        return PaletteFile(argv[2]);
    }
    if (mode == "choice" && argc == 5) {
        return Choice(argv[2], argv[3], argv[4]);
    }
    if (mode == "choicerecipes" && argc == 5) {
        return ChoiceRecipes(argv[2], argv[3], argv[4]);
    }
    if (mode == "reach" && argc == 4) {
        return Reach(argv[2], argv[3]);
    }
    std::fputs("usage: native_core recipes SEED COUNT|all | paints SEED COUNT | palette LEVEL | "
               "palettefile PATH | choice PATH T W | choicerecipes PATH SEED COUNT | reach PATH "
               "LEVEL\n",
               stderr);
    return 2;
}
