#include "paints/Reach.h"

#include "colour/Cie.h"
#include "colour/DeltaE.h"
#include "paints/LocalDifference.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace paints {

namespace {

// Cells of 4 units of L*, a* and b*: L* 0 … 100, a* and b* -128 … 128 (a colour beyond is
// filed at the edge, which only widens what is looked at).
constexpr double kCell = 4.0;
constexpr int kCellsL = 26;
constexpr int kCellsAB = 64;

int CellL(double l) {
    return std::clamp(static_cast<int>(std::floor(l / kCell)), 0, kCellsL - 1);
}

int CellAB(double v) {
    return std::clamp(static_cast<int>(std::floor((v + 128.0) / kCell)), 0, kCellsAB - 1);
}

std::size_t CellIndex(int l, int a, int b) {
    return (std::size_t(l) * kCellsAB + std::size_t(a)) * kCellsAB + std::size_t(b);
}

// The approximation may put a mixture this much further than CIEDE2000 does near the limit:
// mixtures up to this many times the limit by it are measured.
constexpr float kApproximation = 1.25f;

std::vector<int> Chosen(std::vector<int> tubes, const PaintSet& set) {
    std::sort(tubes.begin(), tubes.end());
    tubes.erase(std::unique(tubes.begin(), tubes.end()), tubes.end());
    std::erase_if(tubes, [&](int tube) {
        return tube < 0 || static_cast<std::size_t>(tube) >= set.paints.size();
    });
    return tubes;
}

} // namespace

Reach::Reach(const PaintSet& set, std::vector<int> tubes, int maxTubes, double limit)
    : table_(set, Chosen(std::move(tubes), set), maxTubes, 20, true), limit_(limit),
      start_(std::size_t{kCellsL} * kCellsAB * kCellsAB + 1, 0) {
    // Counted, then filed in cell order.
    std::vector<std::uint32_t> cellOf(table_.Size());
    for (std::size_t i = 0; i < table_.Size(); ++i) {
        const colour::Lab lab = table_.LabAt(i);
        cellOf[i] =
            static_cast<std::uint32_t>(CellIndex(CellL(lab.l), CellAB(lab.a), CellAB(lab.b)));
        ++start_[cellOf[i] + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c) {
        start_[c] += start_[c - 1];
    }
    std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
    // A run of cells starts at any mixture and is read four at a time: three more floats
    // past the last mixture keep its last read inside the arrays.
    const std::size_t padded = table_.Size() + 3;
    l_.assign(padded, 0.0f);
    a_.assign(padded, 0.0f);
    b_.assign(padded, 0.0f);
    for (std::size_t i = 0; i < table_.Size(); ++i) {
        const std::uint32_t at = next[cellOf[i]]++;
        const colour::Lab lab = table_.LabAt(i);
        l_[at] = static_cast<float>(lab.l);
        a_[at] = static_cast<float>(lab.a);
        b_[at] = static_cast<float>(lab.b);
    }
}

bool Reach::Reachable(TColor color) const {
    const colour::Lab target = colour::LabFromColor(color);
    const LocalDifference approximate(target);
    const float within = kApproximation * static_cast<float>(limit_);
    const double reach = approximate.Reach(within);
    const int l0 = CellL(target.l - reach), l1 = CellL(target.l + reach);
    const int a0 = CellAB(target.a - reach), a1 = CellAB(target.a + reach);
    const int b0 = CellAB(target.b - reach), b1 = CellAB(target.b + reach);
    const float within2 = within * within;
    // Each row of cells (one L* and a* cell, the b* cells in reach) is one run of mixtures:
    // the approximation four at a time, CIEDE2000 for those it finds near enough.
    constexpr std::size_t kBlock = 256;
    float distance[kBlock];
    for (int l = l0; l <= l1; ++l) {
        for (int a = a0; a <= a1; ++a) {
            const std::size_t row = CellIndex(l, a, b0);
            const std::size_t end = start_[row + std::size_t(b1 - b0) + 1];
            for (std::size_t first = start_[row]; first < end; first += kBlock) {
                const std::size_t size = std::min(kBlock, end - first);
                approximate.Of(l_.data() + first, a_.data() + first, b_.data() + first,
                               (size + 3) & ~std::size_t{3}, distance);
                for (std::size_t k = 0; k < size; ++k) {
                    if (distance[k] <= within2 &&
                        colour::DeltaE2000(target, {l_[first + k], a_[first + k], b_[first + k]}) <=
                            limit_) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

void Reach::Mark(const std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride,
                 std::uint8_t* marks) const {
    // Colours repeat across a picture and a palette: each is decided once.
    std::unordered_map<std::uint32_t, std::uint8_t> decided;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* pixel = pixels + y * stride;
        std::uint8_t* mark = marks + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x, pixel += 3) {
            const std::uint32_t key =
                std::uint32_t(pixel[0]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[2];
            const auto [found, fresh] = decided.try_emplace(key, std::uint8_t{0});
            if (fresh) {
                found->second = Reachable(TColor::FromRgb(pixel[0], pixel[1], pixel[2])) ? 1 : 0;
            }
            mark[x] = found->second;
        }
    }
}

} // namespace paints
