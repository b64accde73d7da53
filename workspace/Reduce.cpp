#include "workspace/Reduce.h"

#include "colour/Srgb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace workspace {

namespace {

const std::array<float, 256>& LinearLevels() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> linear{};
        for (int level = 0; level < 256; ++level) {
            linear[std::size_t(level)] = float(colour::LinearFromLevel(level));
        }
        return linear;
    }();
    return table;
}

// Linear light in 65 536 steps to its sRGB level: one look-up a channel where the exact
// rounding (a binary search) would take eight. A step moves the encoded value by at most a
// twentieth of a level (near black, where the curve is steepest).
constexpr int kEncodeSteps = 65535;

const std::vector<std::uint8_t>& EncodeTable() {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> levels(kEncodeSteps + 1);
        for (int step = 0; step <= kEncodeSteps; ++step) {
            levels[std::size_t(step)] =
                std::uint8_t(colour::LevelFromLinear(double(step) / kEncodeSteps));
        }
        return levels;
    }();
    return table;
}

// The source pixels that each target pixel along one axis covers: the first, and `taps`
// weights from it (zero past what it covers), summing to one.
struct Taps_ {
    int taps = 0;
    std::vector<int> first;
    std::vector<float> weights;
    // Whether the target pixel covers any of the source.
    std::vector<bool> covers;
};

Taps_ AxisTaps(double start, double step, int targetLength, int sourceLength) {
    Taps_ axis;
    axis.taps = std::min(sourceLength, int(std::ceil(step)) + 1);
    axis.first.resize(std::size_t(targetLength));
    axis.weights.assign(std::size_t(targetLength) * std::size_t(axis.taps), 0.0f);
    axis.covers.resize(std::size_t(targetLength));
    for (int index = 0; index < targetLength; ++index) {
        const double from = std::max(0.0, start + index * step);
        const double to = std::min(double(sourceLength), start + (index + 1) * step);
        axis.covers[std::size_t(index)] = to > from;
        // Kept so that the taps stay on the source: a tap before what is covered weighs 0.
        const int first = std::clamp(int(std::floor(from)), 0, sourceLength - axis.taps);
        axis.first[std::size_t(index)] = first;
        if (!(to > from)) {
            continue;
        }
        float* weights = &axis.weights[std::size_t(index) * std::size_t(axis.taps)];
        for (int tap = 0; tap < axis.taps; ++tap) {
            const int pixel = first + tap;
            const double covered = std::min(to, pixel + 1.0) - std::max(from, double(pixel));
            weights[tap] = covered > 0 ? float(covered / (to - from)) : 0.0f;
        }
    }
    return axis;
}

// A pixel's three channels in linear light (and a fourth lane unused), handled as one value
// (GCC's and Clang's vector extension: SSE on x86-64, NEON on ARM), so that a tap costs one
// multiply-add for the whole pixel.
using Pixel = float __attribute__((vector_size(16)));

// One source row reduced along its length, in linear light, one Pixel a target pixel. The
// row's pixels are put in linear light once (a target pixel's taps overlap its
// neighbours'), into `linear`; `Taps` is the number of taps when known when compiled (0:
// columns.taps), so that the common steps unroll.
template <int Taps>
void ReduceRowWith(const std::uint8_t* row, const Taps_& columns, Pixel* linear, Pixel* out) {
    const std::array<float, 256>& levels = LinearLevels();
    const int taps = Taps > 0 ? Taps : columns.taps;
    const std::size_t count = columns.first.size();
    const int* first = columns.first.data();
    for (int i = first[0]; i < first[count - 1] + taps; ++i) {
        const std::uint8_t* pixel = row + 3 * i;
        linear[i] = Pixel{levels[pixel[0]], levels[pixel[1]], levels[pixel[2]], 0.0f};
    }
    const float* weights = columns.weights.data();
    for (std::size_t x = 0; x < count; ++x, weights += taps) {
        const Pixel* pixel = linear + first[x];
        Pixel sum = weights[0] * pixel[0];
        for (int tap = 1; tap < taps; ++tap) {
            sum += weights[tap] * pixel[tap];
        }
        out[x] = sum;
    }
}

void ReduceRow(const std::uint8_t* row, const Taps_& columns, Pixel* linear, Pixel* out) {
    switch (columns.taps) {
    case 2:
        ReduceRowWith<2>(row, columns, linear, out);
        break;
    case 3:
        ReduceRowWith<3>(row, columns, linear, out);
        break;
    case 4:
        ReduceRowWith<4>(row, columns, linear, out);
        break;
    case 5:
        ReduceRowWith<5>(row, columns, linear, out);
        break;
    default:
        ReduceRowWith<0>(row, columns, linear, out);
        break;
    }
}

// Target rows [from, to) of the reduction; each band keeps its own reduced rows.
void ReduceBand(const ConstPixelView& source, const Taps_& columns, const Taps_& rows, int from,
                int to, int firstColumn, int endColumn, const palette::PixelView& target) {
    const std::vector<std::uint8_t>& encode = EncodeTable();
    const std::size_t line = std::size_t(target.width);
    // The rows reduced along their length, kept while the next target row may need them:
    // row r in slot r % taps.
    const int slots = rows.taps;
    std::vector<Pixel> reduced(std::size_t(slots) * line);
    std::vector<int> held(static_cast<std::size_t>(slots), -1);
    std::vector<const Pixel*> lines(static_cast<std::size_t>(slots));
    std::vector<float> weights(static_cast<std::size_t>(slots));
    std::vector<Pixel> linear(static_cast<std::size_t>(source.width));
    const Pixel none = {0, 0, 0, 0};
    const Pixel all = {1, 1, 1, 1};
    for (int y = from; y < to; ++y) {
        if (!rows.covers[std::size_t(y)]) {
            continue;
        }
        int count = 0;
        for (int tap = 0; tap < slots; ++tap) {
            const float weight =
                rows.weights[std::size_t(y) * std::size_t(slots) + std::size_t(tap)];
            if (weight == 0.0f) {
                continue;
            }
            const int row = rows.first[std::size_t(y)] + tap;
            Pixel* slot = &reduced[std::size_t(row % slots) * line];
            if (held[std::size_t(row % slots)] != row) {
                ReduceRow(source.bits + row * source.stride, columns, linear.data(), slot);
                held[std::size_t(row % slots)] = row;
            }
            lines[std::size_t(count)] = slot;
            weights[std::size_t(count)] = weight;
            ++count;
        }
        std::uint8_t* out = target.bits + y * target.stride;
        for (int x = firstColumn; x < endColumn; ++x) {
            Pixel sum = weights[0] * lines[0][x];
            for (int tap = 1; tap < count; ++tap) {
                sum += weights[std::size_t(tap)] * lines[std::size_t(tap)][x];
            }
            sum = sum < none ? none : sum;
            sum = sum > all ? all : sum;
            const Pixel index = sum * float(kEncodeSteps) + 0.5f;
            out[3 * x] = encode[std::size_t(index[0])];
            out[3 * x + 1] = encode[std::size_t(index[1])];
            out[3 * x + 2] = encode[std::size_t(index[2])];
        }
    }
}

} // namespace

void ReduceArea(const ConstPixelView& source, double left, double top, double step,
                palette::PixelView target) {
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0 ||
        !(step >= 1.0)) {
        return;
    }
    const Taps_ columns = AxisTaps(left, step, target.width, source.width);
    const Taps_ rows = AxisTaps(top, step, target.height, source.height);
    // The target pixels that cover some of the source lie together.
    const auto covering = std::find(columns.covers.begin(), columns.covers.end(), true);
    const int firstColumn = int(covering - columns.covers.begin());
    const int endColumn =
        int(std::find(covering, columns.covers.end(), false) - columns.covers.begin());
    ReduceBand(source, columns, rows, 0, target.height, firstColumn, endColumn, target);
}

void ShiftPixels(palette::PixelView view, int dx, int dy) {
    if (std::abs(dx) >= view.width || std::abs(dy) >= view.height) {
        return;
    }
    const std::size_t bytes = 3 * std::size_t(view.width - std::abs(dx));
    const int from = std::max(0, -dx);
    const int to = std::max(0, dx);
    // Rows go down from the bottom when they move down, so that none is read after it is
    // written.
    const int rows = view.height - std::abs(dy);
    for (int i = 0; i < rows; ++i) {
        const int row = dy > 0 ? view.height - 1 - i : i;
        std::uint8_t* target = view.bits + row * view.stride + 3 * to;
        const std::uint8_t* source = view.bits + (row - dy) * view.stride + 3 * from;
        std::memmove(target, source, bytes);
    }
}

} // namespace workspace
