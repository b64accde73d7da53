#pragma once

#include "colour/Cie.h"
#include "paints/Paint.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// A table of mixtures of a choice of tubes, each predicted once, and the search among them for
// the ones nearest a colour: what the recipe search starts from, and what tells which colours
// a choice of tubes can reach.
namespace paints {

inline constexpr int kMostTubes = 4;

// A mixture of the table: up to four tubes (indices in the set) and their shares in per cent.
struct TableMixture {
    std::uint8_t count = 0;
    std::uint8_t tubes[kMostTubes] = {};
    std::uint8_t parts[kMostTubes] = {};
};

// The shares, in per cent, in which the table mixes `count` tubes: every split into `steps`
// equal steps (10: tenths; 20: twentieths); with `touches`, also a pair with 2 or 5 % of one
// tube, and three tubes with 2 or 5 % of one (the other two in steps of what is left) or of
// two, so that a touch of a strong tube has a mixture near it.
using Proportion = std::array<std::uint8_t, kMostTubes>;
std::vector<Proportion> ProportionsOf(int count, int steps, bool touches);

class MixtureTable {
public:
    // Every mixture of 1 … `maxTubes` of `tubes` (indices into the set's paints, no repeats)
    // in every proportion of ProportionsOf(count, steps, touches).
    MixtureTable(const PaintSet& set, std::span<const int> tubes, int maxTubes, int steps,
                 bool touches);

    std::size_t Size() const { return mixtures_.size(); }
    const TableMixture& At(std::size_t i) const { return mixtures_[i]; }
    colour::Lab LabAt(std::size_t i) const { return {l_[i], a_[i], b_[i]}; }

    // The mixtures of each number of tubes nearest `target` by a local approximation of
    // CIEDE2000 (its weights taken at the target: a few multiplications a mixture, four
    // mixtures at a time), nearest first.
    static constexpr int kNearest = 24;
    struct Nearest {
        int count = 0;
        std::array<std::uint32_t, kNearest> index{};
    };
    std::array<Nearest, kMostTubes> NearestTo(const colour::Lab& target) const;

    // The least CIEDE2000 from `target` to a mixture of the table, as the nearest few by the
    // approximation measure it. Infinite for an empty table.
    double LeastDifference(const colour::Lab& target) const;

private:
    // Ordered by their number of tubes: those with n tubes start at firstOf_[n - 1].
    std::vector<TableMixture> mixtures_;
    std::array<std::size_t, kMostTubes + 1> firstOf_{};
    // L*, a* and b* of each mixture, and three more for the approximation's last four.
    std::vector<float> l_, a_, b_;
};

// A mixture's CIELAB by the model, from its tubes (indices in the set) and their amounts.
colour::Lab MixtureLab(const PaintSet& set, const std::uint8_t* tubes, const double* amounts,
                       int count);

} // namespace paints
