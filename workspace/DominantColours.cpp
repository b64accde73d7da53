#include "workspace/DominantColours.h"

#include "colour/Cie.h"
#include "colour/Srgb.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace workspace {

namespace {

constexpr int kBits = 5; // levels a channel in the histogram: 32
constexpr int kCells = 1 << (3 * kBits);
constexpr int kIterations = 40;

// The histogram's cells that hold pixels: how many, and their average in linear light.
struct Cell {
    double weight = 0.0;
    double linear[3] = {0.0, 0.0, 0.0};
    colour::Lab lab;
};

double Distance2(const colour::Lab& a, const colour::Lab& b) {
    const double dl = a.l - b.l, da = a.a - b.a, db = a.b - b.b;
    return dl * dl + da * da + db * db;
}

std::vector<Cell> Histogram(const ConstPixelView& picture) {
    std::array<double, 256> linear{};
    for (int level = 0; level < 256; ++level) {
        linear[std::size_t(level)] = colour::LinearFromLevel(level);
    }
    std::vector<Cell> cells(kCells);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* pixel = picture.bits + y * picture.stride;
        for (int x = 0; x < picture.width; ++x, pixel += 3) {
            const int index = (pixel[0] >> (8 - kBits)) << (2 * kBits) |
                              (pixel[1] >> (8 - kBits)) << kBits | (pixel[2] >> (8 - kBits));
            Cell& cell = cells[std::size_t(index)];
            cell.weight += 1.0;
            cell.linear[0] += linear[pixel[0]];
            cell.linear[1] += linear[pixel[1]];
            cell.linear[2] += linear[pixel[2]];
        }
    }
    std::vector<Cell> held;
    for (Cell& cell : cells) {
        if (cell.weight > 0.0) {
            for (double& channel : cell.linear) {
                channel /= cell.weight;
            }
            cell.lab = colour::LabFromXyz(
                colour::XyzFromLinear({cell.linear[0], cell.linear[1], cell.linear[2]}));
            held.push_back(cell);
        }
    }
    return held;
}

} // namespace

std::vector<DominantColour> DominantColours(const ConstPixelView& picture, int count) {
    count = std::clamp(count, kFewestDominant, kMostDominant);
    const std::vector<Cell> cells = Histogram(picture);
    if (cells.empty()) {
        return {};
    }
    // Seeds: the heaviest cell, then each time the cell with the most weight × squared distance
    // to its nearest seed (ties to the first cell in the histogram's order).
    std::vector<colour::Lab> centres;
    std::vector<double> nearest(cells.size(), std::numeric_limits<double>::infinity());
    std::size_t next = 0;
    for (std::size_t i = 1; i < cells.size(); ++i) {
        if (cells[i].weight > cells[next].weight) {
            next = i;
        }
    }
    while (centres.size() < std::size_t(count)) {
        centres.push_back(cells[next].lab);
        double best = 0.0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            nearest[i] = std::min(nearest[i], Distance2(cells[i].lab, centres.back()));
            if (cells[i].weight * nearest[i] > best) {
                best = cells[i].weight * nearest[i];
                next = i;
            }
        }
        if (best == 0.0) {
            break; // every cell is a centre already
        }
    }
    // k-means over the cells, each weighted by its pixels.
    std::vector<int> member(cells.size(), -1);
    for (int round = 0; round < kIterations; ++round) {
        bool moved = false;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            int closest = 0;
            double least = Distance2(cells[i].lab, centres[0]);
            for (std::size_t c = 1; c < centres.size(); ++c) {
                const double d = Distance2(cells[i].lab, centres[c]);
                if (d < least) {
                    least = d;
                    closest = int(c);
                }
            }
            moved |= member[i] != closest;
            member[i] = closest;
        }
        if (!moved) {
            break;
        }
        std::vector<colour::Lab> sums(centres.size());
        std::vector<double> weights(centres.size(), 0.0);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::size_t c = std::size_t(member[i]);
            sums[c].l += cells[i].weight * cells[i].lab.l;
            sums[c].a += cells[i].weight * cells[i].lab.a;
            sums[c].b += cells[i].weight * cells[i].lab.b;
            weights[c] += cells[i].weight;
        }
        for (std::size_t c = 0; c < centres.size(); ++c) {
            if (weights[c] > 0.0) {
                centres[c] = {sums[c].l / weights[c], sums[c].a / weights[c],
                              sums[c].b / weights[c]};
            }
        }
    }
    // Each cluster as the average of its pixels in linear light, which stays inside sRGB.
    std::vector<double> weights(centres.size(), 0.0);
    std::vector<std::array<double, 3>> linear(centres.size(), {0.0, 0.0, 0.0});
    double total = 0.0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t c = std::size_t(member[i]);
        weights[c] += cells[i].weight;
        for (int k = 0; k < 3; ++k) {
            linear[c][std::size_t(k)] += cells[i].weight * cells[i].linear[k];
        }
        total += cells[i].weight;
    }
    std::vector<DominantColour> colours;
    for (std::size_t c = 0; c < centres.size(); ++c) {
        if (weights[c] > 0.0) {
            colours.push_back({TColor::FromRgb(colour::LevelFromLinear(linear[c][0] / weights[c]),
                                               colour::LevelFromLinear(linear[c][1] / weights[c]),
                                               colour::LevelFromLinear(linear[c][2] / weights[c])),
                               weights[c] / total});
        }
    }
    std::stable_sort(
        colours.begin(), colours.end(),
        [](const DominantColour& a, const DominantColour& b) { return a.share > b.share; });
    return colours;
}

} // namespace workspace
