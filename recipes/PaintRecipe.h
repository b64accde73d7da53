#pragma once

#include "common/TColor.h"
#include "mixing/Json.h"
#include "paints/KubelkaMunk.h"
#include "paints/Recipes.h"

#include <string>
#include <string_view>
#include <vector>

// The printed forms of real-paint recipes (text, CSV columns, JSON members), of a mixture's
// prediction and of the list of paint sets, as tintavo-mix prints them and the web edition
// downloads them.
namespace recipes {

// "3 parts red oxide, 1 part yellow oxide, 6 parts white → #8A6529, ΔE 1.4 (a match)": the
// tubes in the recipe's order, the predicted colour ("(outside sRGB)" after it when it is
// shown nearer than it is), its CIEDE2000 from the colour asked for with one decimal and
// `separator` for the decimal point, and the word for it.
std::string PaintRecipeLine(const paints::PaintSet& set, const paints::PaintRecipe& recipe,
                            std::string_view separator);

// A recipe as a mixing sheet shows it, a line each: the tubes ("17 parts yellow oxide"), then
// what the mixture makes ("→ #B37A43, ΔE 5.8 (the nearest these paints reach)", "(outside
// sRGB)" after the colour when it is shown nearer than it is); "no tube to mix with" alone
// when the recipe has no tube. No line ends.
std::vector<std::string> PaintSheetLines(const paints::PaintSet& set,
                                         const paints::PaintRecipe& recipe,
                                         std::string_view separator);

// The heading of a sheet's real-paint recipes: "From acrylics at quality 10".
std::string PaintSheetTitle(const paints::PaintSet& set, int quality);

// The recipe's lines under the colour's heading: "R 140, G 100, B 40 (#8C6428) from acrylics
// at quality 10:", the best recipe, then each alternative as "with fewer tubes: …". Every
// line ends in "\n".
std::string PaintRecipeLines(const paints::PaintSet& set, TColor color, int quality,
                             const paints::RecipeAnswer& answer, std::string_view separator);

// The CSV columns that follow the Parts' columns when a set is asked for, with their leading
// comma and without a line end; and a record's fields for them. Every field is one of ours
// (set and tube names, numbers, "#RRGGBB", the words): none holds a comma, a quote or a line
// end, or starts as a formula does.
std::string_view PaintCsvColumns();
void AppendPaintCsvFields(std::string& out, const paints::PaintSet& set,
                          const paints::RecipeAnswer& answer);

// The JSON members that follow the Parts' members, into an object `json` has begun:
// "paint_set", "tubes" ([{"name", "parts"}]), "predicted" ("#RRGGBB"), "in_gamut", "lab"
// ([L, a, b]), "delta_e2000", "match" (the word) and "alternatives" (objects of the same
// members but the set); without tubes to mix, "tubes" is empty and "predicted" null. The
// numbers are rounded to two decimals, as the text forms round them.
void WritePaintMembers(mixing::JsonWriter& json, const paints::PaintSet& set,
                       const paints::RecipeAnswer& answer);

// A mixture's prediction: as text, "#4A6B3A (CIELAB 41.20, -12.30, 20.50)" with
// "(outside sRGB)" when it is shown nearer than it is; as JSON, {"hex", "lab", "in_gamut"}.
std::string PredictionText(const paints::Prediction& prediction, std::string_view separator);
std::string PredictionJson(const paints::Prediction& prediction);

// The paint sets and their tubes: as text, a set a heading line and a tube a line; as JSON
// over several lines, [{"name", "title", "licence", "tubes": [{"name", "pigment", "source"}]}]
// (a pigment not known is null).
std::string PaintSetsText();
std::string PaintSetsJson();

} // namespace recipes
