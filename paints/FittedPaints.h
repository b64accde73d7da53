#pragma once

#include "paints/Paint.h"

#include <span>

namespace paints {

// The sets as tools/fit_paints fitted them from resources/paints/ (FittedPaints.cpp, which it
// writes).
std::span<const PaintSet> FittedSets();

} // namespace paints
