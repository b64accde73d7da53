// The core's C interface for the web edition: the page calls these functions of the
// WebAssembly module, and every rule it shows (the recipe and its texts, the size a picture is
// fitted to, palette files) comes from the same C++ as the desktop program and tintavo-mix.
// The palette figure is drawn by a module of its own (Figure.cpp).
//
// Strings go out as pointers to NUL-terminated UTF-8 in the module's memory, valid until the
// next call of the same function; names out of palette files go out as a pointer and a
// length, since a name may hold any byte. Input bytes come in through a buffer that the page
// asks for with tv_alloc and gives back with tv_free.
#include "common/PictureFormats.h"
#include "mixing/Json.h"
#include "mixing/Mixing.h"
#include "mixing/Recipe.h"
#include "mixing/RecipeCsv.h"
#include "mixing/RecipeJson.h"
#include "paints/Choice.h"
#include "paints/Reach.h"
#include "paints/Sets.h"
#include "palette/Fit.h"
#include "palettefiles/PaletteReader.h"
#include "recipes/PaintRecipe.h"
#include "web/wasm/ChoiceJson.h"
#include "web/wasm/PaletteEntries.h"
#include "workspace/Sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#define TV_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

namespace {

std::optional<mixing::Recipe> recipe;
std::string recipeLines;
std::string labelText;

TColor ColorOf(int red, int green, int blue) {
    return TColor::FromRgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255),
                           std::clamp(blue, 0, 255));
}

// The paint of the last recipe's label (0 primary, 1 secondary, 2 black, 3 white), or null.
const mixing::RecipePaint* LabelPaint(int label) {
    return recipe && label >= 0 && label < static_cast<int>(mixing::kPaintKinds.size())
               ? &recipe->paints[static_cast<std::size_t>(label)]
               : nullptr;
}

using webpalette::paletteFile;

// The name of a picture format the page's message gives, kept for the page to read.
std::array<char, 32> formatName{};

// The real paints' finder the page chose last: its table is built once, and every recipe asked
// for afterwards is searched in it. The tv_paint_* texts share one string: each is valid until
// the next of them.
std::optional<paints::RecipeFinder> paintFinder;
std::string paintText;

// The painter's own choice of paints (paints/Choice.h). The page builds one a setting at a
// time to have its text (tv_choice_begin ... tv_choice_text), and reads a text, its stored
// choice or the one it sends its worker, to make it the current choice (tv_choice_read). The
// current choice's paints, the finder over them at one quality and what the paints reach are
// kept until another text is read. The tv_choice_* texts share one string.
paints::PaintChoice builtChoice;
std::optional<paints::ChosenPaints> choicePaints;
std::optional<paints::RecipeFinder> chosenFinder;
std::optional<paints::Reach> chosenReach;
std::vector<std::uint8_t> reachRgb; // the rows being marked, three bytes a pixel
std::string choiceText;

TColor FromPacked(std::uint32_t rgb) {
    return TColor::FromRgb(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

const paints::PaintSet* SetAt(int set) {
    const std::span<const paints::PaintSet> sets = paints::PaintSets();
    return set >= 0 && static_cast<std::size_t>(set) < sets.size()
               ? &sets[static_cast<std::size_t>(set)]
               : nullptr;
}

} // namespace

TV_EXPORT(tv_alloc) std::uint8_t* tv_alloc(std::size_t size) {
    return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

TV_EXPORT(tv_free) void tv_free(std::uint8_t* buffer) {
    std::free(buffer);
}

// The size a picture of width × height is shown at in the palette's bitmap, as
// width << 16 | height.
TV_EXPORT(tv_fitted_size) std::uint32_t tv_fitted_size(int width, int height) {
    const palette::Size fitted = palette::FittedSize({std::max(width, 1), std::max(height, 1)});
    return static_cast<std::uint32_t>(fitted.width) << 16 |
           static_cast<std::uint32_t>(fitted.height);
}

// The colour with every channel inverted, as 0xRRGGBB: the hover box writes in it.
TV_EXPORT(tv_complement) std::uint32_t tv_complement(int red, int green, int blue) {
    const TColor complement = mixing::Complement(ColorOf(red, green, blue));
    return static_cast<std::uint32_t>(complement.Red() << 16 | complement.Green() << 8 |
                                      complement.Blue());
}

// The control panel's RGB caption, "R  <r>   G <g>   B  <b>".
TV_EXPORT(tv_rgb_text) const char* tv_rgb_text(int red, int green, int blue) {
    labelText = mixing::RgbText(ColorOf(red, green, blue));
    return labelText.c_str();
}

// "#RRGGBB", as the recipe's heading writes it.
TV_EXPORT(tv_hex_text) const char* tv_hex_text(int red, int green, int blue) {
    labelText = mixing::HexText(ColorOf(red, green, blue));
    return labelText.c_str();
}

// Works out the recipe of a colour at a quality (10..100) and returns its lines as
// tintavo-mix prints them; the tv_label_* functions then read its four labels.
TV_EXPORT(tv_recipe) const char* tv_recipe(int red, int green, int blue, int quality) {
    recipe = mixing::WorkOut(ColorOf(red, green, blue),
                             std::clamp(quality, mixing::kMinQuality, mixing::kMaxQuality), ".");
    recipeLines = mixing::RecipeLines(*recipe);
    return recipeLines.c_str();
}

// Whether the label (0 primary, 1 secondary, 2 black, 3 white) of the last recipe shows.
TV_EXPORT(tv_label_shown) int tv_label_shown(int label) {
    const mixing::RecipePaint* paint = LabelPaint(label);
    return paint && paint->shown ? 1 : 0;
}

// The label's caption as the control panel shows it; empty when hidden.
TV_EXPORT(tv_label_caption) const char* tv_label_caption(int label) {
    const mixing::RecipePaint* paint = LabelPaint(label);
    labelText = paint ? mixing::Caption(*recipe, paint->kind).value_or("") : "";
    return labelText.c_str();
}

// The label's paint as 0xRRGGBB (the primary and secondary paints, black, white).
TV_EXPORT(tv_label_color) std::uint32_t tv_label_color(int label) {
    const mixing::RecipePaint* paint = LabelPaint(label);
    const TColor color = paint ? paint->color : clBlack;
    return static_cast<std::uint32_t>(color.Red() << 16 | color.Green() << 8 | color.Blue());
}

// The label's paint name: "red" ... "cyan", "black", "white".
TV_EXPORT(tv_label_paint) const char* tv_label_paint(int label) {
    const mixing::RecipePaint* paint = LabelPaint(label);
    labelText = paint ? paint->name : "";
    return labelText.c_str();
}

// The label's title, "primary red", "secondary yellow", "black" or "white".
TV_EXPORT(tv_label_title) const char* tv_label_title(int label) {
    const mixing::RecipePaint* paint = LabelPaint(label);
    labelText = paint ? mixing::PaintTitle(*paint) : "";
    return labelText.c_str();
}

// The label's line of the recipe as tintavo-mix prints it, without the indent ("primary red:
// 3 parts"); empty when hidden.
TV_EXPORT(tv_label_line) const char* tv_label_line(int label) {
    const mixing::RecipePaint* paint = LabelPaint(label);
    labelText = paint && paint->shown ? mixing::PaintLine(*recipe, *paint) : "";
    return labelText.c_str();
}

// The header row of tintavo-mix's CSV form.
TV_EXPORT(tv_csv_header) const char* tv_csv_header() {
    labelText = mixing::CsvHeader();
    return labelText.c_str();
}

// tintavo-mix's CSV record (with its CRLF) or JSON line (without a line end) for a colour
// at a quality, named by `nameSize` bytes at `name`.
TV_EXPORT(tv_csv_record)
const char* tv_csv_record(int red, int green, int blue, int quality, const char* name,
                          std::size_t nameSize) {
    labelText.clear();
    mixing::AppendCsvRecord(
        labelText,
        mixing::WorkOut(ColorOf(red, green, blue),
                        std::clamp(quality, mixing::kMinQuality, mixing::kMaxQuality), "."),
        {name, nameSize});
    return labelText.c_str();
}

TV_EXPORT(tv_json_record)
const char* tv_json_record(int red, int green, int blue, int quality, const char* name,
                           std::size_t nameSize) {
    labelText.clear();
    mixing::AppendJsonRecord(
        labelText,
        mixing::WorkOut(ColorOf(red, green, blue),
                        std::clamp(quality, mixing::kMinQuality, mixing::kMaxQuality), "."),
        {name, nameSize});
    return labelText.c_str();
}

// The plain name of the picture format that `size` bytes at `data` (a file's first 4 KiB or
// more) are in, when it is one that browsers commonly cannot decode (common/PictureFormats.h);
// empty
// for any other bytes. The page asks only once the browser has refused to decode the file.
TV_EXPORT(tv_picture_format)
const char* tv_picture_format(const std::uint8_t* data, std::size_t size) {
    const std::string_view name = pictureformats::PictureFormatName({data, size});
    const std::size_t length = std::min(name.size(), formatName.size() - 1);
    std::memcpy(formatName.data(), name.data(), length);
    formatName[length] = '\0';
    return formatName.data();
}

// Starts reading a palette file from `size` bytes at `data`, which stay in place until the
// reading ends. Any earlier reading ends.
TV_EXPORT(tv_palette_file_open) void tv_palette_file_open(const char* data, std::size_t size) {
    webpalette::StartPaletteFile(data, size);
    paletteFile.reader.emplace(webpalette::ReadPaletteFile);
}

// The paint sets and their tubes as `tintavo-mix --list-paints --json` prints them (without
// its line end). A set's index in this list is how the functions below name it.
TV_EXPORT(tv_paint_sets_json) const char* tv_paint_sets_json() {
    paintText = recipes::PaintSetsJson();
    return paintText.c_str();
}

// Chooses the tubes of a set that tv_paint_recipe mixes from: those whose bits are set in the
// 64-bit mask tubesHigh << 32 | tubesLow (bit i for the set's tube i; every tube when the mask
// is 0), at most maxTubes (1 ... 4) a recipe, in whole parts adding up to quality (10 ... 100).
// Builds the finder's table of mixtures and returns their number; 0, and no finder kept, for a
// set that does not exist.
TV_EXPORT(tv_paint_choose)
std::size_t tv_paint_choose(int set, std::uint32_t tubesLow, std::uint32_t tubesHigh, int quality,
                            int maxTubes) {
    paintFinder.reset();
    const paints::PaintSet* chosen = SetAt(set);
    if (!chosen) {
        return 0;
    }
    const std::uint64_t mask = std::uint64_t{tubesHigh} << 32 | tubesLow;
    std::vector<int> tubes;
    for (int tube = 0; tube < static_cast<int>(chosen->paints.size()) && tube < 64; ++tube) {
        if (mask == 0 || (mask >> tube & 1) != 0) {
            tubes.push_back(tube);
        }
    }
    paintFinder.emplace(*chosen, std::move(tubes), quality, maxTubes);
    return paintFinder->Mixtures();
}

// The recipe of a colour from the chosen tubes as a JSON object of the members tintavo-mix
// writes after the Parts' ones ("paint_set", "tubes", "predicted", ..., "alternatives"; no
// tubes and a null colour from a choice of none); an empty string when no choice is kept.
TV_EXPORT(tv_paint_recipe) const char* tv_paint_recipe(int red, int green, int blue) {
    paintText.clear();
    if (paintFinder) {
        mixing::JsonWriter json(paintText);
        json.BeginObject();
        recipes::WritePaintMembers(json, paintFinder->Set(),
                                   paintFinder->Find(ColorOf(red, green, blue)));
        json.EndObject();
    }
    return paintText.c_str();
}

// The predicted colour of a mixture of tubes of a set, as `tintavo-mix --paints SET --predict
// ... --json` prints it: {"hex", "lab", "in_gamut"}. The mixture is `count` pairs of doubles at
// `pairs`, each a tube's index in the set and its amount by weight (amounts are proportions;
// a tube may come more than once). An empty string when the set does not exist, a tube is not
// in it, an amount is not a positive number or there is no pair.
TV_EXPORT(tv_paint_predict)
const char* tv_paint_predict(int set, const double* pairs, std::size_t count) {
    paintText.clear();
    const paints::PaintSet* chosen = SetAt(set);
    if (!chosen || count == 0) {
        return paintText.c_str();
    }
    std::vector<paints::Amount> amounts;
    for (std::size_t i = 0; i < count; ++i) {
        const double tube = pairs[2 * i];
        const double amount = pairs[2 * i + 1];
        if (!(tube >= 0 && tube < static_cast<double>(chosen->paints.size())) ||
            tube != std::floor(tube) || !std::isfinite(amount) || !(amount > 0.0)) {
            return paintText.c_str();
        }
        amounts.push_back({static_cast<int>(tube), amount});
    }
    paintText = recipes::PredictionJson(paints::Predict(*chosen, amounts));
    return paintText.c_str();
}

// Where the paint sets' measurements come from, as their licences ask them to be credited
// (the desktop's terms window shows the same text).
TV_EXPORT(tv_paint_credits_text) const char* tv_paint_credits_text() {
    paintText = paints::CreditsText();
    return paintText.c_str();
}

// The text of the choice a painter starts with (a set, every tube of it, the usual most tubes).
TV_EXPORT(tv_choice_default_text) const char* tv_choice_default_text() {
    choiceText = paints::ChoiceText(paints::PaintChoice{});
    return choiceText.c_str();
}

// Starts building a choice: the set named by `size` bytes at `set`, at most `most` tubes a
// recipe, no tubes yet (none added means every tube of the set) and none of one's own.
TV_EXPORT(tv_choice_begin) void tv_choice_begin(const char* set, std::size_t size, int most) {
    builtChoice = paints::PaintChoice{};
    builtChoice.set.assign(set, size);
    builtChoice.maxTubes = most;
}

// Adds a tube of the set, by its key or name.
TV_EXPORT(tv_choice_add_tube) void tv_choice_add_tube(const char* tube, std::size_t size) {
    builtChoice.tubes.emplace_back(tube, size);
}

// Adds a tube of one's own: its name (kept as the desktop keeps it, workspace::OwnTubeName),
// its masstone's colour and that of a tint of tintParts of it in whiteParts of the set's white
// (colours as 0xRRGGBB). 0, and nothing added, when the choice holds as many tubes of one's own
// as a choice keeps.
TV_EXPORT(tv_choice_add_own)
int tv_choice_add_own(const char* name, std::size_t size, std::uint32_t masstone,
                      std::uint32_t tint, int tintParts, int whiteParts) {
    if (builtChoice.own.size() >= paints::kMostOwnTubes) {
        return 0;
    }
    builtChoice.own.push_back({workspace::OwnTubeName({name, size}), FromPacked(masstone),
                               FromPacked(tint), tintParts, whiteParts});
    return 1;
}

// The built choice's text, as the desktop keeps it in its settings.
TV_EXPORT(tv_choice_text) const char* tv_choice_text() {
    choiceText = paints::ChoiceText(builtChoice);
    return choiceText.c_str();
}

// Reads a choice's text (`size` bytes at `text`) and, when it holds one, makes it the current
// choice: its own tubes are estimated, and the finder and the reach of the choice before are
// gone. Returns what the text holds as JSON (ChoiceJson.h); for a text that holds no choice,
// the current choice stays.
TV_EXPORT(tv_choice_read) const char* tv_choice_read(const char* text, std::size_t size) {
    paints::ReadChoice read = paints::ReadChoiceText({text, size});
    if (read.choice) {
        // A kept text's own tubes named as a new one is (the recipes' CSV writes them as they are).
        for (paints::OwnTube& own : read.choice->own) {
            own.name = workspace::OwnTubeName(own.name);
        }
        chosenFinder.reset();
        chosenReach.reset();
        choicePaints.emplace(*read.choice);
    }
    choiceText.clear();
    mixing::JsonWriter json(choiceText);
    webchoice::WriteChoiceRead(json, read);
    return choiceText.c_str();
}

// The current choice's paints as JSON (ChoiceJson.h), each with its masstone and a tint of
// tintParts of it in whiteParts of the set's white as the model predicts them; empty before a
// choice is read.
TV_EXPORT(tv_choice_paints) const char* tv_choice_paints(int tintParts, int whiteParts) {
    choiceText.clear();
    if (choicePaints) {
        mixing::JsonWriter json(choiceText);
        webchoice::WriteChosenPaints(json, *choicePaints, tintParts, whiteParts);
    }
    return choiceText.c_str();
}

// Builds the finder of the current choice's recipes in whole parts adding up to quality (10
// ... 100), and returns the number of mixtures its table holds; 0, and no finder, before a
// choice is read.
TV_EXPORT(tv_choice_finder) std::size_t tv_choice_finder(int quality) {
    chosenFinder.reset();
    if (!choicePaints) {
        return 0;
    }
    chosenFinder.emplace(choicePaints->Set(), choicePaints->Tubes(),
                         std::clamp(quality, mixing::kMinQuality, mixing::kMaxQuality),
                         choicePaints->MaxTubes());
    return chosenFinder->Mixtures();
}

// The recipe of a colour from the current choice's finder as JSON (ChoiceJson.h); empty before
// a finder is built.
TV_EXPORT(tv_choice_recipe) const char* tv_choice_recipe(int red, int green, int blue) {
    choiceText.clear();
    if (chosenFinder) {
        const TColor color = ColorOf(red, green, blue);
        mixing::JsonWriter json(choiceText);
        webchoice::WriteChoiceRecipe(json, *choicePaints, color, chosenFinder->Quality(),
                                     chosenFinder->Find(color));
    }
    return choiceText.c_str();
}

// Works out which colours the current choice's tubes can mix within ΔE2000 5 and returns the
// number of mixtures that tells; 0, and no reach, before a choice is read.
TV_EXPORT(tv_choice_reach) std::size_t tv_choice_reach() {
    chosenReach.reset();
    if (!choicePaints) {
        return 0;
    }
    chosenReach.emplace(choicePaints->Set(), choicePaints->Tubes(), choicePaints->MaxTubes());
    return chosenReach->Mixtures();
}

// Marks `height` rows of `width` pixels of four bytes (red, green, blue, and an alpha byte
// left unread) at `rgba`: `marks` (width × height bytes) gets 1 where the current choice's
// tubes reach the colour, 0 where they do not. 0 and nothing marked without a reach, 1 once
// marked.
TV_EXPORT(tv_reach_mark)
int tv_reach_mark(const std::uint8_t* rgba, int width, int height, std::uint8_t* marks) {
    if (!chosenReach || width <= 0 || height <= 0) {
        return 0;
    }
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    reachRgb.resize(3 * pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::memcpy(&reachRgb[3 * i], rgba + 4 * i, 3);
    }
    chosenReach->Mark(reachRgb.data(), width, height, std::ptrdiff_t{3} * width, marks);
    return 1;
}
