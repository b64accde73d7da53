// How well the real-paint model predicts what was measured: every sample of the historical
// oils left out of the fit (the 50 % tints and 15B), predicted by the two-constant
// Kubelka-Munk model with its fitted surface, by single-constant Kubelka-Munk (each paint's
// K/S alone, mixed by weight) and by a plain average of the paints' reflectances, each
// against the sample's measured colour (CIEDE2000). Then the recipe search against an
// exhaustive search of every mixture at quality 10. Prints Markdown tables.
//   paint_accuracy [--colours N]   (N colours for the search check, default 1000)
#include "colour/DeltaE.h"
#include "paints/Choice.h"
#include "paints/KubelkaMunk.h"
#include "paints/Recipes.h"
#include "tools/PaintData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

colour::Lab LabOf(const colour::Spectrum& reflectance) {
    return colour::LabFromXyz(colour::XyzFromReflectance(reflectance));
}

// Single-constant Kubelka-Munk: a mixture's K/S is its paints' K/S weighted by their amounts.
colour::Spectrum SingleConstant(const paints::PaintSet& set,
                                const std::vector<paints::Amount>& amounts) {
    colour::Spectrum reflectance{};
    double total = 0.0;
    for (const paints::Amount& amount : amounts) {
        total += amount.amount;
    }
    for (std::size_t band = 0; band < reflectance.size(); ++band) {
        double ratio = 0.0;
        for (const paints::Amount& amount : amounts) {
            const paints::Paint& paint = set.paints[std::size_t(amount.tube)];
            ratio += amount.amount / total * paint.k[band] / paint.s[band];
        }
        reflectance[band] =
            paints::MeasuredFromInternal(paints::InfiniteReflectance(ratio), set.surface);
    }
    return reflectance;
}

// The paints' own reflectances, averaged by their amounts.
colour::Spectrum Average(const paints::PaintSet& set, const std::vector<paints::Amount>& amounts) {
    colour::Spectrum reflectance{};
    double total = 0.0;
    for (const paints::Amount& amount : amounts) {
        total += amount.amount;
    }
    for (const paints::Amount& amount : amounts) {
        const colour::Spectrum alone =
            paints::Reflectance(set, std::vector<paints::Amount>{{amount.tube, 1.0}});
        for (std::size_t band = 0; band < reflectance.size(); ++band) {
            reflectance[band] += amount.amount / total * alone[band];
        }
    }
    return reflectance;
}

std::string Mixture(const paintdata::FittedSet& set, const paintdata::Sample& sample) {
    std::string text;
    for (const auto& [key, share] : sample.parts) {
        char part[96];
        const std::string& named = key;
        const auto paint = std::find_if(set.paints.begin(), set.paints.end(),
                                        [&](const auto& p) { return p.key == named; });
        std::snprintf(part, sizeof part, "%s%.1f %% %s", text.empty() ? "" : ", ", share * 100.0,
                      paint->name.c_str());
        text += part;
    }
    return text;
}

struct Summary {
    double sum = 0.0;
    double most = 0.0;
    void Add(double value) {
        sum += value;
        most = std::max(most, value);
    }
};

// The recipe search against every mixture of up to three tubes in tenths, by CIEDE2000.
void SearchCheck(const paints::PaintSet& set, int colours) {
    std::vector<int> all;
    for (std::size_t i = 0; i < set.paints.size(); ++i) {
        all.push_back(int(i));
    }
    const paints::RecipeFinder finder(set, all, 10, 3);
    const int n = int(all.size());
    int further = 0;
    double furthest = 0.0;
    double leastWhereFurther = 1e9;
    for (int c = 0; c < colours; ++c) {
        const std::uint32_t rgb = static_cast<std::uint32_t>(unsigned(c) * 2654435761u) & 0xFFFFFF;
        const TColor colour =
            TColor::FromRgb(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
        const colour::Lab target = colour::LabFromColor(colour);
        double least = 1e9;
        const auto consider = [&](std::vector<paints::Amount> amounts) {
            least = std::min(least, colour::DeltaE2000(target, paints::Predict(set, amounts).lab));
        };
        for (int x = 0; x < n; ++x) {
            consider({{x, 10.0}});
            for (int y = x + 1; y < n; ++y) {
                for (int a = 1; a < 10; ++a) {
                    consider({{x, double(a)}, {y, double(10 - a)}});
                }
                for (int z = y + 1; z < n; ++z) {
                    for (int a = 1; a < 10; ++a) {
                        for (int b = 1; a + b < 10; ++b) {
                            consider({{x, double(a)}, {y, double(b)}, {z, double(10 - a - b)}});
                        }
                    }
                }
            }
        }
        // The search may answer with fewer tubes within ΔE 1 of the colour, or 0.5 of the
        // closest: only a recipe further than that counts.
        const double allowed = least <= 1.0 ? 1.0 : least + 0.5;
        const double found = finder.Find(colour).best.deltaE;
        if (found > allowed + 1e-9) {
            ++further;
            furthest = std::max(furthest, found - least);
            leastWhereFurther = std::min(leastWhereFurther, least);
        }
    }
    std::printf("| %s | %d | %d | %.2f | %s |\n", std::string(set.name).c_str(), colours, further,
                furthest, further ? (std::to_string(leastWhereFurther).substr(0, 5)).c_str() : "-");
}

// Each tube of `set` estimated as a painter's own tube is, from two colours (its masstone and
// its 1 : 10 tint with the set's white, as sRGB shows them): its mixtures against the fitted
// tube's, with white (1 : 1, 1 : 4, 1 : 19) and 1 : 1 with each other tube.
void EstimateCheck(const paints::PaintSet& set) {
    std::printf("\n| tube | masstone shown | mixtures | mean CIEDE2000 | largest |\n"
                "|---|---|---:|---:|---:|\n");
    Summary all;
    int count = 0;
    for (std::size_t tube = 1; tube < set.paints.size(); ++tube) {
        const int t = int(tube);
        const double share = 1.0 / 11.0;
        const paints::Prediction masstone =
            paints::Predict(set, std::vector<paints::Amount>{{t, 1.0}});
        const paints::Prediction tint =
            paints::Predict(set, std::vector<paints::Amount>{{t, share}, {0, 1.0 - share}});
        // The set with the tube estimated as a painter's own (1 part in 10 of white) after it.
        paints::PaintChoice choice;
        choice.own = {{"estimated", masstone.shown.color, tint.shown.color, 1, 10}};
        const paints::ChosenPaints chosen(choice);
        const paints::PaintSet& with = chosen.Set();
        const int e = chosen.Tubes().back();
        Summary one;
        int mixtures = 0;
        const auto compare = [&](double amount, int other, double otherAmount) {
            const double d = colour::DeltaE2000(
                paints::Predict(with,
                                std::vector<paints::Amount>{{t, amount}, {other, otherAmount}})
                    .lab,
                paints::Predict(with,
                                std::vector<paints::Amount>{{e, amount}, {other, otherAmount}})
                    .lab);
            one.Add(d);
            all.Add(d);
            ++mixtures;
        };
        for (const double white : {1.0, 4.0, 19.0}) {
            compare(1.0, 0, white);
        }
        for (std::size_t other = 1; other < set.paints.size(); ++other) {
            if (other != tube) {
                compare(1.0, int(other), 1.0);
            }
        }
        count += mixtures;
        std::printf("| %s | %s | %d | %.2f | %.2f |\n", std::string(set.paints[tube].name).c_str(),
                    masstone.shown.inGamut ? "in sRGB" : "outside sRGB", mixtures,
                    one.sum / mixtures, one.most);
    }
    std::printf("| **all** | | %d | **%.2f** | %.2f |\n", count, all.sum / count, all.most);
}

} // namespace

int main(int argc, char* argv[]) {
    int colours = 1000;
    if (argc == 3 && std::strcmp(argv[1], "--colours") == 0) {
        colours = std::atoi(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: paint_accuracy [--colours N]\n");
        return 2;
    }
    const std::vector<paintdata::FittedSet> sets = paintdata::FitAll(TINTAVO_PAINT_DATA);
    const paintdata::FittedSet& oils = sets.front();
    std::vector<paints::Paint> storage;
    const paints::PaintSet view = paintdata::View(oils, storage);

    std::printf("Surface constants fitted: k1 = %.4f, k2 = %.4f\n\n", oils.surface.external,
                oils.surface.internal);
    std::printf("| sample | mixture | measured L* a* b* | two-constant K-M | single-constant "
                "K-M | average of reflectances |\n|---|---|---|---:|---:|---:|\n");
    Summary two, single, average;
    for (const std::string& id : oils.heldOut) {
        const paintdata::Sample& sample = paintdata::SampleOf(oils, id);
        const std::vector<paints::Amount> amounts = paintdata::AmountsOf(oils, sample);
        const colour::Lab measured = LabOf(sample.measured);
        const double e2 = colour::DeltaE2000(measured, paints::Predict(view, amounts).lab);
        const double e1 = colour::DeltaE2000(measured, LabOf(SingleConstant(view, amounts)));
        const double e0 = colour::DeltaE2000(measured, LabOf(Average(view, amounts)));
        two.Add(e2);
        single.Add(e1);
        average.Add(e0);
        std::printf("| %s | %s | %.1f %.1f %.1f | %.2f | %.2f | %.2f |\n", id.c_str(),
                    Mixture(oils, sample).c_str(), measured.l, measured.a, measured.b, e2, e1, e0);
    }
    const double n = double(oils.heldOut.size());
    std::printf("| **mean** (%zu samples) | | | **%.2f** | %.2f | %.2f |\n", oils.heldOut.size(),
                two.sum / n, single.sum / n, average.sum / n);
    std::printf("| **largest** | | | **%.2f** | %.2f | %.2f |\n\n", two.most, single.most,
                average.most);

    std::printf("The fit's own mixtures fitted by least squares (CIEDE2000, two-constant):\n\n"
                "| sample | mixture | CIEDE2000 |\n|---|---|---:|\n");
    for (const std::string& id : oils.fittedClosely) {
        const paintdata::Sample& sample = paintdata::SampleOf(oils, id);
        std::printf(
            "| %s | %s | %.2f |\n", id.c_str(), Mixture(oils, sample).c_str(),
            colour::DeltaE2000(LabOf(sample.measured),
                               paints::Predict(view, paintdata::AmountsOf(oils, sample)).lab));
    }

    std::printf("\nThe search against every mixture of up to three tubes in tenths (quality 10), "
                "by CIEDE2000:\n\n| set | colours | answered further | most further | least "
                "CIEDE2000 where it is |\n|---|---:|---:|---:|---:|\n");
    for (const paintdata::FittedSet& set : sets) {
        std::vector<paints::Paint> tubes;
        SearchCheck(paintdata::View(set, tubes), colours);
    }

    std::printf("\nThe acrylics estimated from two colours each (as a painter's own tube), their "
                "mixtures against the fitted tubes':\n");
    std::vector<paints::Paint> acrylics;
    EstimateCheck(paintdata::View(sets.back(), acrylics));
    return 0;
}
