#pragma once

#include "common/TColor.h"
#include "palette/Palette.h"
#include "workspace/Pixels.h"

#include <span>
#include <vector>

// Value grouping (a notan): a picture seen in a few values of lightness only, so that a
// painter sees its big shapes of light and dark before its colours.
namespace workspace {

inline constexpr int kFewestValues = 2;
inline constexpr int kMostValues = 9;

// The CIE L* thresholds that split 0 … 100 into `count` (clamped to 2 … 9) equal ranges: one
// fewer than the values, ascending.
std::vector<double> EvenThresholds(int count);

// Whether `thresholds` can group values: 1 to 8 of them, each inside 0 … 100, strictly
// ascending.
bool ValidThresholds(std::span<const double> thresholds);

// The value (0 for the darkest … thresholds.size() for the lightest) of a lightness L*: the
// number of thresholds at or below it.
int ValueOf(double lightness, std::span<const double> thresholds);
// The value of an sRGB colour's L*, as the grouped picture shows it.
int ValueOfColor(TColor color, std::span<const double> thresholds);

// The L* range a value covers: from its threshold below (or 0) to the one above (or 100).
struct LightnessRange {
    double low = 0.0;
    double high = 100.0;
};
LightnessRange RangeOf(int value, std::span<const double> thresholds);

// The grey a value is shown in: L* evenly from black (the darkest value) to white (the
// lightest), so that two values are black and white.
TColor ValueGroupGrey(int value, int count);

// Each pixel of `from` as the grey of its value in `to` (from's width and height). Thresholds
// that are not valid leave `to` as it was and return false.
bool ToValueGroups(const ConstPixelView& from, std::span<const double> thresholds,
                   palette::PixelView to);

} // namespace workspace
