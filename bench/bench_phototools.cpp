// The photo tools on a 24-megapixel picture: its dominant colours, against the floor of
// reading each of its pixels once (what any count of its colours costs); and the value
// grouping of the main window's 515 × 515 bitmap, against its value greys.
#include "workspace/DominantColours.h"
#include "workspace/Value.h"
#include "workspace/ValueGroups.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A photo-like picture: smooth gradients of a few hues with fine noise, as a landscape's sky,
// fields and shadows give.
std::vector<std::uint8_t> Photo(int width, int height) {
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 3);
    std::uint32_t state = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 28) - 8;
            std::uint8_t* p = &bytes[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
            const int band = y * 4 / height;
            const int shade = (x * 96) / width;
            const int base[4][3] = {{120, 170, 230}, {90, 130, 60}, {170, 140, 80}, {60, 50, 45}};
            for (int c = 0; c < 3; ++c) {
                const int v = base[band][c] + shade - 48 + noise;
                p[c] = std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    return bytes;
}

constexpr int kWidth = 6000, kHeight = 4000;

const std::vector<std::uint8_t>& Large() {
    static const std::vector<std::uint8_t> bytes = Photo(kWidth, kHeight);
    return bytes;
}

void BM_ReadEveryPixel(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = Large();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const std::uint8_t byte : bytes) {
            sum += byte;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadEveryPixel)->Unit(benchmark::kMillisecond);

void BM_DominantColours(benchmark::State& state) {
    const workspace::ConstPixelView view{Large().data(), kWidth, kHeight, 3 * kWidth};
    for (auto _ : state) {
        benchmark::DoNotOptimize(workspace::DominantColours(view, int(state.range(0))));
    }
}
BENCHMARK(BM_DominantColours)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_ValueGreys(benchmark::State& state) {
    std::vector<std::uint8_t> in = Photo(515, 515), out(in.size());
    for (auto _ : state) {
        workspace::ToValueGreys({in.data(), 515, 515, 3 * 515}, {out.data(), 515, 515, 3 * 515});
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ValueGreys)->Unit(benchmark::kMillisecond);

void BM_ValueGroups(benchmark::State& state) {
    std::vector<std::uint8_t> in = Photo(515, 515), out(in.size());
    const std::vector<double> thresholds = workspace::EvenThresholds(int(state.range(0)));
    for (auto _ : state) {
        workspace::ToValueGroups({in.data(), 515, 515, 3 * 515}, thresholds,
                                 {out.data(), 515, 515, 3 * 515});
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ValueGroups)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
