// The picture workspace of the web edition: a picture's pixels in the module's memory, the view
// of it zoomed and panned (workspace::ZoomView), drawn at the screen's own resolution from the
// picture's pixels (reduced by workspace::ReduceArea in linear light, enlarged as squares of
// picture pixels), its samples (workspace::ViewAverage) and its value view. The page hands in
// the decoded pixels a band of rows at a time and shows the view's pixels as they are.
#include "common/TColor.h"
#include "mixing/Recipe.h"
#include "palette/Palette.h"
#include "web/wasm/PhotoTools.h"
#include "workspace/NameLine.h"
#include "workspace/Pixels.h"
#include "workspace/Reduce.h"
#include "workspace/Sample.h"
#include "workspace/Value.h"
#include "workspace/ZoomView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#define TV_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

namespace {

// The largest picture the page opens: its file, and its pixels once decoded (three bytes each
// here, with the reduced levels a third more), within what a phone's browser gives a page.
constexpr double kMaxPictureFileBytes = 64.0 * 1024 * 1024;
constexpr double kMaxPicturePixels = 100e6;
// The rows of a band the page hands in at a time, so that the decode's RGBA copy stays small.
constexpr int kBandRows = 64;
// Levels are made down to this side; no view shows a picture smaller.
constexpr int kSmallestLevel = 128;
// A reduced view is drawn from the coarsest level with at least this many of its pixels a view
// pixel along each side (up to twice as many), as the desktop's view does.
constexpr double kLeastDensity = 2.0;
// The reduced levels are made after the first view shows, this many of the finer level's
// pixels at a time (a few milliseconds), so that the page's frames go on between the slices.
constexpr double kLevelSlicePixels = 2e6;

struct Free {
    void operator()(std::uint8_t* bits) const { std::free(bits); }
};
using Bytes = std::unique_ptr<std::uint8_t[], Free>;

Bytes Allocate(std::size_t size) {
    return Bytes(static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(size, 1))));
}

// Pixels of three bytes, rows packed.
struct Image {
    Bytes bits;
    int width = 0;
    int height = 0;

    std::ptrdiff_t Stride() const { return std::ptrdiff_t(3) * width; }
    workspace::ConstPixelView Read() const { return {bits.get(), width, height, Stride()}; }
    palette::PixelView Part(int left, int top, int partWidth, int partHeight) const {
        return {bits.get() + top * Stride() + 3 * left, partWidth, partHeight, Stride()};
    }
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    Rect Within(const Rect& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
};

// The picture, finest (its own size) first, each level half the one before. The levels from
// `madeLevels` on are still being made (their memory is had); of levels[madeLevels], the rows
// before `madeRows` are made.
std::vector<Image> levels;
std::size_t madeLevels = 0;
int madeRows = 0;
Bytes band;
std::optional<workspace::ZoomView> zoom;
int viewWidth = 0;
int viewHeight = 0;
Image view;     // what the view shows, RGB
Bytes viewRgba; // and as the canvas takes it
bool valueView = false;
// The zoom at which the view was last drawn; none when it must be drawn anew whole.
struct Drawn {
    double scale = 0.0;
    double left = 0.0;
    double top = 0.0;
    bool draft = false;
};
std::optional<Drawn> drawn;
// The last sample's square of view pixels, as far as it lies on the picture.
Rect sampled;

bool LevelsPending() {
    return madeLevels < levels.size();
}

// Makes about `pixels` of the finer levels' pixels into the next levels' rows, each pixel of a
// level the average of two by two of the level before in linear light; returns whether some
// are still to be made. A level's rows are made in bands from the top, each band exactly what
// the whole level's reduction makes of those rows.
bool MakeLevels(double pixels) {
    if (madeLevels == 0 || !LevelsPending()) {
        return false;
    }
    while (LevelsPending() && pixels > 0) {
        const Image& finer = levels[madeLevels - 1];
        Image& level = levels[madeLevels];
        const int rows = std::max(
            int(std::min(pixels / (2.0 * finer.width), double(level.height - madeRows))), 1);
        workspace::ReduceArea(finer.Read(), 0, 2.0 * madeRows, 2,
                              level.Part(0, madeRows, level.width, rows));
        pixels -= 2.0 * rows * finer.width;
        madeRows += rows;
        if (madeRows == level.height) {
            ++madeLevels;
            madeRows = 0;
        }
    }
    if (LevelsPending()) {
        return true;
    }
    // The view drawn from the levels made so far is drawn again whole.
    drawn.reset();
    return false;
}

double LevelFactor(std::size_t level) {
    return std::ldexp(1.0, -int(level));
}

Rect Covered() {
    return {zoom->CoveredLeft(), zoom->CoveredTop(), zoom->CoveredRight(), zoom->CoveredBottom()};
}

// The finest level's pixel (column, row) under view pixel (x, y), the one a sample there is
// centred on; none off the picture, or with no picture.
std::optional<std::pair<int, int>> PixelUnder(int x, int y) {
    if (!zoom) {
        return std::nullopt;
    }
    const Rect covered = Covered();
    if (x < covered.left || x >= covered.right || y < covered.top || y >= covered.bottom) {
        return std::nullopt;
    }
    const Image& finest = levels.front();
    return std::pair{std::clamp(int(std::floor(zoom->PictureX(x + 0.5))), 0, finest.width - 1),
                     std::clamp(int(std::floor(zoom->PictureY(y + 0.5))), 0, finest.height - 1)};
}

void ClearPicture() {
    phototools::PictureCleared();
    levels.clear();
    madeLevels = 0;
    madeRows = 0;
    band.reset();
    zoom.reset();
    drawn.reset();
}

// Draws view pixels `part` in the picture's colours (white beside it).
// Each view pixel of `target` the pixel of `image` under its centre, `factor` of its pixels a
// picture pixel.
void DrawNearest(const Image& image, double factor, const Rect& target) {
    std::vector<int> columns(std::size_t(target.right - target.left));
    for (int x = target.left; x < target.right; ++x) {
        columns[std::size_t(x - target.left)] =
            std::clamp(int(std::floor(zoom->PictureX(x + 0.5) * factor)), 0, image.width - 1);
    }
    for (int y = target.top; y < target.bottom; ++y) {
        const int py =
            std::clamp(int(std::floor(zoom->PictureY(y + 0.5) * factor)), 0, image.height - 1);
        const std::uint8_t* row = image.bits.get() + py * image.Stride();
        std::uint8_t* out = view.bits.get() + y * view.Stride() + 3 * target.left;
        for (const int px : columns) {
            const std::uint8_t* in = row + 3 * px;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out += 3;
        }
    }
}

// Draws view pixels `part` in the picture's colours (white beside it); a draft, while a zoom
// goes on, takes the pixel under each view pixel's centre of the coarsest level at least as
// dense as the view (each of its pixels already an average in linear light), a tenth of the
// work of the area filter that draws the view once the zoom rests.
void DrawColours(const Rect& part, bool draft) {
    for (int y = part.top; y < part.bottom; ++y) {
        std::memset(view.bits.get() + y * view.Stride() + 3 * part.left, 0xFF,
                    3 * std::size_t(part.right - part.left));
    }
    const Rect target = part.Within(Covered());
    if (target.Empty()) {
        return;
    }
    const double scale = zoom->Scale();
    if (scale >= 1.0) {
        // Enlarged: each view pixel the picture pixel under its centre.
        DrawNearest(levels.front(), 1.0, target);
        return;
    }
    if (draft || madeLevels < levels.size()) {
        // While the levels are being made, the view is a draft of those made.
        std::size_t level = 0;
        while (level + 1 < madeLevels && LevelFactor(level + 1) >= scale) {
            ++level;
        }
        DrawNearest(levels[level], LevelFactor(level), target);
        return;
    }
    // Reduced: each view pixel the average of the picture under it, in linear light, from the
    // coarsest level still at least as dense as the view.
    std::size_t level = 0;
    while (level + 1 < levels.size() && LevelFactor(level + 1) >= kLeastDensity * scale) {
        ++level;
    }
    const double factor = LevelFactor(level);
    workspace::ReduceArea(
        levels[level].Read(), zoom->PictureX(target.left) * factor,
        zoom->PictureY(target.top) * factor, factor / scale,
        view.Part(target.left, target.top, target.right - target.left, target.bottom - target.top));
}

void Draw(const Rect& part, bool draft) {
    DrawColours(part, draft);
    const Rect greys = part.Within(Covered());
    if ((valueView || phototools::GroupsShown()) && !greys.Empty()) {
        const palette::PixelView pixels =
            view.Part(greys.left, greys.top, greys.right - greys.left, greys.bottom - greys.top);
        // The photo tools' value groups, while they show, in place of the value view.
        if (phototools::GroupsShown()) {
            phototools::DrawGroups(pixels);
        } else {
            workspace::ToValueGreys({pixels.bits, pixels.width, pixels.height, pixels.stride},
                                    pixels);
        }
    }
}

// How far, in whole view pixels, a pan has moved the picture since the view was drawn.
std::optional<std::pair<int, int>> ShiftSinceDrawn(bool draft) {
    if (!drawn || drawn->scale != zoom->Scale() || drawn->draft != (draft || LevelsPending())) {
        return std::nullopt;
    }
    const double dx = (drawn->left - zoom->Left()) * zoom->Scale();
    const double dy = (drawn->top - zoom->Top()) * zoom->Scale();
    const auto shift = std::pair<int, int>(int(std::lround(dx)), int(std::lround(dy)));
    if (std::abs(dx - shift.first) > 1e-6 || std::abs(dy - shift.second) > 1e-6) {
        return std::nullopt;
    }
    return shift;
}

// Moves the RGBA pixels of the view by (dx, dy), as ShiftPixels moves the view's own.
void ShiftRgba(int dx, int dy) {
    const int width = viewWidth - std::abs(dx);
    const int height = viewHeight - std::abs(dy);
    if (width <= 0 || height <= 0) {
        return;
    }
    const std::size_t row = 4 * std::size_t(viewWidth);
    const auto at = [&](int x, int y) {
        return viewRgba.get() + std::size_t(y) * row + 4 * std::size_t(x);
    };
    const int fromX = std::max(-dx, 0);
    const int toX = std::max(dx, 0);
    // Rows moving down are moved from the bottom up, so that none is overwritten before it moves.
    for (int i = 0; i < height; ++i) {
        const int y = dy > 0 ? height - 1 - i : i;
        std::memmove(at(toX, y + std::max(dy, 0)), at(fromX, y + std::max(-dy, 0)),
                     4 * std::size_t(width));
    }
}

void ToRgba(const Rect& part) {
    for (int y = part.top; y < part.bottom; ++y) {
        const std::uint8_t* in = view.bits.get() + y * view.Stride() + 3 * part.left;
        std::uint8_t* out = viewRgba.get() + (std::size_t(y) * viewWidth + part.left) * 4;
        for (int x = part.left; x < part.right; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0xFF;
        }
    }
}

} // namespace

// The most a picture file may hold, and a decoded picture's most pixels.
TV_EXPORT(tv_ws_max_file_bytes) double tv_ws_max_file_bytes() {
    return kMaxPictureFileBytes;
}

TV_EXPORT(tv_ws_max_pixels) double tv_ws_max_pixels() {
    return kMaxPicturePixels;
}

TV_EXPORT(tv_ws_band_rows) int tv_ws_band_rows() {
    return kBandRows;
}

// Makes room for a picture of width × height; returns the band the page writes kBandRows rows
// of RGBA pixels into at a time, or null when the picture is too large or the memory cannot be
// had (the picture shown before is gone either way).
TV_EXPORT(tv_ws_open) std::uint8_t* tv_ws_open(int width, int height) {
    ClearPicture();
    if (width <= 0 || height <= 0 || double(width) * height > kMaxPicturePixels) {
        return nullptr;
    }
    Image finest{Allocate(3 * std::size_t(width) * std::size_t(height)), width, height};
    band = Allocate(4 * std::size_t(width) * kBandRows);
    if (!finest.bits || !band) {
        ClearPicture();
        return nullptr;
    }
    levels.push_back(std::move(finest));
    // The reduced levels' memory is had now, so that a picture the page starts showing can be
    // held whole.
    while (levels.back().width > kSmallestLevel && levels.back().height > kSmallestLevel) {
        const Image& last = levels.back();
        Image half{nullptr, (last.width + 1) / 2, (last.height + 1) / 2};
        half.bits = Allocate(3 * std::size_t(half.width) * std::size_t(half.height));
        if (!half.bits) {
            ClearPicture();
            return nullptr;
        }
        levels.push_back(std::move(half));
    }
    return band.get();
}

// The view pixels a picture of pictureWidth × pictureHeight covers fitted in a view of
// viewWidth × viewHeight, packed as tv_ws_covered packs them: for the first view the page
// draws while the picture's rows are still being handed in.
TV_EXPORT(tv_ws_fit_covered)
std::uint32_t tv_ws_fit_covered(int pictureWidth, int pictureHeight, int viewWidth_,
                                int viewHeight_, int which) {
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return 0;
    }
    const workspace::ZoomView fitted(pictureWidth, pictureHeight, std::max(viewWidth_, 1),
                                     std::max(viewHeight_, 1));
    return which == 0
               ? std::uint32_t(fitted.CoveredLeft()) << 16 | std::uint32_t(fitted.CoveredTop())
               : std::uint32_t(fitted.CoveredRight()) << 16 | std::uint32_t(fitted.CoveredBottom());
}

// Takes `rows` rows of the band as the picture's rows from `top` on.
TV_EXPORT(tv_ws_band) void tv_ws_band(int top, int rows) {
    if (levels.empty() || !band) {
        return;
    }
    Image& finest = levels.front();
    // Rows from the page outside the picture write nowhere.
    if (top < 0 || top >= finest.height) {
        return;
    }
    rows = std::clamp(rows, 0, std::min(kBandRows, finest.height - top));
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = band.get() + std::size_t(y) * finest.width * 4;
        std::uint8_t* out = finest.bits.get() + (top + y) * finest.Stride();
        for (int x = 0; x < finest.width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
}

// Every row is in: the picture is shown fitted in a view of viewWidth × viewHeight. Its reduced
// levels (their memory had by tv_ws_open) are made afterwards, by tv_ws_make_levels; until
// then the view is a draft. Returns 0 without a picture.
TV_EXPORT(tv_ws_ready) int tv_ws_ready(int viewWidth_, int viewHeight_) {
    if (levels.empty() || !band) {
        return 0;
    }
    band.reset();
    madeLevels = 1;
    madeRows = 0;
    viewWidth = 0;
    viewHeight = 0;
    zoom.emplace(levels.front().width, levels.front().height, std::max(viewWidth_, 1),
                 std::max(viewHeight_, 1));
    return 1;
}

// Makes a slice of the reduced levels; returns 1 while some are still to be made, 0 once all
// are (the view is then drawn whole at its next render).
TV_EXPORT(tv_ws_make_levels) int tv_ws_make_levels() {
    return MakeLevels(kLevelSlicePixels) ? 1 : 0;
}

TV_EXPORT(tv_ws_close) void tv_ws_close() {
    ClearPicture();
}

TV_EXPORT(tv_ws_showing) int tv_ws_showing() {
    return zoom ? 1 : 0;
}

// The view's size changed: a fitted view stays fitted, a zoomed one keeps its scale.
TV_EXPORT(tv_ws_resize) void tv_ws_resize(int width, int height) {
    if (zoom) {
        zoom->Resize(std::max(width, 1), std::max(height, 1));
    }
}

TV_EXPORT(tv_ws_fit) void tv_ws_fit() {
    if (zoom) {
        zoom->Fit();
    }
}

TV_EXPORT(tv_ws_zoom_about) void tv_ws_zoom_about(double scale, double x, double y) {
    if (zoom) {
        zoom->ZoomAbout(scale, x, y);
    }
}

TV_EXPORT(tv_ws_step_about) void tv_ws_step_about(int steps, double x, double y) {
    if (zoom) {
        zoom->StepAbout(steps, x, y);
    }
}

TV_EXPORT(tv_ws_pan) void tv_ws_pan(double dx, double dy) {
    if (zoom) {
        zoom->Pan(dx, dy);
    }
}

TV_EXPORT(tv_ws_scale) double tv_ws_scale() {
    return zoom ? zoom->Scale() : 1.0;
}

TV_EXPORT(tv_ws_fitted) int tv_ws_fitted() {
    return !zoom || zoom->Fitted() ? 1 : 0;
}

TV_EXPORT(tv_ws_max_scale) double tv_ws_max_scale() {
    return workspace::ZoomView::kMaxScale;
}

TV_EXPORT(tv_ws_width) int tv_ws_width() {
    return levels.empty() ? 0 : levels.front().width;
}

TV_EXPORT(tv_ws_height) int tv_ws_height() {
    return levels.empty() ? 0 : levels.front().height;
}

// The picture point under view point (x, y), and the view point of picture point (x, y).
TV_EXPORT(tv_ws_picture_x) double tv_ws_picture_x(double x) {
    return zoom ? zoom->PictureX(x) : x;
}

TV_EXPORT(tv_ws_picture_y) double tv_ws_picture_y(double y) {
    return zoom ? zoom->PictureY(y) : y;
}

TV_EXPORT(tv_ws_view_x) double tv_ws_view_x(double x) {
    return zoom ? zoom->ViewX(x) : x;
}

TV_EXPORT(tv_ws_view_y) double tv_ws_view_y(double y) {
    return zoom ? zoom->ViewY(y) : y;
}

// The covered view pixels: [left, right) × [top, bottom), packed as four 16-bit numbers into
// two calls' answers.
TV_EXPORT(tv_ws_covered) std::uint32_t tv_ws_covered(int which) {
    if (!zoom) {
        return 0;
    }
    const Rect covered = Covered();
    return which == 0 ? std::uint32_t(covered.left) << 16 | std::uint32_t(covered.top)
                      : std::uint32_t(covered.right) << 16 | std::uint32_t(covered.bottom);
}

TV_EXPORT(tv_ws_set_value_view) void tv_ws_set_value_view(int on) {
    valueView = on != 0;
    drawn.reset();
}

// Draws the view (width × height view pixels) as it now is, as a draft (`draft` not 0) while a
// zoom goes on: only what a pan by whole pixels brought in, else all of it. Returns its RGBA
// pixels, or null without a picture or memory.
TV_EXPORT(tv_ws_render) std::uint8_t* tv_ws_render(int width, int height, int draft) {
    if (!zoom || width <= 0 || height <= 0) {
        return nullptr;
    }
    zoom->Resize(width, height);
    if (width != viewWidth || height != viewHeight || !view.bits || !viewRgba) {
        view = Image{Allocate(3 * std::size_t(width) * std::size_t(height)), width, height};
        viewRgba = Allocate(4 * std::size_t(width) * std::size_t(height));
        viewWidth = width;
        viewHeight = height;
        drawn.reset();
        if (!view.bits || !viewRgba) {
            view = Image{};
            viewRgba.reset();
            viewWidth = viewHeight = 0;
            return nullptr;
        }
    }
    const Rect whole{0, 0, width, height};
    std::vector<Rect> parts;
    if (const auto shift = ShiftSinceDrawn(draft != 0)) {
        const auto [dx, dy] = *shift;
        workspace::ShiftPixels(view.Part(0, 0, width, height), dx, dy);
        ShiftRgba(dx, dy);
        // What came in at the sides, then at the top or bottom.
        if (dx > 0) {
            parts.push_back({0, 0, std::min(dx, width), height});
        } else if (dx < 0) {
            parts.push_back({std::max(width + dx, 0), 0, width, height});
        }
        if (dy > 0) {
            parts.push_back({0, 0, width, std::min(dy, height)});
        } else if (dy < 0) {
            parts.push_back({0, std::max(height + dy, 0), width, height});
        }
    } else {
        parts.push_back(whole);
    }
    drawn = Drawn{zoom->Scale(), zoom->Left(), zoom->Top(), draft != 0 || LevelsPending()};
    for (const Rect& part : parts) {
        if (!part.Empty()) {
            Draw(part, draft != 0);
            ToRgba(part);
        }
    }
    return viewRgba.get();
}

// The colour a side × side sample at view pixel (x, y) reads, as 0xRRGGBB: the average in
// linear light of what the square of view pixels about the one that shows the centre of the
// picture pixel under (x, y) shows of the picture; -1 off the picture. The square, as far as it
// lies on the picture, is kept for tv_ws_sampled.
TV_EXPORT(tv_ws_sample) int tv_ws_sample(int x, int y, int side) {
    sampled = {};
    const std::optional<std::pair<int, int>> pixel = PixelUnder(x, y);
    if (!pixel) {
        return -1;
    }
    const auto [px, py] = *pixel;
    const Image& finest = levels.front();
    const int centreX = int(std::floor(zoom->ViewX(px + 0.5)));
    const int centreY = int(std::floor(zoom->ViewY(py + 0.5)));
    const int reach = std::max(side, 1) / 2;
    const Rect square{centreX - reach, centreY - reach, centreX + reach + 1, centreY + reach + 1};
    const std::optional<TColor> colour = workspace::ViewAverage(
        finest.Read(), {zoom->PictureX(square.left), zoom->PictureY(square.top),
                        1.0 / zoom->Scale(), square.right - square.left});
    if (!colour) {
        return -1;
    }
    sampled = square.Within(Covered());
    return colour->Red() << 16 | colour->Green() << 8 | colour->Blue();
}

// The last sample's square of view pixels on the picture: 0 left, 1 top, 2 right, 3 bottom.
TV_EXPORT(tv_ws_sampled) int tv_ws_sampled(int which) {
    const int sides[] = {sampled.left, sampled.top, sampled.right, sampled.bottom};
    return sides[std::clamp(which, 0, 3)];
}

// The picture pixel under view pixel (x, y) (as the sample reads it): 0 its column, 1 its row;
// -1 off the picture. The column is the picture's own, also while it shows mirrored.
TV_EXPORT(tv_ws_pixel_at) int tv_ws_pixel_at(int x, int y, int which) {
    const std::optional<std::pair<int, int>> pixel = PixelUnder(x, y);
    if (!pixel) {
        return -1;
    }
    return which == 0 ? phototools::OwnColumn(pixel->first) : pixel->second;
}

// The value grey of a colour (0xRRGGBB), as the value view shows it.
TV_EXPORT(tv_value_grey) std::uint32_t tv_value_grey(std::uint32_t rgb) {
    const TColor grey = workspace::ValueGrey(
        TColor::FromRgb(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)));
    return std::uint32_t(grey.Red()) << 16 | std::uint32_t(grey.Green()) << 8 |
           std::uint32_t(grey.Blue());
}

// The sample sides offered, by index (0 ...); 0 past the last.
TV_EXPORT(tv_sample_side) int tv_sample_side(int index) {
    return index >= 0 && std::size_t(index) < workspace::kSampleSides.size()
               ? workspace::kSampleSides[std::size_t(index)]
               : 0;
}

// The page's sliders' ranges: the palette's levels (0 to kMaxLevel) and the recipes' qualities.
TV_EXPORT(tv_level_max) int tv_level_max() {
    return palette::kMaxLevel;
}

TV_EXPORT(tv_quality_min) int tv_quality_min() {
    return mixing::kMinQuality;
}

TV_EXPORT(tv_quality_max) int tv_quality_max() {
    return mixing::kMaxQuality;
}

// The name line's parts (workspace/NameLine.h): what a picture that came as data is called (a
// pasted one when `pasted` is not 0, else a dropped one), and the size after its title.
TV_EXPORT(tv_data_picture_title) const char* tv_data_picture_title(int pasted) {
    static std::string title;
    title = workspace::DataPictureTitle(pasted != 0 ? workspace::PictureData::Pasted
                                                    : workspace::PictureData::Dropped);
    return title.c_str();
}

TV_EXPORT(tv_picture_size_text) const char* tv_picture_size_text(int width, int height) {
    static std::string text;
    text = workspace::PictureSizeText(width, height);
    return text.c_str();
}

// What the photo tools (PhotoTools.cpp) work on.
namespace webworkspace {

// The photo tools read every level: those still to be made are made first.
std::size_t LevelCount() {
    if (!zoom) {
        return 0;
    }
    MakeLevels(HUGE_VAL);
    return levels.size();
}

palette::PixelView Level(std::size_t index) {
    const Image& level = levels[index];
    return level.Part(0, 0, level.width, level.height);
}

workspace::ZoomView* Zoom() {
    return zoom ? &*zoom : nullptr;
}

void DrawAnew() {
    drawn.reset();
}

} // namespace webworkspace
