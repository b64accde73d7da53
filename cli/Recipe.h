#pragma once

#include "common/TColor.h"
#include "mixing/Mixing.h"
#include "mixing/Recipe.h"

#include <string>
#include <string_view>

// tintavo-mix: the recipe of the mix for a colour, worked out by the same rules as the
// program's control panel, and its text and JSON forms (its CSV form, which the mixing sheet
// exports too, is mixing/RecipeCsv.h). Names are written safely in each.
namespace cli {

inline constexpr int kMinQuality = mixing::kMinQuality;
inline constexpr int kMaxQuality = mixing::kMaxQuality;
inline constexpr int kDefaultQuality = 10;

using mixing::PaintName;
using mixing::Recipe;
using mixing::WorkOut;

// The recipe as text: the name on a line of its own (when there is one, made safe for a
// terminal), then the recipe's lines (mixing::RecipeLines).
std::string PlainRecipe(const Recipe& recipe, std::string_view name);
// That line of the name alone (empty without a name).
std::string PlainName(std::string_view name);

// The recipe as a JSON object, independent of the locale (the recipe's black text must be
// worked out with "."): over several lines when `pretty`, else on one line without a line
// end. The name is null when empty; any character outside ASCII is escaped, and bytes that
// are not UTF-8 become U+FFFD. With a `file` (the run reads several), a "file" field first
// says which the colour came from.
std::string JsonRecipe(const Recipe& recipe, std::string_view name, bool pretty,
                       const std::string* file = nullptr);
// The one-line form, appended to `out` (without a line end).
void AppendJsonRecord(std::string& out, const Recipe& recipe, std::string_view name,
                      const std::string* file = nullptr);

} // namespace cli
