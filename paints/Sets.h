#pragma once

#include "paints/Paint.h"

#include <span>
#include <string>
#include <string_view>

// The embedded paint sets: "historical-oils" and "acrylics", as tools/fit_paints fitted them
// from the measurements in resources/paints/.
namespace paints {

std::span<const PaintSet> PaintSets();

// The set of that name (SameName's rules), or null.
const PaintSet* FindSet(std::string_view name);

// Where the sets' measurements come from, credited as their licences ask: a heading, then a
// set a line with its credit, its licence and the licence's address. Lines end in "\n".
std::string CreditsText();

} // namespace paints
