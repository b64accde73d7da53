// The photo tools of the web edition, over the picture workspace (Workspace.cpp): the picture in
// value groups (workspace::ToValueGroups, drawn in place of its colours), its main colours
// (workspace::DominantColours), a grid over the view (workspace::LinesOf, LinesInView) and the
// picture mirrored left to right (its levels flipped, so that the view, its samples and picks
// read the picture as shown, the spot told in the picture's own pixels), and where the mixing
// sheet's colours picked on it show, for their rings.
#include "web/wasm/PhotoTools.h"

#include "common/TColor.h"
#include "workspace/DominantColours.h"
#include "workspace/Grid.h"
#include "workspace/Pixels.h"
#include "workspace/Reduce.h"
#include "workspace/ValueGroups.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define TV_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

namespace {

// The least gap between two thresholds, as the desktop's boxes step them.
constexpr double kThresholdGap = 0.1;
// The main colours are worked out at first, and from the finest level of the picture with at
// most this many pixels (the histogram's shares barely move for a photo reduced to it).
constexpr int kFirstMainCount = 8;
constexpr double kMostMainPixels = 16e6;
// The grid's squares (in picture pixels) and its lines (in view pixels), as the desktop offers.
constexpr int kLeastSquare = 2;
constexpr int kMostSquare = 100000;
constexpr int kThinnestLine = 1;
constexpr int kThickestLine = 5;

std::vector<double> thresholds = workspace::EvenThresholds(3);
bool groupsShown = false;
std::string hoverText;
std::string thresholdText;

std::vector<workspace::DominantColour> mainColours;
std::string shareText;

struct Bar {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
std::vector<Bar> bars;
// The view point of the last spot asked for.
double spotX = 0.0;
double spotY = 0.0;

// Whether the mirror is wanted (it lasts for the pictures opened after), and whether the
// picture's levels are now flipped.
bool mirrorWanted = false;
bool flipped = false;

workspace::ConstPixelView Read(const palette::PixelView& pixels) {
    return {pixels.bits, pixels.width, pixels.height, pixels.stride};
}

std::uint32_t Packed(TColor colour) {
    return std::uint32_t(colour.Red()) << 16 | std::uint32_t(colour.Green()) << 8 |
           std::uint32_t(colour.Blue());
}

// A lightness as the desktop writes it: whole numbers bare, else to a tenth.
std::string Lightness(double value) {
    char text[16];
    std::snprintf(text, sizeof text, value == std::floor(value) ? "%.0f" : "%.1f", value);
    return text;
}

// Flips the finest level left to right in place and makes the coarser ones again from it, so
// that each level's pixels keep their place in the picture (a flipped half of an odd width
// would not).
void FlipLevels() {
    const palette::PixelView finest = webworkspace::Level(0);
    for (int y = 0; y < finest.height; ++y) {
        std::uint8_t* row = finest.bits + y * finest.stride;
        for (int left = 0, right = finest.width - 1; left < right; ++left, --right) {
            std::swap_ranges(row + 3 * left, row + 3 * left + 3, row + 3 * right);
        }
    }
    for (std::size_t level = 1; level < webworkspace::LevelCount(); ++level) {
        workspace::ReduceArea(Read(webworkspace::Level(level - 1)), 0, 0, 2,
                              webworkspace::Level(level));
    }
    flipped = !flipped;
}

} // namespace

namespace phototools {

void PictureCleared() {
    flipped = false;
    mainColours.clear();
}

bool GroupsShown() {
    return groupsShown;
}

void DrawGroups(palette::PixelView pixels) {
    workspace::ToValueGroups(Read(pixels), thresholds, pixels);
}

int OwnColumn(int column) {
    return flipped && webworkspace::LevelCount() > 0 ? webworkspace::Level(0).width - 1 - column
                                                     : column;
}

} // namespace phototools

// Value groups: the fewest and most values, and how many there are now.
TV_EXPORT(tv_pt_groups_fewest) int tv_pt_groups_fewest() {
    return workspace::kFewestValues;
}

TV_EXPORT(tv_pt_groups_most) int tv_pt_groups_most() {
    return workspace::kMostValues;
}

TV_EXPORT(tv_pt_groups_count) int tv_pt_groups_count() {
    return int(thresholds.size()) + 1;
}

// `count` values (held to 2 … 9) split evenly in L*.
TV_EXPORT(tv_pt_groups_set_count) void tv_pt_groups_set_count(int count) {
    thresholds = workspace::EvenThresholds(count);
    webworkspace::DrawAnew();
}

// Where value index + 2 starts in L*, and the range the threshold may move in: between its
// neighbours, a tenth away from each, so that the thresholds stay ascending.
TV_EXPORT(tv_pt_groups_threshold) double tv_pt_groups_threshold(int index) {
    return index >= 0 && std::size_t(index) < thresholds.size() ? thresholds[std::size_t(index)]
                                                                : 0.0;
}

// The threshold as its box shows it: to a tenth, whole numbers bare.
TV_EXPORT(tv_pt_groups_threshold_text) const char* tv_pt_groups_threshold_text(int index) {
    thresholdText = Lightness(tv_pt_groups_threshold(index));
    return thresholdText.c_str();
}

TV_EXPORT(tv_pt_groups_threshold_least) double tv_pt_groups_threshold_least(int index) {
    return index <= 0 || std::size_t(index) > thresholds.size()
               ? kThresholdGap
               : thresholds[std::size_t(index) - 1] + kThresholdGap;
}

TV_EXPORT(tv_pt_groups_threshold_most) double tv_pt_groups_threshold_most(int index) {
    return index < 0 || std::size_t(index) + 1 >= thresholds.size()
               ? 100.0 - kThresholdGap
               : thresholds[std::size_t(index) + 1] - kThresholdGap;
}

// Moves a threshold to `value`, held within its range; returns where it is now.
TV_EXPORT(tv_pt_groups_set_threshold) double tv_pt_groups_set_threshold(int index, double value) {
    if (index < 0 || std::size_t(index) >= thresholds.size() || !std::isfinite(value)) {
        return tv_pt_groups_threshold(index);
    }
    std::vector<double> moved = thresholds;
    moved[std::size_t(index)] =
        std::clamp(std::round(value * 10.0) / 10.0, tv_pt_groups_threshold_least(index),
                   tv_pt_groups_threshold_most(index));
    if (workspace::ValidThresholds(moved)) {
        thresholds = std::move(moved);
        webworkspace::DrawAnew();
    }
    return thresholds[std::size_t(index)];
}

// The value groups drawn in place of the picture's colours (1) or not (0).
TV_EXPORT(tv_pt_groups_show) void tv_pt_groups_show(int on) {
    groupsShown = on != 0;
    webworkspace::DrawAnew();
}

// The grey value index (0 the darkest) is drawn in.
TV_EXPORT(tv_pt_groups_grey) std::uint32_t tv_pt_groups_grey(int index) {
    return Packed(workspace::ValueGroupGrey(index, tv_pt_groups_count()));
}

// The value of a colour (0xRRGGBB) told as the desktop tells it: "value 2 of 3, L* 33.3 to
// 66.7".
TV_EXPORT(tv_pt_groups_hover) const char* tv_pt_groups_hover(std::uint32_t rgb) {
    const TColor colour =
        TColor::FromRgb(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
    const int value = workspace::ValueOfColor(colour, thresholds);
    const workspace::LightnessRange range = workspace::RangeOf(value, thresholds);
    hoverText = "value " + std::to_string(value + 1) + " of " +
                std::to_string(tv_pt_groups_count()) + ", L* " + Lightness(range.low) + " to " +
                Lightness(range.high);
    return hoverText.c_str();
}

// Main colours: the fewest and most asked for, and how many at first.
TV_EXPORT(tv_pt_main_fewest) int tv_pt_main_fewest() {
    return workspace::kFewestDominant;
}

TV_EXPORT(tv_pt_main_most) int tv_pt_main_most() {
    return workspace::kMostDominant;
}

TV_EXPORT(tv_pt_main_first) int tv_pt_main_first() {
    return kFirstMainCount;
}

// Works out the picture's `count` main colours, the largest share first; returns how many
// there are (none without a picture).
TV_EXPORT(tv_pt_main) int tv_pt_main(int count) {
    mainColours.clear();
    std::size_t level = 0;
    while (level + 1 < webworkspace::LevelCount()) {
        const palette::PixelView pixels = webworkspace::Level(level);
        if (double(pixels.width) * pixels.height <= kMostMainPixels) {
            break;
        }
        ++level;
    }
    if (level < webworkspace::LevelCount()) {
        mainColours = workspace::DominantColours(Read(webworkspace::Level(level)), count);
    }
    return int(mainColours.size());
}

TV_EXPORT(tv_pt_main_colour) std::uint32_t tv_pt_main_colour(int index) {
    return index >= 0 && std::size_t(index) < mainColours.size()
               ? Packed(mainColours[std::size_t(index)].color)
               : 0;
}

TV_EXPORT(tv_pt_main_share) double tv_pt_main_share(int index) {
    return index >= 0 && std::size_t(index) < mainColours.size()
               ? mainColours[std::size_t(index)].share
               : 0.0;
}

// Its share as the desktop words it: "12 %", or "under 1 %" rather than 0 %.
TV_EXPORT(tv_pt_main_share_text) const char* tv_pt_main_share_text(int index) {
    const double percent = tv_pt_main_share(index) * 100.0;
    shareText = percent < 1.0 ? "under 1 %" : std::to_string(std::lround(percent)) + " %";
    return shareText.c_str();
}

// Grid: the most cells a direction, the squares' sides and the lines' thicknesses offered.
TV_EXPORT(tv_pt_grid_most_cells) int tv_pt_grid_most_cells() {
    return workspace::kMostGridCells;
}

TV_EXPORT(tv_pt_grid_least_square) int tv_pt_grid_least_square() {
    return kLeastSquare;
}

TV_EXPORT(tv_pt_grid_most_square) int tv_pt_grid_most_square() {
    return kMostSquare;
}

TV_EXPORT(tv_pt_grid_thinnest) int tv_pt_grid_thinnest() {
    return kThinnestLine;
}

TV_EXPORT(tv_pt_grid_thickest) int tv_pt_grid_thickest() {
    return kThickestLine;
}

// The grid's bars over the view (viewWidth × viewHeight view pixels) as it now is zoomed and
// panned: columns × rows equal cells (`squares` 0) or squares of `side` picture pixels from
// the top left, each line a bar `thickness` view pixels across centred on the view pixel that
// holds it, kept to the view pixels the picture covers. Returns how many (none without a
// picture); tv_pt_grid_bar reads them.
TV_EXPORT(tv_pt_grid)
int tv_pt_grid(int squares, int columns, int rows, double side, int thickness, int viewWidth,
               int viewHeight) {
    bars.clear();
    const workspace::ZoomView* zoom = webworkspace::Zoom();
    if (!zoom || webworkspace::LevelCount() == 0) {
        return 0;
    }
    workspace::GridShape shape;
    shape.kind =
        squares != 0 ? workspace::GridShape::Kind::Squares : workspace::GridShape::Kind::Cells;
    shape.columns = columns;
    shape.rows = rows;
    shape.side = std::clamp(std::isfinite(side) ? side : double(kLeastSquare), double(kLeastSquare),
                            double(kMostSquare));
    const palette::PixelView finest = webworkspace::Level(0);
    const workspace::GridLines lines = workspace::LinesOf(shape, finest.width, finest.height);
    const int left = std::max(zoom->CoveredLeft(), 0);
    const int top = std::max(zoom->CoveredTop(), 0);
    const int right = std::min(zoom->CoveredRight(), viewWidth);
    const int bottom = std::min(zoom->CoveredBottom(), viewHeight);
    if (right <= left || bottom <= top) {
        return 0;
    }
    const int across = std::clamp(thickness, kThinnestLine, kThickestLine);
    const auto add = [&](int pixel, bool vertical) {
        const int start = pixel - (across - 1) / 2;
        Bar bar = vertical ? Bar{std::max(start, left), top, 0, bottom - top}
                           : Bar{left, std::max(start, top), right - left, 0};
        if (vertical) {
            bar.width = std::min(start + across, right) - bar.left;
        } else {
            bar.height = std::min(start + across, bottom) - bar.top;
        }
        if (bar.width > 0 && bar.height > 0) {
            bars.push_back(bar);
        }
    };
    const double scale = zoom->Scale();
    for (const int x : workspace::LinesInView(lines.x, zoom->PictureX(0.0), scale, viewWidth)) {
        add(x, true);
    }
    for (const int y : workspace::LinesInView(lines.y, zoom->PictureY(0.0), scale, viewHeight)) {
        add(y, false);
    }
    return int(bars.size());
}

// A bar of the last tv_pt_grid: 0 its left, 1 its top, 2 its width, 3 its height.
TV_EXPORT(tv_pt_grid_bar) int tv_pt_grid_bar(int index, int which) {
    if (index < 0 || std::size_t(index) >= bars.size()) {
        return 0;
    }
    const Bar& bar = bars[std::size_t(index)];
    const int sides[] = {bar.left, bar.top, bar.width, bar.height};
    return sides[std::clamp(which, 0, 3)];
}

// Mirror: the picture flipped left to right (1) or upright (0), for this picture and those
// opened after. What was in view (viewWidth view pixels wide) of a zoomed picture stays in
// view, mirrored; a fitted one stays fitted.
TV_EXPORT(tv_pt_set_mirrored) void tv_pt_set_mirrored(int on, int viewWidth) {
    mirrorWanted = on != 0;
    workspace::ZoomView* zoom = webworkspace::Zoom();
    if (!zoom || webworkspace::LevelCount() == 0 || flipped == mirrorWanted) {
        return;
    }
    FlipLevels();
    if (!zoom->Fitted()) {
        const double shownWidth = viewWidth / zoom->Scale();
        zoom->ScrollTo(webworkspace::Level(0).width - zoom->Left() - shownWidth, zoom->Top());
    }
    webworkspace::DrawAnew();
}

TV_EXPORT(tv_pt_mirrored) int tv_pt_mirrored() {
    return mirrorWanted ? 1 : 0;
}

// The sheet's rings: where the centre of the picture's own pixel (x, y) shows in the view, in
// the picture as shown (mirrored or not). Returns 1 when it lies on the view's part the picture
// covers (tv_pt_spot_x and tv_pt_spot_y then read it), 0 elsewhere or without a picture.
TV_EXPORT(tv_pt_spot) int tv_pt_spot(int x, int y) {
    const workspace::ZoomView* zoom = webworkspace::Zoom();
    if (!zoom || webworkspace::LevelCount() == 0) {
        return 0;
    }
    const double across = x + 0.5;
    spotX = zoom->ViewX(flipped ? webworkspace::Level(0).width - across : across);
    spotY = zoom->ViewY(y + 0.5);
    return spotX >= zoom->CoveredLeft() && spotX <= zoom->CoveredRight() &&
                   spotY >= zoom->CoveredTop() && spotY <= zoom->CoveredBottom()
               ? 1
               : 0;
}

TV_EXPORT(tv_pt_spot_x) double tv_pt_spot_x() {
    return spotX;
}

TV_EXPORT(tv_pt_spot_y) double tv_pt_spot_y() {
    return spotY;
}
