// A sample's average at a point of a 24-megapixel picture, for each sample size, with the
// heap allocations each makes (as a square of its own pixels, and as view pixels of the
// fitted view); against reading the one pixel at that point, measured in the same run.
#include "workspace/Sample.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> allocations{0};
} // namespace

// Counts every allocation of the process, so a benchmark can report those of one step. Kept
// out of line: inlined into the benchmarks' registration, GCC takes the pair for mismatched.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const std::vector<std::uint8_t>& Photo() {
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> bytes(std::size_t{kWidth} * kHeight * 3);
        std::uint32_t state = 12345;
        for (std::uint8_t& byte : bytes) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        return bytes;
    }();
    return pixels;
}

// Points spread over the picture, so that every sample reads memory not in the cache.
int PointX(std::size_t i) {
    return static_cast<int>((i * 7919) % kWidth);
}
int PointY(std::size_t i) {
    return static_cast<int>((i * 104729) % kHeight);
}

void BM_SampleAverage(benchmark::State& state) {
    const std::vector<std::uint8_t>& photo = Photo();
    const workspace::ConstPixelView view{photo.data(), kWidth, kHeight, kWidth * 3};
    const int side = static_cast<int>(state.range(0));
    std::size_t i = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(workspace::SampleAverage(view, PointX(i), PointY(i), side));
        ++i;
    }
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SampleAverage)->Arg(1)->Arg(3)->Arg(5)->Arg(11);

// A sample of view pixels in the view that fits the photo to the main window at its size at
// start (503 view pixels across 6000: about 12 × 12 picture pixels a view pixel), the most a
// sample reads.
void BM_ViewAverageFitted(benchmark::State& state) {
    const std::vector<std::uint8_t>& photo = Photo();
    const workspace::ConstPixelView view{photo.data(), kWidth, kHeight, kWidth * 3};
    const int side = static_cast<int>(state.range(0));
    const double pixel = double(kWidth) / 503;
    std::size_t i = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(workspace::ViewAverage(
            view, {PointX(i) - side / 2 * pixel, PointY(i) - side / 2 * pixel, pixel, side}));
        ++i;
    }
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ViewAverageFitted)->Arg(1)->Arg(11);

// The floor: the pixel at the same points, read directly.
void BM_ReadPixel(benchmark::State& state) {
    const std::vector<std::uint8_t>& photo = Photo();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::uint8_t* pixel =
            photo.data() + (std::size_t(PointY(i)) * kWidth + std::size_t(PointX(i))) * 3;
        benchmark::DoNotOptimize(TColor::FromRgb(pixel[0], pixel[1], pixel[2]));
        ++i;
    }
}
BENCHMARK(BM_ReadPixel);

} // namespace

BENCHMARK_MAIN();
