#include "tools/PaintData.h"

#include "colour/DeltaE.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace paintdata {

namespace {

using paints::fit::Constants;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(path + ": cannot open");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator)) {
        fields.push_back(field);
    }
    return fields;
}

double Number(const std::string& text, const std::string& where) {
    std::size_t used = 0;
    double value = 0.0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size()) {
        throw std::runtime_error(where + ": \"" + text + "\" is not a number");
    }
    return value;
}

// The Revigo samples: their compositions, and their colour at complete hiding from the four
// readings of each on its contrast card.
std::vector<Sample> ReadHistoricalOils(const std::string& folder) {
    // The compositions, in the file the data is published with.
    const std::string compositionsFile = folder + "/specifications.tsv";
    const std::string spectraFile = folder + "/spectra.tsv";
    std::map<std::string, colour::Spectrum> readings;
    int lineNumber = 0;
    for (const std::string& line : Split(ReadFile(spectraFile), '\n')) {
        ++lineNumber;
        if (lineNumber == 1 || line.empty()) {
            continue; // the header of wavelengths
        }
        const std::vector<std::string> fields = Split(line, '\t');
        const std::string where = spectraFile + ":" + std::to_string(lineNumber);
        if (fields.size() != colour::kBands + 1) {
            throw std::runtime_error(where + ": not " + std::to_string(colour::kBands) + " bands");
        }
        colour::Spectrum spectrum{};
        for (int band = 0; band < colour::kBands; ++band) {
            spectrum[std::size_t(band)] = Number(fields[std::size_t(band) + 1], where) / 100.0;
        }
        readings[fields[0]] = spectrum;
    }
    std::vector<Sample> samples;
    lineNumber = 0;
    for (const std::string& line : Split(ReadFile(compositionsFile), '\n')) {
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        const std::string where = compositionsFile + ":" + std::to_string(lineNumber);
        const std::vector<std::string> fields = Split(line, '\t');
        const std::size_t bar = fields.size() == 2 ? fields[1].find('|') : std::string::npos;
        if (bar == std::string::npos) {
            throw std::runtime_error(where + ": not ID<TAB>NAMES|FRACTIONS");
        }
        const std::vector<std::string> names = Split(fields[1].substr(0, bar), '-');
        const std::vector<std::string> shares = Split(fields[1].substr(bar + 1), '-');
        if (names.size() != shares.size()) {
            throw std::runtime_error(where + ": as many fractions as paints are needed");
        }
        Sample sample;
        sample.id = fields[0];
        for (std::size_t i = 0; i < names.size(); ++i) {
            const double share = Number(shares[i], where) / 100.0;
            if (share > 0.0) {
                sample.parts.emplace_back(names[i], share);
            }
        }
        const auto reading = [&](const char* suffix) -> const colour::Spectrum& {
            const auto found = readings.find(sample.id + suffix);
            if (found == readings.end()) {
                throw std::runtime_error(spectraFile + ": no " + sample.id + suffix);
            }
            return found->second;
        };
        sample.measured = paints::fit::HidingReflectance(reading("_ob"), reading("_ow"),
                                                         reading("_b"), reading("_w"));
        samples.push_back(std::move(sample));
    }
    return samples;
}

// The acrylics: each paint alone and with white, three readings each, averaged and put on
// the grid. Their films were made to hide their ground: the reading is the colour.
std::vector<Sample> ReadAcrylics(const std::string& folder) {
    std::vector<Sample> samples;
    for (const char* name : {"masstone.json", "mix1.json"}) {
        const std::string path = folder + "/" + name;
        const nlohmann::json entries = nlohmann::json::parse(ReadFile(path), nullptr, false);
        if (!entries.is_array() || entries.empty() || !entries[0].contains("values")) {
            throw std::runtime_error(path + ": not a list that starts with its wavelengths");
        }
        const std::vector<double> wavelengths = entries[0]["values"].get<std::vector<double>>();
        std::map<std::string, std::pair<std::vector<double>, int>> sums;
        std::map<std::string, std::vector<std::pair<std::string, double>>> parts;
        std::vector<std::string> order;
        for (std::size_t i = 1; i < entries.size(); ++i) {
            const nlohmann::json& entry = entries[i];
            const std::string where = path + ": entry " + std::to_string(i);
            if (!entry.contains("name") || !entry.contains("reflectance")) {
                throw std::runtime_error(where + ": no name or reflectance");
            }
            const std::string sampleName = entry["name"].get<std::string>();
            const std::vector<double> values = entry["reflectance"].get<std::vector<double>>();
            if (values.size() != wavelengths.size()) {
                throw std::runtime_error(where + ": not a reading a wavelength");
            }
            auto& [sum, count] = sums[sampleName];
            if (count == 0) {
                order.push_back(sampleName);
                sum.assign(values.size(), 0.0);
                if (entry.contains("components")) {
                    double total = 0.0;
                    for (const auto& [paint, amount] : entry["components"].items()) {
                        parts[sampleName].emplace_back(paint, amount.get<double>());
                        total += amount.get<double>();
                    }
                    for (auto& part : parts[sampleName]) {
                        part.second /= total;
                    }
                } else {
                    parts[sampleName] = {{sampleName, 1.0}};
                }
            }
            for (std::size_t j = 0; j < values.size(); ++j) {
                sum[j] += values[j] / 100.0;
            }
            ++count;
        }
        for (const std::string& sampleName : order) {
            auto& [sum, count] = sums[sampleName];
            for (double& value : sum) {
                value /= count;
            }
            samples.push_back(
                {sampleName, parts[sampleName], colour::SpectrumOnGrid(wavelengths, sum)});
        }
    }
    return samples;
}

// A paint of a set, as it is shown and how its constants are found; `other` names the paint
// its fit leans on (the mixtures' other paint, or the pigment whose scattering it takes).
struct Planned {
    const char* key;
    const char* name;
    const char* pigment;
    bool white;
    Fit fit;
    const char* other;
};

// The historical oils, in the order a palette lays them out: whites, yellows, reds, blues,
// greens, black.
constexpr Planned kHistoricalOils[] = {
    {"ZincWhite", "zinc white", "PW4", true, Fit::ReferenceWhite, ""},
    {"ZincWhiteLinseed", "zinc white in linseed oil", "PW4", true, Fit::BorrowedScatter,
     "ZincWhite"},
    {"LeadWhite", "lead white", "PW1", true, Fit::MasstoneAndMixes, "BoneBlack"},
    {"ChromeYellow", "chrome yellow", "PY34", false, Fit::MasstoneAndTint, ""},
    {"ChromeYellowPoppyseed", "chrome yellow in poppyseed oil", "PY34", false, Fit::BorrowedScatter,
     "ChromeYellow"},
    {"ChromeYellowOtero", "chrome yellow (Otero)", "PY34", false, Fit::MasstoneAndTint, ""},
    {"Minium", "minium", "PR105", false, Fit::MasstoneAndTint, ""},
    {"Vermillion", "vermilion", "PR106", false, Fit::MasstoneAndTint, ""},
    {"Cochineal", "cochineal", "NR4", false, Fit::MasstoneAndTint, ""},
    {"Eosin", "eosin", "PR90", false, Fit::MasstoneAndTint, ""},
    {"Eosin1Wax", "eosin 1, with wax", "PR90", false, Fit::MasstoneAndTint, ""},
    {"Eosin2PbWax", "eosin 2, lead, with wax", "PR90", false, Fit::MasstoneAndTint, ""},
    {"UltramarineBlue", "ultramarine blue", "PB29", false, Fit::MasstoneAndTint, ""},
    {"CobaltBlue", "cobalt blue", "PB28", false, Fit::MasstoneAndTint, ""},
    {"PrussianBlue", "Prussian blue", "PB27", false, Fit::MasstoneAndTint, ""},
    {"ViridianGreen", "viridian", "PG18", false, Fit::MasstoneAndTint, ""},
    {"EmeraldGreen", "emerald green", "PG21", false, Fit::MasstoneAndTint, ""},
    {"BoneBlack", "bone black", "PBk9", false, Fit::Mixtures, ""},
};

// The acrylics' makers name no pigments.
constexpr Planned kAcrylics[] = {
    {"white", "white", "", true, Fit::ReferenceWhite, ""},
    {"cold yellow", "cold yellow", "", false, Fit::MasstoneAndTint, ""},
    {"warm yellow", "warm yellow", "", false, Fit::MasstoneAndTint, ""},
    {"yellow oxide", "yellow oxide", "", false, Fit::MasstoneAndTint, ""},
    {"orange", "orange", "", false, Fit::MasstoneAndTint, ""},
    {"red", "red", "", false, Fit::MasstoneAndTint, ""},
    {"red oxide", "red oxide", "", false, Fit::MasstoneAndTint, ""},
    {"magenta", "magenta", "", false, Fit::MasstoneAndTint, ""},
    {"violet", "violet", "", false, Fit::MasstoneAndTint, ""},
    {"blue red shade", "blue red shade", "", false, Fit::MasstoneAndTint, ""},
    {"blue green shade", "blue green shade", "", false, Fit::MasstoneAndTint, ""},
    {"green", "green", "", false, Fit::MasstoneAndTint, ""},
    {"black", "black", "", false, Fit::MasstoneAndTint, ""},
};

double ShareOf(const Sample& sample, const std::string& paint) {
    for (const auto& [key, share] : sample.parts) {
        if (key == paint) {
            return share;
        }
    }
    return 0.0;
}

// Whether the sample is made of exactly these paints.
bool MadeOf(const Sample& sample, std::initializer_list<std::string> paints) {
    if (sample.parts.size() != paints.size()) {
        return false;
    }
    return std::all_of(paints.begin(), paints.end(),
                       [&](const std::string& paint) { return ShareOf(sample, paint) > 0.0; });
}

// The set's paints fitted with the surface constants `surface`, and the samples each fit used.
void FitPaints(FittedSet& set, std::span<const Planned> plan) {
    set.paints.clear();
    set.fittedExactly.clear();
    set.fittedClosely.clear();
    const std::string referenceWhite = plan.front().key;
    std::map<std::string, Constants> fitted;
    const auto masstone = [&](const std::string& paint) -> const Sample& {
        for (const Sample& sample : set.samples) {
            if (MadeOf(sample, {paint})) {
                return sample;
            }
        }
        throw std::runtime_error(set.name + ": " + paint + " has no masstone");
    };
    const auto mixturesWith = [&](const std::string& paint, const std::string& other) {
        std::vector<const Sample*> found;
        for (const Sample& sample : set.samples) {
            if (MadeOf(sample, {paint, other})) {
                found.push_back(&sample);
            }
        }
        if (found.empty()) {
            throw std::runtime_error(set.name + ": " + paint + " is never mixed with " + other);
        }
        return found;
    };
    const auto asMixtures = [&](const std::vector<const Sample*>& samples,
                                const std::string& paint) {
        std::vector<paints::fit::Mixture> mixtures;
        for (const Sample* sample : samples) {
            mixtures.push_back({sample->measured, ShareOf(*sample, paint)});
            set.fittedClosely.push_back(sample->id);
        }
        return mixtures;
    };
    // Each paint once what it leans on is fitted.
    while (fitted.size() < plan.size()) {
        const std::size_t before = fitted.size();
        for (const Planned& paint : plan) {
            const std::string key = paint.key;
            const std::string other = paint.other;
            if (fitted.count(key) || (!other.empty() && !fitted.count(other)) ||
                (paint.fit != Fit::ReferenceWhite && !fitted.count(referenceWhite))) {
                continue;
            }
            switch (paint.fit) {
            case Fit::ReferenceWhite:
                fitted[key] = paints::fit::ReferenceWhite(masstone(key).measured, set.surface);
                set.fittedExactly.push_back(masstone(key).id);
                break;
            case Fit::MasstoneAndTint: {
                // The palest tint: the colourant's constants from its strongest dilution.
                std::vector<const Sample*> tints = mixturesWith(key, referenceWhite);
                const Sample* palest = *std::min_element(
                    tints.begin(), tints.end(), [&](const Sample* a, const Sample* b) {
                        return ShareOf(*a, key) < ShareOf(*b, key);
                    });
                fitted[key] = paints::fit::FromMasstoneAndTint(
                    masstone(key).measured, palest->measured, ShareOf(*palest, key),
                    fitted[referenceWhite], set.surface);
                set.fittedExactly.push_back(masstone(key).id);
                set.fittedExactly.push_back(palest->id);
                break;
            }
            case Fit::Mixtures:
                fitted[key] =
                    paints::fit::FromMixtures(asMixtures(mixturesWith(key, referenceWhite), key),
                                              fitted[referenceWhite], set.surface);
                break;
            case Fit::MasstoneAndMixes:
                fitted[key] = paints::fit::FromMasstoneAndMixtures(
                    masstone(key).measured, asMixtures(mixturesWith(key, other), key),
                    fitted[other], set.surface);
                set.fittedExactly.push_back(masstone(key).id);
                break;
            case Fit::BorrowedScatter:
                fitted[key] = paints::fit::WithScatteringOf(masstone(key).measured, fitted[other],
                                                            set.surface);
                set.fittedExactly.push_back(masstone(key).id);
                break;
            }
        }
        if (fitted.size() == before) {
            throw std::runtime_error(set.name + ": the paints' fits lean on each other");
        }
    }
    for (const Planned& paint : plan) {
        set.paints.push_back(
            {paint.key, paint.name, paint.pigment, paint.white, paint.fit, fitted[paint.key]});
    }
    // Held out: every other sample made only of the set's paints.
    set.heldOut.clear();
    for (const Sample& sample : set.samples) {
        const bool known = std::all_of(sample.parts.begin(), sample.parts.end(),
                                       [&](auto& part) { return fitted.count(part.first) > 0; });
        const auto used = [&](const std::vector<std::string>& ids) {
            return std::find(ids.begin(), ids.end(), sample.id) != ids.end();
        };
        if (known && !used(set.fittedExactly) && !used(set.fittedClosely)) {
            set.heldOut.push_back(sample.id);
        }
    }
}

// The mean CIEDE2000 of the fit's own samples, predicted against measured.
double FitError(const FittedSet& set) {
    std::vector<paints::Paint> storage;
    const paints::PaintSet view = View(set, storage);
    double sum = 0.0;
    int count = 0;
    for (const auto* ids : {&set.fittedExactly, &set.fittedClosely}) {
        for (const std::string& id : *ids) {
            const Sample& sample = SampleOf(set, id);
            const colour::Lab measured =
                colour::LabFromXyz(colour::XyzFromReflectance(sample.measured));
            sum += colour::DeltaE2000(paints::Predict(view, AmountsOf(set, sample)).lab, measured);
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

} // namespace

std::vector<FittedSet> FitAll(const std::string& folder) {
    FittedSet oils;
    oils.name = "historical-oils";
    oils.title = "Nineteenth-century oil paints, reconstructed by the Revigo project";
    oils.credit = "Revigo project: M. Geldof, A. Proaño Gaibor, E. Kirchner, F. Ligterink, "
                  "Heritage Science 6:17 (2018), doi:10.1186/s40494-018-0181-6";
    oils.licence = "CC0 1.0";
    oils.samples = ReadHistoricalOils(folder + "/historical-oils");
    // The surface constants are what the mixtures fitted by least squares can tell: the
    // masstones and tints are solved exactly whatever they are.
    oils.surface = paints::fit::FitSurface([&](const paints::Surface& surface) {
        FittedSet trial = oils;
        trial.surface = surface;
        FitPaints(trial, kHistoricalOils);
        return FitError(trial);
    });
    FitPaints(oils, kHistoricalOils);

    FittedSet acrylics;
    acrylics.name = "acrylics";
    acrylics.title = "Thirteen modern single-pigment acrylics";
    acrylics.credit = "Paint measurements from miciwan's PaintMixing, CC BY 4.0";
    acrylics.licence = "CC BY 4.0";
    acrylics.samples = ReadAcrylics(folder + "/acrylics");
    // Every acrylic is a masstone and one tint, solved exactly whatever the surface: the
    // acrylics take the surface fitted on the oils.
    acrylics.surface = oils.surface;
    FitPaints(acrylics, kAcrylics);
    return {oils, acrylics};
}

paints::PaintSet View(const FittedSet& set, std::vector<paints::Paint>& storage) {
    storage.clear();
    for (const FittedPaint& paint : set.paints) {
        storage.push_back({paint.key, paint.name, paint.pigment, paint.white, paint.constants.k,
                           paint.constants.s});
    }
    return {set.name, set.title, set.credit, set.licence, set.surface, storage};
}

const Sample& SampleOf(const FittedSet& set, const std::string& id) {
    for (const Sample& sample : set.samples) {
        if (sample.id == id) {
            return sample;
        }
    }
    throw std::runtime_error(set.name + ": no sample " + id);
}

std::vector<paints::Amount> AmountsOf(const FittedSet& set, const Sample& sample) {
    std::vector<paints::Amount> amounts;
    for (const auto& [key, share] : sample.parts) {
        const std::string& named = key;
        const auto found =
            std::find_if(set.paints.begin(), set.paints.end(),
                         [&](const FittedPaint& paint) { return paint.key == named; });
        if (found == set.paints.end()) {
            throw std::runtime_error(set.name + ": " + sample.id + " holds " + key +
                                     ", which is not in the set");
        }
        amounts.push_back({static_cast<int>(found - set.paints.begin()), share});
    }
    return amounts;
}

namespace {

std::string Literal(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string Numbers(const colour::Spectrum& values) {
    std::string text = "{{";
    for (std::size_t band = 0; band < values.size(); ++band) {
        char number[32];
        std::snprintf(number, sizeof number, "%.9g", values[band]);
        text += (band == 0 ? "" : band % 6 == 0 ? ",\n       " : ", ") + std::string(number);
    }
    return text + "}}";
}

std::string ArrayName(const FittedSet& set) {
    std::string name = "k";
    bool upper = true;
    for (const char c : set.name) {
        if (c == '-') {
            upper = true;
            continue;
        }
        name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return name;
}

} // namespace

std::string TablesSource(const std::vector<FittedSet>& sets) {
    std::string out =
        "// The paint sets, as tools/fit_paints fitted them from the measurements in\n"
        "// resources/paints/. Made by that tool: do not edit, run it again.\n"
        "// clang-format off\n"
        "#include \"paints/FittedPaints.h\"\n\n"
        "namespace paints {\n\nnamespace {\n\n";
    for (const FittedSet& set : sets) {
        out += "constexpr Paint " + ArrayName(set) + "[] = {\n";
        for (const FittedPaint& paint : set.paints) {
            out += "    {" + Literal(paint.key) + ", " + Literal(paint.name) + ", " +
                   Literal(paint.pigment) + ", " + (paint.white ? "true" : "false") + ",\n";
            out += "     " + Numbers(paint.constants.k) + ",\n";
            out += "     " + Numbers(paint.constants.s) + "},\n";
        }
        out += "};\n\n";
    }
    out += "constexpr PaintSet kSets[] = {\n";
    for (const FittedSet& set : sets) {
        char surface[64];
        std::snprintf(surface, sizeof surface, "{%.9g, %.9g}", set.surface.external,
                      set.surface.internal);
        out += "    {" + Literal(set.name) + ",\n     " + Literal(set.title) + ",\n     " +
               Literal(set.credit) + ",\n     " + Literal(set.licence) + ",\n     " + surface +
               ", " + ArrayName(set) + "},\n";
    }
    out += "};\n\n} // namespace\n\n"
           "std::span<const PaintSet> FittedSets() {\n    return kSets;\n}\n\n"
           "} // namespace paints\n// clang-format on\n";
    return out;
}

} // namespace paintdata
