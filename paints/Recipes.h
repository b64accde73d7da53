#pragma once

#include "colour/Cie.h"
#include "common/TColor.h"
#include "paints/KubelkaMunk.h"
#include "paints/MixtureTable.h"
#include "paints/Paint.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// Recipes from real paints: which of a painter's tubes, in what whole parts, mix nearest to a
// colour, as the Kubelka-Munk model predicts the mixtures.
namespace paints {

// How close a recipe comes, in words a painter understands: up to ΔE2000 2 "a match", up to 5
// "close", beyond that "the nearest these paints reach".
enum class Closeness { Match, Close, Nearest };
Closeness ClosenessOf(double deltaE);
std::string_view Words(Closeness closeness);

inline constexpr int kDefaultTubes = 3;

struct TubeParts {
    int tube = 0; // its index in the set
    int parts = 0;
};

struct PaintRecipe {
    // In the order a painter adds them: the most parts first, whites last.
    std::vector<TubeParts> tubes;
    Prediction prediction;
    double deltaE = 0.0; // CIEDE2000 from the colour asked for
};

struct RecipeAnswer {
    PaintRecipe best;
    // Recipes with fewer tubes that come nearly as close (at most 2 ΔE2000 further), fewest
    // tubes last; at most two.
    std::vector<PaintRecipe> alternatives;
};

// Finds recipes from a choice of tubes of a set, at most `maxTubes` (1 … 4) of them a recipe,
// in whole parts that add up to `quality` (10 … 100).
//
// On construction it predicts every mixture of up to `maxTubes` tubes in tenths (11,011 of
// them for 13 tubes and 3 a recipe); a search then ranks them by a local approximation of
// CIEDE2000 around the colour asked for, measures the closest few of each number of tubes
// exactly, and, above quality 10, refines the best few in whole parts of the quality by
// moving parts between their tubes while that brings the mixture closer. A recipe with fewer
// tubes is preferred while it comes within ΔE2000 1 of the colour, or, when none does, within
// 0.5 of the closest. The searches of one
// finder share its table and allocate only their answers: a finder answers many colours fast.
class RecipeFinder {
public:
    // `tubes`: indices into the set's paints (repeats and indices outside it are dropped). With
    // no tube left, every search answers an empty recipe.
    RecipeFinder(const PaintSet& set, std::vector<int> tubes, int quality = 10,
                 int maxTubes = kDefaultTubes);

    RecipeAnswer Find(TColor target) const;
    RecipeAnswer Find(const colour::Lab& target) const;

    const PaintSet& Set() const { return *set_; }
    int Quality() const { return quality_; }
    // How many mixtures the table holds.
    std::size_t Mixtures() const { return table_.Size(); }

private:
    const PaintSet* set_;
    std::vector<int> tubes_;
    int quality_;
    int maxTubes_;
    MixtureTable table_;
};

} // namespace paints
