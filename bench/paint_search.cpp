// The real-paint recipe search: a cold recipe (the table of mixtures of the chosen tubes made,
// then one search, as tintavo-mix answers one colour) and a warm one (the table kept, as a
// stream of colours or a window that keeps its choice of tubes is answered), timed one recipe
// at a time over a fixed list of colours; against its floor, one forward prediction of the
// model times the mixtures the table holds, measured in the same run.
//   paint_search [--set acrylics] [--quality 10] [--tubes 3] [--count 200] [--json]
// The colours: colour i is (i × 2654435761) mod 2^24 as 0xRRGGBB, so that other front ends can
// time the same ones (bench/paints_wasm.mjs). Then what the tubes can reach on the 515 × 515
// palette figure at levels 255 and 140 (paints::Reach made, then every pixel marked).
#include "paints/KubelkaMunk.h"
#include "paints/Reach.h"
#include "paints/Recipes.h"
#include "paints/Sets.h"
#include "palette/Palette.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

TColor ColourNumber(unsigned i) {
    const std::uint32_t rgb = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    return TColor::FromRgb(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const std::size_t at =
        std::min(values.size() - 1, std::size_t(fraction * double(values.size())));
    return values[at];
}

} // namespace

int main(int argc, char* argv[]) {
    std::string setName = "acrylics";
    int quality = 10;
    int tubes = 3;
    unsigned count = 200;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--json") {
            json = true;
        } else if (value && option == "--set") {
            setName = argv[++i];
        } else if (value && option == "--quality") {
            quality = std::atoi(argv[++i]);
        } else if (value && option == "--tubes") {
            tubes = std::atoi(argv[++i]);
        } else if (value && option == "--count") {
            count = static_cast<unsigned>(std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: paint_search [--set S] [--quality Q] [--tubes N] "
                                 "[--count C] [--json]\n");
            return 2;
        }
    }
    const paints::PaintSet* set = paints::FindSet(setName);
    if (!set || count == 0) {
        std::fprintf(stderr, "paint_search: no set %s, or no colours\n", setName.c_str());
        return 2;
    }
    std::vector<int> all;
    for (std::size_t i = 0; i < set->paints.size(); ++i) {
        all.push_back(static_cast<int>(i));
    }

    // What the answers add up to, so that no work can be left out.
    double sum = 0.0;
    std::vector<double> cold;
    std::vector<double> warm;
    std::size_t mixtures = 0;
    for (unsigned i = 0; i < count; ++i) {
        const Clock::time_point start = Clock::now();
        const paints::RecipeFinder finder(*set, all, quality, tubes);
        sum += finder.Find(ColourNumber(i)).best.deltaE;
        cold.push_back(Milliseconds(Clock::now() - start));
        mixtures = finder.Mixtures();
    }
    const paints::RecipeFinder finder(*set, all, quality, tubes);
    for (unsigned i = 0; i < count; ++i) {
        const Clock::time_point start = Clock::now();
        sum += finder.Find(ColourNumber(i)).best.deltaE;
        warm.push_back(Milliseconds(Clock::now() - start));
    }

    // The floor: one forward prediction (reflectance by Kubelka-Munk and Saunderson, then
    // CIELAB) of a three-tube mixture, as many times as the table holds mixtures.
    const int repeats = 20000;
    const Clock::time_point start = Clock::now();
    for (int r = 0; r < repeats; ++r) {
        const paints::Amount amounts[] = {{r % int(all.size()), 1.0 + r % 7},
                                          {(r + 3) % int(all.size()), 2.0},
                                          {(r + 5) % int(all.size()), 3.0}};
        sum += colour::LabFromXyz(colour::XyzFromReflectance(paints::Reflectance(*set, amounts))).l;
    }
    const double forwardMs = Milliseconds(Clock::now() - start) / repeats;
    const double floorMs = forwardMs * double(mixtures);

    // The reachable view of the palette figure: the figure drawn first, then timed.
    double reachMs[2] = {0.0, 0.0};
    std::size_t reachMixtures = 0;
    std::size_t distinct[2] = {0, 0};
    const int levels[2] = {255, 140};
    std::vector<std::uint8_t> figure(std::size_t{3} * palette::kBitmapSize * palette::kBitmapSize);
    std::vector<std::uint8_t> marks(std::size_t{palette::kBitmapSize} * palette::kBitmapSize);
    for (int i = 0; i < 2; ++i) {
        palette::DrawPalette(
            {figure.data(), palette::kBitmapSize, palette::kBitmapSize, 3 * palette::kBitmapSize},
            palette::kBitmapSize, palette::kBitmapSize, levels[i]);
        const Clock::time_point reachStart = Clock::now();
        const paints::Reach reach(*set, all, tubes);
        reach.Mark(figure.data(), palette::kBitmapSize, palette::kBitmapSize,
                   3 * palette::kBitmapSize, marks.data());
        reachMs[i] = Milliseconds(Clock::now() - reachStart);
        reachMixtures = reach.Mixtures();
        std::vector<bool> seen(std::size_t{1} << 24);
        for (std::size_t p = 0; p < marks.size(); ++p) {
            const std::uint8_t* rgb = &figure[3 * p];
            const std::size_t key = std::size_t{rgb[0]} << 16 | std::size_t{rgb[1]} << 8 | rgb[2];
            distinct[i] += seen[key] ? 0 : 1;
            seen[key] = true;
        }
        for (const std::uint8_t mark : marks) {
            sum += mark;
        }
    }

    const double coldP50 = Percentile(cold, 0.5), coldP95 = Percentile(cold, 0.95);
    const double warmP50 = Percentile(warm, 0.5), warmP95 = Percentile(warm, 0.95);
    if (json) {
        std::printf("{\"set\":\"%s\",\"quality\":%d,\"tubes\":%d,\"count\":%u,\"mixtures\":%zu,"
                    "\"forward_us\":%.4f,\"floor_ms\":%.4f,\"cold_p50_ms\":%.4f,\"cold_p95_ms\":"
                    "%.4f,\"warm_p50_ms\":%.4f,\"warm_p95_ms\":%.4f,\"reach_255_ms\":%.2f,"
                    "\"reach_140_ms\":%.2f,\"reach_mixtures\":%zu,\"reach_floor_ms\":%.2f,"
                    "\"checksum\":%.3f}\n",
                    setName.c_str(), quality, tubes, count, mixtures, forwardMs * 1000.0, floorMs,
                    coldP50, coldP95, warmP50, warmP95, reachMs[0], reachMs[1], reachMixtures,
                    forwardMs * double(reachMixtures), sum);
        return 0;
    }
    std::printf("%s, all %zu tubes, up to %d a recipe, quality %d, %u colours:\n", setName.c_str(),
                all.size(), tubes, quality, count);
    std::printf("  table of %zu mixtures; one forward prediction %.3f us, the floor %.2f ms\n",
                mixtures, forwardMs * 1000.0, floorMs);
    std::printf("  a cold recipe: p50 %.2f ms, p95 %.2f ms (%.2f x the floor)\n", coldP50, coldP95,
                coldP95 / floorMs);
    std::printf("  a warm recipe (table kept): p50 %.3f ms, p95 %.3f ms\n", warmP50, warmP95);
    const double reachFloorMs = forwardMs * double(reachMixtures);
    std::printf("  what the tubes reach on the 515 x 515 palette (a table of %zu mixtures, its "
                "floor %.0f ms): level 255 in %.0f ms = %.2f x (%zu colours), level 140 in %.0f "
                "ms = %.2f x (%zu colours)\n",
                reachMixtures, reachFloorMs, reachMs[0], reachMs[0] / reachFloorMs, distinct[0],
                reachMs[1], reachMs[1] / reachFloorMs, distinct[1]);
    std::printf("  (checksum %.1f)\n", sum);
    return 0;
}
