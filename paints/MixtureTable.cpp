/*
 * Predicts the colour of every listed mixture once, then answers nearest-colour queries from the
 * stored values. The constructor goes through the tube counts in rising order, pairs each choice
 * of tubes from NextChoice with each split from ProportionsOf, and stores the Lab that MixtureLab
 * predicts. NearestTo scans those values with LocalDifference and lets one Kept per tube count
 * hold the best few; LeastDifference measures only these by the full CIEDE2000. One index means
 * the same mixture in mixtures_, l_, a_ and b_.
 */
#include "paints/MixtureTable.h"

#include "colour/DeltaE.h"
#include "colour/Reflectance.h"
#include "paints/KubelkaMunk.h"
#include "paints/LocalDifference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace paints {

// Percentages can be passed as they are, since Reflectance uses only the ratios between amounts.
// `count` must lie in 1 … kMostTubes, the size of the local array.
colour::Lab MixtureLab(const PaintSet& set, const std::uint8_t* tubes, const double* amounts,
                       int count) {
    Amount mixture[kMostTubes];
    for (int i = 0; i < count; ++i) {
        mixture[i] = {tubes[i], amounts[i]};
    }
    return colour::LabFromXyz(colour::XyzFromReflectance(
        Reflectance(set, std::span<const Amount>(mixture, static_cast<std::size_t>(count)))));
}

// Each nested loop starts at 1, so every tube gets at least one step and no split repeats a
// mixture of fewer tubes. With 10 steps a pair has 9 splits, three tubes 36 and four tubes 84.
std::vector<Proportion> ProportionsOf(int count, int steps, bool touches) {
    std::vector<Proportion> proportions;
    const auto add = [&](std::initializer_list<int> shares) {
        Proportion proportion{};
        std::size_t i = 0;
        for (const int share : shares) {
            proportion[i++] = static_cast<std::uint8_t>(share);
        }
        proportions.push_back(proportion);
    };
    for (int a = 1; a <= steps; ++a) {
        if (count == 1) {
            add({100});
            break;
        }
        for (int b = 1; a + b <= steps; ++b) {
            if (count == 2 && a + b == steps) {
                // Whole-number division: 3 of 10 steps gives 30, but 1 of 3 gives 33, so the
                // shares are sure to add up to 100 only when `steps` divides 100.
                add({100 * a / steps, 100 * b / steps});
            }
            for (int c = 1; count >= 3 && a + b + c <= steps; ++c) {
                if (count == 3 && a + b + c == steps) {
                    add({100 * a / steps, 100 * b / steps, 100 * c / steps});
                }
                for (int d = 1; count == 4 && a + b + c + d <= steps; ++d) {
                    if (a + b + c + d == steps) {
                        add({100 * a / steps, 100 * b / steps, 100 * c / steps, 100 * d / steps});
                    }
                }
            }
        }
    }
    if (!touches) {
        return proportions;
    }
    for (const int touch : {2, 5}) {
        if (count == 2) {
            add({touch, 100 - touch});
            add({100 - touch, touch});
        }
        if (count == 3) {
            // The two larger shares keep at least one step each: with 10 steps and a touch of 2, x
            // runs from 10 to 80 and leaves 88 down to 18. The stride must not be 0, so `steps`
            // may be at most 100 here.
            for (int x = 100 / steps; 100 - touch - x >= 100 / steps; x += 100 / steps) {
                add({touch, x, 100 - touch - x});
                add({x, touch, 100 - touch - x});
                add({x, 100 - touch - x, touch});
            }
            // Unequal touches come round in both orders, 2 with 5 and later 5 with 2, so either
            // tube can have the larger one.
            for (const int other : {2, 5}) {
                add({100 - touch - other, touch, other});
                add({touch, 100 - touch - other, other});
                add({touch, other, 100 - touch - other});
            }
        }
    }
    return proportions;
}

namespace {

// The closest few by the approximation, closest first.
struct Kept {
    int count = 0;
    std::array<float, MixtureTable::kNearest> distance{};
    std::array<std::uint32_t, MixtureTable::kNearest> index{};

    // Inserts into a sorted list. Once it is full, a distance equal to the worst is turned away
    // and a smaller one pushes the worst off the end; among equals the earlier offer stays ahead.
    void Offer(float d, std::uint32_t i) {
        if (count == MixtureTable::kNearest && d >= distance[MixtureTable::kNearest - 1]) {
            return;
        }
        int at = count < MixtureTable::kNearest ? count++ : MixtureTable::kNearest - 1;
        while (at > 0 && distance[static_cast<std::size_t>(at - 1)] > d) {
            distance[static_cast<std::size_t>(at)] = distance[static_cast<std::size_t>(at - 1)];
            index[static_cast<std::size_t>(at)] = index[static_cast<std::size_t>(at - 1)];
            --at;
        }
        distance[static_cast<std::size_t>(at)] = d;
        index[static_cast<std::size_t>(at)] = i;
    }
};

// The next choice of `count` of `n` tubes, as rising indices (the first is 0, 1, …).
bool NextChoice(std::array<int, kMostTubes>& pick, int count, int n) {
    for (int i = count - 1; i >= 0; --i) {
        // Position i can rise no higher than n - count + i, which leaves room for the indices
        // after it. Choosing 3 of 5, 0 3 4 has its last two at their limits, so the first rises
        // and the others restart behind it: 1 2 3. After 2 3 4 nothing can rise.
        if (pick[std::size_t(i)] < n - count + i) {
            ++pick[std::size_t(i)];
            for (int j = i + 1; j < count; ++j) {
                pick[std::size_t(j)] = pick[std::size_t(j - 1)] + 1;
            }
            return true;
        }
    }
    return false;
}

} // namespace

MixtureTable::MixtureTable(const PaintSet& set, std::span<const int> tubes, int maxTubes, int steps,
                           bool touches) {
    const int chosen = static_cast<int>(tubes.size());
    // With no tubes this is 0 and the table stays empty.
    maxTubes = std::min(std::clamp(maxTubes, 1, kMostTubes), chosen);
    // Every choice of `count` tubes, each in every proportion of the table.
    for (int count = 1; count <= kMostTubes; ++count) {
        // Set for skipped counts too, so that their ranges come out empty.
        firstOf_[std::size_t(count - 1)] = mixtures_.size();
        if (count > maxTubes) {
            continue;
        }
        const std::vector<Proportion> proportions = ProportionsOf(count, steps, touches);
        std::size_t choices = 1; // chosen-choose-count, the number of choices of tubes
        for (int i = 0; i < count; ++i) {
            // Each step yields a binomial coefficient itself, so the division leaves no remainder:
            // 3 of 5 goes 5, 10, 10.
            choices = choices * std::size_t(chosen - i) / std::size_t(i + 1);
        }
        const std::size_t size = mixtures_.size() + choices * proportions.size();
        mixtures_.reserve(size);
        for (std::vector<float>* values : {&l_, &a_, &b_}) {
            values->reserve(size + 3);
        }
        std::array<int, kMostTubes> pick{};
        for (int i = 0; i < count; ++i) {
            pick[std::size_t(i)] = i;
        }
        do {
            for (const Proportion& proportion : proportions) {
                TableMixture mixture;
                double amounts[kMostTubes];
                mixture.count = static_cast<std::uint8_t>(count);
                for (std::size_t i = 0; i < std::size_t(count); ++i) {
                    mixture.tubes[i] = static_cast<std::uint8_t>(tubes[std::size_t(pick[i])]);
                    mixture.parts[i] = proportion[i];
                    amounts[i] = proportion[i];
                }
                const colour::Lab lab = MixtureLab(set, mixture.tubes, amounts, count);
                mixtures_.push_back(mixture);
                l_.push_back(static_cast<float>(lab.l));
                a_.push_back(static_cast<float>(lab.a));
                b_.push_back(static_cast<float>(lab.b));
            }
        } while (NextChoice(pick, count, chosen));
    }
    firstOf_[kMostTubes] = mixtures_.size();
    // Each number of tubes starts at any mixture and is read four at a time: room for three
    // past the last.
    for (std::vector<float>* values : {&l_, &a_, &b_}) {
        values->resize(values->size() + 3, 0.0f);
    }
}

std::array<MixtureTable::Nearest, kMostTubes>
MixtureTable::NearestTo(const colour::Lab& target) const {
    // Its values are squared differences: fit for ranking, but not comparable with DeltaE2000.
    const LocalDifference approximate(target);
    // The approximation for every mixture, a block at a time (a loop the compiler turns into
    // vector instructions), then the nearest few of each number of tubes.
    std::array<Kept, kMostTubes> kept;
    constexpr std::size_t kBlock = 256;
    float distance[kBlock];
    for (int count = 1; count <= kMostTubes; ++count) {
        Kept& few = kept[std::size_t(count - 1)];
        const std::size_t end = firstOf_[std::size_t(count)];
        for (std::size_t first = firstOf_[std::size_t(count - 1)]; first < end; first += kBlock) {
            // The count passed on is rounded up to a multiple of four: 5 becomes 8, while a full
            // block stays 256, so `distance` is not overrun.
            const std::size_t size = std::min(kBlock, end - first);
            // The arrays hold three more past the last: what lies past `end` is not kept.
            approximate.Of(l_.data() + first, a_.data() + first, b_.data() + first,
                           (size + 3) & ~std::size_t{3}, distance);
            for (std::size_t i = 0; i < size; ++i) {
                few.Offer(distance[i], static_cast<std::uint32_t>(first + i));
            }
        }
    }
    std::array<Nearest, kMostTubes> nearest{};
    for (std::size_t c = 0; c < nearest.size(); ++c) {
        nearest[c].count = kept[c].count;
        nearest[c].index = kept[c].index;
    }
    return nearest;
}

double MixtureTable::LeastDifference(const colour::Lab& target) const {
    double least = INFINITY;
    for (const Nearest& few : NearestTo(target)) {
        for (int k = 0; k < few.count; ++k) {
            // At most kNearest mixtures of each tube count reach the full formula.
            least = std::min(least, colour::DeltaE2000(target, LabAt(few.index[std::size_t(k)])));
        }
    }
    return least;
}

} // namespace paints
