// Fits the real paints' Kubelka-Munk constants to the measurements and writes the tables that
// the program embeds:
//   fit_paints resources/paints paints/FittedPaints.cpp
// It prints the surface constants it found and how closely the fit meets its own samples.
#include "tools/PaintData.h"

#include "colour/DeltaE.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

// Everything is read and fitted before the output is opened, so measurements that cannot be read
// leave the old tables as they were. The tables are written and checked before the report is
// printed. Returns 2 for a wrong argument count, 1 for an exception and 0 otherwise.
int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fit_paints MEASUREMENTS_FOLDER OUTPUT.cpp\n");
        return 2;
    }
    try {
        const std::vector<paintdata::FittedSet> sets = paintdata::FitAll(argv[1]);
        // Binary keeps the line ends as "\n" on every platform.
        std::ofstream out(argv[2], std::ios::binary);
        out << paintdata::TablesSource(sets);
        // Closing flushes the buffer, so the test below also catches a write that fails only then,
        // as well as a failed open.
        out.close();
        if (!out) {
            throw std::runtime_error(std::string(argv[2]) + ": cannot write");
        }
        for (const paintdata::FittedSet& set : sets) {
            // Declared before the view, which refers to these tubes and must not outlive them.
            std::vector<paints::Paint> storage;
            const paints::PaintSet view = paintdata::View(set, storage);
            std::printf("%s: %zu paints, surface k1 %.4f k2 %.4f\n", set.name.c_str(),
                        set.paints.size(), set.surface.external, set.surface.internal);
            // The lists are taken by address, so that the label below can be chosen by comparing
            // pointers.
            for (const auto* ids : {&set.fittedExactly, &set.fittedClosely, &set.heldOut}) {
                for (const std::string& id : *ids) {
                    const paintdata::Sample& sample = paintdata::SampleOf(set, id);
                    const double error = colour::DeltaE2000(
                        paints::Predict(view, paintdata::AmountsOf(set, sample)).lab,
                        colour::LabFromXyz(colour::XyzFromReflectance(sample.measured)));
                    std::printf("  %-10s %-44s dE00 %5.2f\n",
                                ids == &set.heldOut         ? "held out"
                                : ids == &set.fittedClosely ? "fitted ~"
                                                            : "fitted",
                                id.c_str(), error);
                }
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fit_paints: %s\n", error.what());
        return 1;
    }
    return 0;
}
