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
constexpr int kKept = 24;
constexpr int kRefined = 6;
// A recipe with fewer tubes is the answer while it comes within ΔE2000 1 of the colour (what a
// trained eye just tells apart side by side), or, when none does, within 0.5 of the closest;
// and offered beside the answer while it comes within the second figure of it.
constexpr double kIndistinct = 1.0;
constexpr double kSimplerWithin = 0.5;
constexpr double kNearlyAsClose = 2.0;

// A mixture's CIELAB by the model: the table's and the refinement's inner loop.
colour::Lab MixLab(const PaintSet& set, const std::uint8_t* tubes, const double* amounts,
                   int count) {
    Amount mixture[kMostTubes];
    for (int i = 0; i < count; ++i) {
        mixture[i] = {tubes[i], amounts[i]};
    }
    return colour::LabFromXyz(colour::XyzFromReflectance(
        Reflectance(set, std::span<const Amount>(mixture, static_cast<std::size_t>(count)))));
}

// CIEDE2000 near a colour, as a quadratic form in CIELAB: its weights for lightness, chroma
// and hue (and the blue region's rotation) taken at the colour itself, the chroma along the
// colour's hue and the hue across it. Far cheaper than the formula, and it ranks the
// mixtures close to the colour as the formula does.
struct LocalDifference {
    float l, a, b;
    float aScale; // CIEDE2000's stretch of a* for colours of low chroma
    float along[2];
    float inverseL, inverseC, inverseH, rotation;

    explicit LocalDifference(const colour::Lab& target) {
        constexpr double kDegree = std::numbers::pi / 180.0;
        const double c7 = std::pow(std::hypot(target.a, target.b), 7.0);
        const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + 6103515625.0)));
        const double aPrime = (1.0 + g) * target.a;
        const double chroma = std::hypot(aPrime, target.b);
        const double hue = chroma > 0.0 ? std::atan2(target.b, aPrime) : 0.0;
        double degrees = hue / kDegree;
        degrees += degrees < 0.0 ? 360.0 : 0.0;
        const double t = 1.0 - 0.17 * std::cos((degrees - 30.0) * kDegree) +
                         0.24 * std::cos(2.0 * degrees * kDegree) +
                         0.32 * std::cos((3.0 * degrees + 6.0) * kDegree) -
                         0.20 * std::cos((4.0 * degrees - 63.0) * kDegree);
        const double fromMid = (target.l - 50.0) * (target.l - 50.0);
        const double chroma7 = std::pow(chroma, 7.0);
        const double turn = 30.0 * std::exp(-std::pow((degrees - 275.0) / 25.0, 2.0));
        l = static_cast<float>(target.l);
        a = static_cast<float>(target.a);
        b = static_cast<float>(target.b);
        aScale = static_cast<float>(1.0 + g);
        along[0] = static_cast<float>(std::cos(hue));
        along[1] = static_cast<float>(std::sin(hue));
        inverseL = static_cast<float>(1.0 / (1.0 + 0.015 * fromMid / std::sqrt(20.0 + fromMid)));
        inverseC = static_cast<float>(1.0 / (1.0 + 0.045 * chroma));
        inverseH = static_cast<float>(1.0 / (1.0 + 0.015 * chroma * t));
        rotation = static_cast<float>(-std::sin(2.0 * turn * kDegree) * 2.0 *
                                      std::sqrt(chroma7 / (chroma7 + 6103515625.0)));
    }

    // The approximation for `count` mixtures (a multiple of four), four at a time.
    void Of(const float* mixtureL, const float* mixtureA, const float* mixtureB, std::size_t count,
            float* out) const {
        using Four = float __attribute__((vector_size(16)));
        const auto load = [](const float* from) {
            Four four;
            std::memcpy(&four, from, sizeof four);
            return four;
        };
        for (std::size_t i = 0; i < count; i += 4) {
            const Four dl = (load(mixtureL + i) - l) * inverseL;
            const Four da = (load(mixtureA + i) - a) * aScale;
            const Four db = load(mixtureB + i) - b;
            const Four dc = (da * along[0] + db * along[1]) * inverseC;
            const Four dh = (db * along[0] - da * along[1]) * inverseH;
            const Four d = dl * dl + dc * dc + dh * dh + rotation * dc * dh;
            std::memcpy(out + i, &d, sizeof d);
        }
    }
};

// The closest few by the approximation, closest first.
struct Kept {
    int count = 0;
    std::array<float, kKept> distance{};
    std::array<std::uint32_t, kKept> index{};

    void Offer(float d, std::uint32_t i) {
        if (count == kKept && d >= distance[kKept - 1]) {
            return;
        }
        int at = count < kKept ? count++ : kKept - 1;
        while (at > 0 && distance[static_cast<std::size_t>(at - 1)] > d) {
            distance[static_cast<std::size_t>(at)] = distance[static_cast<std::size_t>(at - 1)];
            index[static_cast<std::size_t>(at)] = index[static_cast<std::size_t>(at - 1)];
            --at;
        }
        distance[static_cast<std::size_t>(at)] = d;
        index[static_cast<std::size_t>(at)] = i;
    }
};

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
    return colour::DeltaE2000(target, MixLab(set, parts.tubes, amounts, parts.count));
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

using Proportion = std::array<std::uint8_t, kMostTubes>;

// The proportions, in per cent, in which the table mixes `count` tubes: every split in tenths;
// and, for recipes finer than tenths, a pair with 2 or 5 % of one tube, and three tubes with 2
// or 5 % of one (the other two in tenths of what is left) or of two, so that a touch of a
// tube has a mixture near it to start from.
std::vector<Proportion> ProportionsOf(int count, bool touches) {
    std::vector<Proportion> proportions;
    const auto add = [&](std::initializer_list<int> shares) {
        Proportion proportion{};
        std::size_t i = 0;
        for (const int share : shares) {
            proportion[i++] = static_cast<std::uint8_t>(share);
        }
        proportions.push_back(proportion);
    };
    for (int a = 1; a <= kGrid; ++a) {
        if (count == 1) {
            add({100});
            break;
        }
        for (int b = 1; a + b <= kGrid; ++b) {
            if (count == 2 && a + b == kGrid) {
                add({10 * a, 10 * b});
            }
            for (int c = 1; count >= 3 && a + b + c <= kGrid; ++c) {
                if (count == 3 && a + b + c == kGrid) {
                    add({10 * a, 10 * b, 10 * c});
                }
                for (int d = 1; count == 4 && a + b + c + d <= kGrid; ++d) {
                    if (a + b + c + d == kGrid) {
                        add({10 * a, 10 * b, 10 * c, 10 * d});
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
            for (int x = 10; 100 - touch - x >= 10; x += 10) {
                add({touch, x, 100 - touch - x});
                add({x, touch, 100 - touch - x});
                add({x, 100 - touch - x, touch});
            }
            for (const int other : {2, 5}) {
                add({100 - touch - other, touch, other});
                add({touch, 100 - touch - other, other});
                add({touch, other, 100 - touch - other});
            }
        }
    }
    return proportions;
}

// The next choice of `count` of `n` tubes, as rising indices (the first is 0, 1, …).
bool NextChoice(std::array<int, kMostTubes>& pick, int count, int n) {
    for (int i = count - 1; i >= 0; --i) {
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
      maxTubes_(std::clamp(maxTubes, 1, kMostTubes)) {
    std::sort(tubes.begin(), tubes.end());
    tubes.erase(std::unique(tubes.begin(), tubes.end()), tubes.end());
    std::erase_if(tubes, [&](int tube) {
        return tube < 0 || static_cast<std::size_t>(tube) >= set.paints.size();
    });
    tubes_ = std::move(tubes);
    const int chosen = static_cast<int>(tubes_.size());
    maxTubes_ = std::min(maxTubes_, chosen);

    // Every choice of `count` tubes, each in every proportion of the table.
    for (int count = 1; count <= kMostTubes; ++count) {
        firstOf_[std::size_t(count - 1)] = mixtures_.size();
        if (count > maxTubes_) {
            continue;
        }
        const std::vector<Proportion> proportions = ProportionsOf(count, quality_ > kGrid);
        std::size_t choices = 1; // chosen-choose-count, the number of choices of tubes
        for (int i = 0; i < count; ++i) {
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
                Mixture mixture;
                double amounts[kMostTubes];
                mixture.count = static_cast<std::uint8_t>(count);
                for (std::size_t i = 0; i < std::size_t(count); ++i) {
                    mixture.tubes[i] = static_cast<std::uint8_t>(tubes_[std::size_t(pick[i])]);
                    mixture.parts[i] = proportion[i];
                    amounts[i] = proportion[i];
                }
                const colour::Lab lab = MixLab(*set_, mixture.tubes, amounts, count);
                mixtures_.push_back(mixture);
                l_.push_back(static_cast<float>(lab.l));
                a_.push_back(static_cast<float>(lab.a));
                b_.push_back(static_cast<float>(lab.b));
            }
        } while (NextChoice(pick, count, chosen));
    }
    firstOf_[kMostTubes] = mixtures_.size();
    // Room for the approximation's last four.
    for (std::vector<float>* values : {&l_, &a_, &b_}) {
        values->resize((values->size() + 3) & ~std::size_t{3}, 0.0f);
    }
}

RecipeAnswer RecipeFinder::Find(TColor target) const {
    return Find(colour::LabFromColor(target));
}

RecipeAnswer RecipeFinder::Find(const colour::Lab& target) const {
    RecipeAnswer answer;
    if (mixtures_.empty()) {
        answer.best.deltaE = INFINITY;
        return answer;
    }
    const LocalDifference approximate(target);
    // The approximation for every mixture, a block at a time (a loop the compiler turns into
    // vector instructions), then the closest few of each number of tubes.
    std::array<Kept, kMostTubes> kept;
    constexpr std::size_t kBlock = 256;
    float distance[kBlock];
    for (int count = 1; count <= maxTubes_; ++count) {
        Kept& few = kept[std::size_t(count - 1)];
        const std::size_t end = firstOf_[std::size_t(count)];
        for (std::size_t first = firstOf_[std::size_t(count - 1)]; first < end; first += kBlock) {
            const std::size_t size = std::min(kBlock, end - first);
            // The arrays hold a multiple of four: what lies past `end` is not kept.
            approximate.Of(l_.data() + first, a_.data() + first, b_.data() + first,
                           (size + 3) & ~std::size_t{3}, distance);
            for (std::size_t i = 0; i < size; ++i) {
                few.Offer(distance[i], static_cast<std::uint32_t>(first + i));
            }
        }
    }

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
        const Kept& few = kept[std::size_t(count - 1)];
        int refined = 0;
        std::array<std::array<std::uint8_t, kMostTubes>, kRefined> tried{};
        for (int k = 0; k < few.count; ++k) {
            const std::size_t index = few.index[std::size_t(k)];
            const Mixture& mixture = mixtures_[index];
            Parts parts;
            parts.count = mixture.count;
            for (int i = 0; i < mixture.count; ++i) {
                parts.tubes[i] = mixture.tubes[i];
                parts.parts[i] = mixture.parts[i];
            }
            if (quality_ == kGrid) {
                ScaleToQuality(parts, quality_);
                offer(parts, colour::DeltaE2000(target, {l_[index], a_[index], b_[index]}));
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
