// The palette drawing against two baselines measured in the same run: a memset of the same
// 515 × 515 × 3 bitmap (the floor), and the same six sweeps drawn one pixel at a time
// through QImage::setPixel (the straightforward way). Memsets of a buffer that fits the
// first-level cache and of one far larger than the second-level cache show where the
// bitmap's memset stands on this machine, which decides how fast the floor is.
#include "palette/Palette.h"

#include <QColor>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kSize = palette::kBitmapSize;
constexpr int kClientWidth = 503;
constexpr int kClientHeight = 525;

QImage MakeBitmap() {
    QImage bitmap(kSize, kSize, QImage::Format_RGB888);
    bitmap.fill(Qt::white);
    return bitmap;
}

// The floor: the bitmap's bytes written once, the way DrawPalette finds them (in the cache,
// from the previous iteration). The buffer escapes and memory is clobbered, so the memset
// cannot be dropped; the bitmap was filled once before, so no page faults are measured.
void BM_Memset(benchmark::State& state) {
    QImage bitmap = MakeBitmap();
    uchar* bits = bitmap.bits();
    const auto bytes = static_cast<std::size_t>(bitmap.sizeInBytes());
    for (auto _ : state) {
        std::memset(bits, 0, bytes);
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_MemsetOfSize(benchmark::State& state) {
    std::vector<unsigned char> buffer(static_cast<std::size_t>(state.range(0)), 1);
    for (auto _ : state) {
        std::memset(buffer.data(), 0, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

void BM_DrawPalette(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    QImage bitmap = MakeBitmap();
    for (auto _ : state) {
        palette::DrawPalette(
            {bitmap.bits(), bitmap.width(), bitmap.height(), bitmap.bytesPerLine()}, kClientWidth,
            kClientHeight, level);
        benchmark::DoNotOptimize(bitmap.bits());
        benchmark::ClobberMemory();
    }
}

// The six sweeps, one setPixel call per pixel, after a black fill of the client area.
void DrawPixelByPixel(QImage& bitmap, int p) {
    bitmap.fill(Qt::black);
    const auto set = [&bitmap](int x, int y, int r, int g, int b) {
        bitmap.setPixel(x, y, qRgb(r, g, b));
    };
    for (int x = 0; x <= p - 1; ++x) {
        for (int y = 0; y <= x; ++y) {
            set(x, y, p, x, y);
        }
    }
    for (int x = p; x <= 2 * p - 2; ++x) {
        for (int y = 2 * p - 2 - x; y >= 0; --y) {
            set(x, y, 2 * p - 1 - x, p, y);
        }
    }
    for (int y = 0; y <= p - 1; ++y) {
        for (int x = 0; x <= y; ++x) {
            set(x, y, p, x, y);
        }
    }
    for (int y = p; y <= 2 * p - 1; ++y) {
        for (int x = 0; x <= 2 * p - y; ++x) {
            set(x, y, 2 * p - y, x, p);
        }
    }
    for (int y = 0; y <= p; ++y) {
        for (int x = 2 * p - 1; x >= 2 * p - 1 - y; --x) {
            set(x, y, 2 * p - 1 - x, p, y);
        }
    }
    for (int y = p; y <= 2 * p - 1; ++y) {
        for (int x = 2 * p - 1; x >= y - 1; --x) {
            set(x, y, 2 * p - 1 - x, 2 * p - y, p);
        }
    }
}

void BM_SetPixelSweeps(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    QImage bitmap = MakeBitmap();
    for (auto _ : state) {
        DrawPixelByPixel(bitmap, level);
        benchmark::DoNotOptimize(bitmap.bits());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_Memset);
BENCHMARK(BM_MemsetOfSize)->Arg(32 << 10)->Arg(32 << 20);
BENCHMARK(BM_DrawPalette)->Arg(140)->Arg(255);
BENCHMARK(BM_SetPixelSweeps)->Arg(140)->Arg(255);

BENCHMARK_MAIN();
