#pragma once

#include "common/TColor.h"
#include "mixing/Json.h"
#include "paints/Choice.h"
#include "paints/Recipes.h"

// The JSON the web edition's core module answers about the painter's own choice of paints,
// written here for the module's interface (Interface.cpp) and for the native helper its tests
// hold the module to (tests/web/native_core.cpp).
namespace webchoice {

// What a choice's text holds: {"text": the choice's text as written again, "choice": {"set",
// "most", "tubes" (their keys or names as the text gives them), "own" ([{"name", "masstone",
// "tint", "tint_parts", "white_parts"}])}}; for a text that holds no choice, {"problem": why}.
void WriteChoiceRead(mixing::JsonWriter& json, const paints::ReadChoice& read);

// A choice's paints: {"name", "title", "credit", "licence" of its set, "tubes": [{"name",
// "key", "pigment" (null when not known), "white", "estimated" (a tube of one's own), "chosen",
// "masstone", "tint"}], "missing": [names the choice gives that are no set or tube]}, a tube's
// index in "tubes" being its index in the recipes' "tube_indices". "masstone" is the tube alone
// as the model predicts it, "tint" `tintParts` of it in `whiteParts` of the set's white.
void WriteChosenPaints(mixing::JsonWriter& json, const paints::ChosenPaints& chosen, int tintParts,
                       int whiteParts);

// A recipe from a choice's paints as an object: the members tintavo-mix writes after the Parts'
// ones ("paint_set", "tubes", ..., "alternatives"), then "tube_indices" (each recipe's tubes as
// indices into the paints' "tubes", the best recipe's first, then each alternative's) and
// "lines" (the recipe as tintavo-mix prints it: its heading and a line a recipe).
void WriteChoiceRecipe(mixing::JsonWriter& json, const paints::ChosenPaints& chosen, TColor color,
                       int quality, const paints::RecipeAnswer& answer);

} // namespace webchoice
