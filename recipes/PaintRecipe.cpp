/*
 * Turns paint recipes, predictions and the list of paint sets into text, CSV fields and JSON,
 * keeping no state between calls. The text forms are put together from TubeText and OutcomeText,
 * so a recipe reads alike in a line and on a sheet; the JSON members of best and alternative
 * recipes come from WriteRecipe. A recipe may have no tubes, and then its prediction is not
 * printed: the sheet, the headed lines, the CSV record and the JSON members test the best recipe
 * for this before they write an outcome. Tube numbers are indexes into a set's paints, so set and
 * recipe must belong together.
 */
#include "recipes/PaintRecipe.h"

#include "mixing/Recipe.h"
#include "paints/Sets.h"

namespace recipes {

namespace {

using mixing::FixedText;
using mixing::JsonWriter;

// The index is not checked here: it must be a valid position in this set's paints, which holds
// when the recipe was computed from the same set.
std::string_view Name(const paints::PaintSet& set, int tube) {
    return set.paints[static_cast<std::size_t>(tube)].name;
}

// Starts with a key, so the caller must have an object open.
void WriteLab(JsonWriter& json, const colour::Lab& lab) {
    json.Key("lab").BeginArray();
    json.Decimal(lab.l, 2);
    json.Decimal(lab.a, 2);
    json.Decimal(lab.b, 2);
    json.EndArray();
}

// A recipe's members: "tubes", "predicted", "in_gamut", "lab", "delta_e2000", "match".
void WriteRecipe(JsonWriter& json, const paints::PaintSet& set, const paints::PaintRecipe& recipe) {
    // Only members are written; the caller opens and closes the object. That lets the best recipe
    // stand directly beside "paint_set", while each alternative gets an object of its own.
    json.Key("tubes").BeginArray();
    for (const paints::TubeParts& tube : recipe.tubes) {
        json.BeginObject();
        json.Key("name").String(Name(set, tube.tube));
        json.Key("parts").Integer(tube.parts);
        json.EndObject();
    }
    json.EndArray();
    json.Key("predicted").String(mixing::HexText(recipe.prediction.shown.color));
    json.Key("in_gamut").Bool(recipe.prediction.shown.inGamut);
    WriteLab(json, recipe.prediction.lab);
    json.Key("delta_e2000").Decimal(recipe.deltaE, 2);
    // The word is chosen from the unrounded difference, as in the text and CSV forms, so they
    // agree on it although they print different numbers of decimals.
    json.Key("match").String(paints::Words(paints::ClosenessOf(recipe.deltaE)));
}

// "3 parts red oxide": a tube of the recipe and its parts.
std::string TubeText(const paints::PaintSet& set, const paints::TubeParts& tube) {
    return std::to_string(tube.parts) + (tube.parts == 1 ? " part " : " parts ") +
           std::string(Name(set, tube.tube));
}

// "→ #8A6529, ΔE 1.4 (a match)": what the recipe's mixture makes.
std::string OutcomeText(const paints::PaintRecipe& recipe, std::string_view separator) {
    std::string text = "\u2192 " + mixing::HexText(recipe.prediction.shown.color);
    if (!recipe.prediction.shown.inGamut) {
        text += " (outside sRGB)";
    }
    // `separator` stands only for the decimal point: a difference of 1.44 with "," reads "ΔE 1,4".
    return text + ", \u0394E " + FixedText(recipe.deltaE, 1, separator) + " (" +
           std::string(paints::Words(paints::ClosenessOf(recipe.deltaE))) + ")";
}

} // namespace

std::string PaintRecipeLine(const paints::PaintSet& set, const paints::PaintRecipe& recipe,
                            std::string_view separator) {
    std::string line;
    for (const paints::TubeParts& tube : recipe.tubes) {
        // An empty line marks the first tube, which takes no comma before it. TubeText is never
        // empty, so the test holds only once.
        line += (line.empty() ? "" : ", ") + TubeText(set, tube);
    }
    // With no tubes this would be an outcome without a mixture, so PaintRecipeLines tests the best
    // recipe before it calls here.
    return line + " " + OutcomeText(recipe, separator);
}

std::vector<std::string> PaintSheetLines(const paints::PaintSet& set,
                                         const paints::PaintRecipe& recipe,
                                         std::string_view separator) {
    // Leaves before OutcomeText, so no colour or difference is shown for a mixture that does not
    // exist.
    if (recipe.tubes.empty()) {
        return {"no tube to mix with"};
    }
    std::vector<std::string> lines;
    for (const paints::TubeParts& tube : recipe.tubes) {
        lines.push_back(TubeText(set, tube));
    }
    lines.push_back(OutcomeText(recipe, separator));
    return lines;
}

std::string PaintSheetTitle(const paints::PaintSet& set, int quality) {
    return "From " + std::string(set.name) + " at quality " + std::to_string(quality);
}

std::string PaintRecipeLines(const paints::PaintSet& set, TColor color, int quality,
                             const paints::RecipeAnswer& answer, std::string_view separator) {
    std::string text = mixing::ColorHeading(color) + " from " + std::string(set.name) +
                       " at quality " + std::to_string(quality) + ":\n";
    // The heading is kept even without tubes, and the alternatives are then not looked at.
    if (answer.best.tubes.empty()) {
        return text + "  no tube to mix with\n";
    }
    text += "  " + PaintRecipeLine(set, answer.best, separator) + "\n";
    for (const paints::PaintRecipe& alternative : answer.alternatives) {
        text += "  with fewer tubes: " + PaintRecipeLine(set, alternative, separator) + "\n";
    }
    return text;
}

// Thirteen columns: the set, four pairs of tube and parts, and four for the outcome. The pairs are
// spelled out here, while AppendPaintCsvFields counts up to paints::kMostTubes; the two must
// change together or fields slide under the wrong columns.
std::string_view PaintCsvColumns() {
    return ",paint_set,tube_1,parts_1,tube_2,parts_2,tube_3,parts_3,tube_4,parts_4,predicted,"
           "in_gamut,delta_e2000,match";
}

void AppendPaintCsvFields(std::string& out, const paints::PaintSet& set,
                          const paints::RecipeAnswer& answer) {
    const paints::PaintRecipe& best = answer.best;
    out += ',';
    out += set.name;
    // Every slot gives two fields, used or not, so the outcome stays in its columns. A recipe of
    // two tubes writes two pairs and then ",," twice.
    for (std::size_t i = 0; i < static_cast<std::size_t>(paints::kMostTubes); ++i) {
        if (i < best.tubes.size()) {
            out += ',';
            out += Name(set, best.tubes[i].tube);
            out += ',' + std::to_string(best.tubes[i].parts);
        } else {
            out += ",,";
        }
    }
    if (best.tubes.empty()) {
        // Four empty outcome fields. With the set and the eight empty tube fields before them, the
        // record still has thirteen.
        out += ",,,,";
        return;
    }
    // The decimal point is fixed here, unlike in the text forms, because a decimal comma would
    // split the number into two fields.
    out += ',' + mixing::HexText(best.prediction.shown.color) +
           (best.prediction.shown.inGamut ? ",true," : ",false,") + FixedText(best.deltaE, 2, ".") +
           ',' + std::string(paints::Words(paints::ClosenessOf(best.deltaE)));
}

void WritePaintMembers(JsonWriter& json, const paints::PaintSet& set,
                       const paints::RecipeAnswer& answer) {
    json.Key("paint_set").String(set.name);
    // Without tubes, "in_gamut", "lab", "delta_e2000" and "match" are left out altogether, so a
    // reader should test "predicted" for null before asking for them.
    if (answer.best.tubes.empty()) {
        json.Key("tubes").BeginArray();
        json.EndArray();
        json.Key("predicted").Null();
    } else {
        WriteRecipe(json, set, answer.best);
    }
    // Written in both cases, as an empty array when there are no alternatives.
    json.Key("alternatives").BeginArray();
    for (const paints::PaintRecipe& alternative : answer.alternatives) {
        json.BeginObject();
        WriteRecipe(json, set, alternative);
        json.EndObject();
    }
    json.EndArray();
}

std::string PredictionText(const paints::Prediction& prediction, std::string_view separator) {
    const colour::Lab& lab = prediction.lab;
    // A decimal comma would run into a comma between the numbers, so the list then takes
    // semicolons: "41,20; -12,30; 20,50" instead of "41.20, -12.30, 20.50".
    const std::string comma = separator == "," ? "; " : ", ";
    return mixing::HexText(prediction.shown.color) +
           (prediction.shown.inGamut ? "" : " (outside sRGB)") + " (CIELAB " +
           FixedText(lab.l, 2, separator) + comma + FixedText(lab.a, 2, separator) + comma +
           FixedText(lab.b, 2, separator) + ")";
}

std::string PredictionJson(const paints::Prediction& prediction) {
    std::string text;
    // The writer fills `text` itself, so the object has to be closed before the string is
    // returned.
    JsonWriter json(text);
    json.BeginObject();
    json.Key("hex").String(mixing::HexText(prediction.shown.color));
    WriteLab(json, prediction.lab);
    json.Key("in_gamut").Bool(prediction.shown.inGamut);
    json.EndObject();
    return text;
}

std::string PaintSetsText() {
    std::string text;
    for (const paints::PaintSet& set : paints::PaintSets()) {
        // Each set's text already ends its last line, so this adds one blank line between sets and
        // none before the first.
        if (!text.empty()) {
            text += '\n';
        }
        text.append(set.name).append(": ").append(set.title).append("\n  ");
        text.append(set.credit).append(" (").append(set.licence).append(")\n");
        for (const paints::Paint& paint : set.paints) {
            text.append("  - ").append(paint.name);
            // Its pigment, and the measurements' own name where it is another.
            std::string also(paint.pigment);
            // With pigment P and a differing key K the brackets hold "P; also K"; without a
            // pigment, "also K"; with neither, no brackets are written.
            if (!paints::SameName(paint.key, paint.name)) {
                also.append(also.empty() ? "" : "; ").append("also ").append(paint.key);
            }
            if (!also.empty()) {
                text.append(" (").append(also).append(")");
            }
            text += '\n';
        }
    }
    return text;
}

std::string PaintSetsJson() {
    std::string text;
    JsonWriter json(text, /*pretty=*/true);
    json.BeginArray();
    for (const paints::PaintSet& set : paints::PaintSets()) {
        json.BeginObject();
        json.Key("name").String(set.name);
        json.Key("title").String(set.title);
        json.Key("licence").String(set.licence);
        json.Key("tubes").BeginArray();
        for (const paints::Paint& paint : set.paints) {
            json.BeginObject();
            json.Key("name").String(paint.name);
            if (paint.pigment.empty()) {
                json.Key("pigment").Null();
            } else {
                json.Key("pigment").String(paint.pigment);
            }
            // The credit belongs to the set but is repeated with each tube; the set's own object
            // does not carry it.
            json.Key("source").String(set.credit);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    return text;
}

} // namespace recipes
