#pragma once

#include "mixing/Json.h"
#include "mixing/Recipe.h"

#include <string>
#include <string_view>

// The recipes as JSON, the objects that tintavo-mix --json prints and the web edition
// downloads: the same members and bytes from every front end.
namespace mixing {

// The recipe's members, in their fixed order, into an object `json` has begun: "file" (with a
// `file`: the run reads several), "name" (null when empty), "color" {"red", "green", "blue",
// "hex"}, "quality", "shares" (whole numbers, cut), "primary" and "secondary" {"paint",
// "shown", "parts"}, "black" {"shown", "text", "only_black"} and "white" {"shown", "parts"},
// a hidden label's parts and text null. Independent of the locale: the recipe's black text
// must be worked out with "." (WorkOut(color, quality, ".")), and JSON gives it as a string so
// that its digits stay exactly as shown. The name and the file keep every character, escaped
// (AppendJsonString).
void WriteRecipeMembers(JsonWriter& json, const Recipe& recipe, std::string_view name,
                        const std::string* file = nullptr);

// The recipe as a JSON object of those members: over several lines when `pretty`, else on one
// line; without a line end.
std::string JsonRecipe(const Recipe& recipe, std::string_view name, bool pretty,
                       const std::string* file = nullptr);
// The one-line form, appended to `out` (without a line end).
void AppendJsonRecord(std::string& out, const Recipe& recipe, std::string_view name,
                      const std::string* file = nullptr);

} // namespace mixing
