#include "paints/Recipes.h"

#include "colour/DeltaE.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>

namespace paints {

Closeness ClosenessOf(double deltaE) {
    return deltaE <= 2.0 ? Closeness::Match : deltaE <= 5.0 ? Closeness::Close : Closeness::Nearest;
}

std::string_view Words(Closeness closeness) {
    switch (closeness) {
    case Closeness::Match:
        return "a match";
    case Closeness::Close:
        return "close";
    case Closeness::Nearest:
        break;
    }
    return "the nearest these paints reach";
}

namespace {

// The table's mixtures are in tenths: every proportion of up to four tubes to a tenth.
constexpr int kGrid = 10;
// How many mixtures of each number of tubes the approximation keeps to measure exactly, and
// how many of those (of different tubes) are refined above quality 10.
constexpr int kRefined = 6;
// A recipe with fewer tubes is the answer while it comes within ΔE2000 1 of the colour (what a
// trained eye just tells apart side by side), or, when none does, within 0.5 of the closest;
// and offered beside the answer while it comes within the second figure of it.
constexpr double kIndistinct = 1.0;
constexpr double kSimplerWithin = 0.5;
constexpr double kNearlyAsClose = 2.0;

// A mixture in whole parts of the quality.
struct Parts {
    int count = 0;
    std::uint8_t tubes[kMostTubes] = {};
    int parts[kMostTubes] = {};
};

double DifferenceOf(const PaintSet& set, const Parts& parts, const colour::Lab& target) {
    double amounts[kMostTubes];
    for (int i = 0; i < parts.count; ++i) {
        amounts[i] = parts.parts[i];
    }
    return colour::DeltaE2000(target, MixtureLab(set, parts.tubes, amounts, parts.count));
}

// Moves parts while that brings the mixture closer: from one tube to another (a tube whose
// parts all go leaves the recipe), or to a tube of `choice` not yet in it, while the recipe
// has fewer than `maxTubes`. Steps of half the table's tenth first, then halved down to one
// part.
double Refine(const PaintSet& set, Parts& parts, const colour::Lab& target, int quality,
              std::span<const int> choice, int maxTubes) {
    double best = DifferenceOf(set, parts, target);
    Parts bestMove = parts;
    bool moved = false;
    const auto consider = [&](const Parts& trial) {
        const double difference = DifferenceOf(set, trial, target);
        if (difference < best) {
            best = difference;
            bestMove = trial;
            moved = true;
        }
    };
    for (int step = std::max(1, quality / (2 * kGrid)); step > 0; step /= 2) {
        for (;;) {
            moved = false;
            for (int from = 0; from < parts.count && parts.count > 1; ++from) {
                if (parts.parts[from] < step) {
                    continue;
                }
                for (int to = 0; to < parts.count; ++to) {
                    if (to == from) {
                        continue;
                    }
                    Parts trial = parts;
                    trial.parts[from] -= step;
                    trial.parts[to] += step;
                    if (trial.parts[from] == 0) {
                        for (int i = from; i + 1 < trial.count; ++i) {
                            trial.tubes[i] = trial.tubes[i + 1];
                            trial.parts[i] = trial.parts[i + 1];
                        }
                        --trial.count;
                    }
                    consider(trial);
                }
            }
            // Once moving parts between its tubes brings it no closer, a touch of another.
            if (!moved && parts.count < maxTubes) {
                const int largest = static_cast<int>(
                    std::max_element(parts.parts, parts.parts + parts.count) - parts.parts);
                for (const int tube : choice) {
                    if (parts.parts[largest] <= step ||
                        std::find(parts.tubes, parts.tubes + parts.count, tube) !=
                            parts.tubes + parts.count) {
                        continue;
                    }
                    Parts trial = parts;
                    trial.tubes[trial.count] = static_cast<std::uint8_t>(tube);
                    trial.parts[trial.count] = step;
                    trial.parts[largest] -= step;
                    ++trial.count;
                    consider(trial);
                }
            }
            if (!moved) {
                break;
            }
            parts = bestMove;
        }
    }
    return best;
}

// Per cent as whole parts of the quality, by the largest remainders, each tube a part at least.
void ScaleToQuality(Parts& parts, int quality) {
    int given = 0;
    double remainders[kMostTubes];
    for (int i = 0; i < parts.count; ++i) {
        const double exact = double(parts.parts[i]) * quality / 100.0;
        parts.parts[i] = std::max(1, static_cast<int>(exact));
        remainders[i] = exact - parts.parts[i];
        given += parts.parts[i];
    }
    while (given < quality) {
        int most = 0;
        for (int i = 1; i < parts.count; ++i) {
            most = remainders[i] > remainders[most] ? i : most;
        }
        ++parts.parts[most];
        remainders[most] -= 1.0;
        ++given;
    }
    // The part each tube keeps at least may have given more than the quality: the largest
    // give it back.
    while (given > quality) {
        --*std::max_element(parts.parts, parts.parts + parts.count);
        --given;
    }
}

PaintRecipe RecipeOf(const PaintSet& set, const Parts& parts, const colour::Lab& target) {
    PaintRecipe recipe;
    std::vector<Amount> amounts;
    for (int i = 0; i < parts.count; ++i) {
        recipe.tubes.push_back({parts.tubes[i], parts.parts[i]});
        amounts.push_back({parts.tubes[i], double(parts.parts[i])});
    }
    std::stable_sort(recipe.tubes.begin(), recipe.tubes.end(),
                     [&](const TubeParts& first, const TubeParts& second) {
                         const bool firstWhite = set.paints[std::size_t(first.tube)].white;
                         const bool secondWhite = set.paints[std::size_t(second.tube)].white;
                         if (firstWhite != secondWhite) {
                             return secondWhite;
                         }
                         if (first.parts != second.parts) {
                             return first.parts > second.parts;
                         }
                         return first.tube < second.tube; // the set's order
                     });
    recipe.prediction = Predict(set, amounts);
    recipe.deltaE = colour::DeltaE2000(target, recipe.prediction.lab);
    return recipe;
}

} // namespace

RecipeFinder::RecipeFinder(const PaintSet& set, std::vector<int> tubes, int quality, int maxTubes)
    : set_(&set), quality_(std::clamp(quality, 10, 100)),
      maxTubes_(std::clamp(maxTubes, 1, kMostTubes)), table_(set, {}, 1, kGrid, false) {
    std::sort(tubes.begin(), tubes.end());
    tubes.erase(std::unique(tubes.begin(), tubes.end()), tubes.end());
    std::erase_if(tubes, [&](int tube) {
        return tube < 0 || static_cast<std::size_t>(tube) >= set.paints.size();
    });
    tubes_ = std::move(tubes);
    maxTubes_ = std::min(maxTubes_, static_cast<int>(tubes_.size()));
    table_ = MixtureTable(set, tubes_, maxTubes_, kGrid, quality_ > kGrid);
}

RecipeAnswer RecipeFinder::Find(TColor target) const {
    return Find(colour::LabFromColor(target));
}

RecipeAnswer RecipeFinder::Find(const colour::Lab& target) const {
    RecipeAnswer answer;
    if (table_.Size() == 0) {
        answer.best.deltaE = INFINITY;
        return answer;
    }
    const std::array<MixtureTable::Nearest, kMostTubes> kept = table_.NearestTo(target);

    // The closest recipe of each number of tubes.
    std::array<Parts, kMostTubes> closest{};
    std::array<double, kMostTubes> difference{};
    difference.fill(INFINITY);
    const auto offer = [&](const Parts& parts, double d) {
        if (d < difference[std::size_t(parts.count - 1)]) {
            difference[std::size_t(parts.count - 1)] = d;
            closest[std::size_t(parts.count - 1)] = parts;
        }
    };
    for (int count = 1; count <= maxTubes_; ++count) {
        const MixtureTable::Nearest& few = kept[std::size_t(count - 1)];
        int refined = 0;
        std::array<std::array<std::uint8_t, kMostTubes>, kRefined> tried{};
        for (int k = 0; k < few.count; ++k) {
            const std::size_t index = few.index[std::size_t(k)];
            const TableMixture& mixture = table_.At(index);
            Parts parts;
            parts.count = mixture.count;
            for (int i = 0; i < mixture.count; ++i) {
                parts.tubes[i] = mixture.tubes[i];
                parts.parts[i] = mixture.parts[i];
            }
            if (quality_ == kGrid) {
                ScaleToQuality(parts, quality_);
                offer(parts, colour::DeltaE2000(target, table_.LabAt(index)));
                continue;
            }
            // Above the table's tenths: refine the closest few sets of tubes in whole parts
            // of the quality; a refined recipe may gain or lose a tube on the way.
            std::array<std::uint8_t, kMostTubes> which{};
            std::copy(mixture.tubes, mixture.tubes + kMostTubes, which.begin());
            if (refined == kRefined || std::find(tried.begin(), tried.begin() + refined, which) !=
                                           tried.begin() + refined) {
                continue;
            }
            tried[std::size_t(refined++)] = which;
            ScaleToQuality(parts, quality_);
            // The start stays a candidate of its number of tubes: refining may add one.
            offer(parts, DifferenceOf(*set_, parts, target));
            const double d = Refine(*set_, parts, target, quality_, tubes_, maxTubes_);
            offer(parts, d);
        }
    }

    const double least = *std::min_element(difference.begin(), difference.end());
    int bestCount = 1;
    const double enough = least <= kIndistinct ? kIndistinct : least + kSimplerWithin;
    while (difference[std::size_t(bestCount - 1)] > enough) {
        ++bestCount;
    }
    answer.best = RecipeOf(*set_, closest[std::size_t(bestCount - 1)], target);
    for (int count = bestCount - 1; count >= 1 && answer.alternatives.size() < 2; --count) {
        if (difference[std::size_t(count - 1)] <=
            difference[std::size_t(bestCount - 1)] + kNearlyAsClose) {
            answer.alternatives.push_back(RecipeOf(*set_, closest[std::size_t(count - 1)], target));
        }
    }
    return answer;
}

} // namespace paints
