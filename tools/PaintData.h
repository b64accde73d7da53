#pragma once

#include "colour/Reflectance.h"
#include "paints/Fit.h"
#include "paints/KubelkaMunk.h"
#include "paints/Paint.h"

#include <string>
#include <utility>
#include <vector>

// The measured paints of resources/paints/, read and fitted: what tools/fit_paints writes into
// paints/FittedPaints.cpp, and what the tests and the accuracy benchmark fit again and check.
namespace paintdata {

// One measured sample: what it is made of (each paint's key and its share by weight, the
// shares adding up to 1) and its measured colour, the reflectance at complete hiding.
struct Sample {
    std::string id;
    std::vector<std::pair<std::string, double>> parts;
    colour::Spectrum measured{};
};

// How a paint's constants were found.
enum class Fit {
    ReferenceWhite,   // S = 1, K from its masstone
    MasstoneAndTint,  // its masstone and its palest tint with the reference white
    Mixtures,         // its mixtures with the reference white (least squares)
    MasstoneAndMixes, // its masstone and its mixtures with another fitted paint
    BorrowedScatter,  // its masstone, and the scattering of the same pigment in another oil
};

struct FittedPaint {
    std::string key;
    std::string name;
    std::string pigment;
    bool white = false;
    Fit fit = Fit::MasstoneAndTint;
    paints::fit::Constants constants;
};

struct FittedSet {
    std::string name;
    std::string title;
    std::string credit;
    std::string licence;
    paints::Surface surface;
    std::vector<FittedPaint> paints;
    std::vector<Sample> samples;            // every sample of its paints
    std::vector<std::string> fittedExactly; // the masstones and tints the constants solve
    std::vector<std::string> fittedClosely; // the mixtures fitted by least squares
    std::vector<std::string> heldOut;       // left out of the fit, to check predictions on
};

// Reads and fits both sets from `folder` (resources/paints). Throws std::runtime_error, saying
// which file and what, when the measurements cannot be read.
std::vector<FittedSet> FitAll(const std::string& folder);

// The set as the paints module takes it; `storage` holds its tubes and must outlive it.
paints::PaintSet View(const FittedSet& set, std::vector<paints::Paint>& storage);

const Sample& SampleOf(const FittedSet& set, const std::string& id);
// A sample's mixture as amounts of the set's tubes.
std::vector<paints::Amount> AmountsOf(const FittedSet& set, const Sample& sample);

// The C++ source of the embedded tables (paints/FittedPaints.cpp).
std::string TablesSource(const std::vector<FittedSet>& sets);

} // namespace paintdata
