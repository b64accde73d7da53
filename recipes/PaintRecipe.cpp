#include "cli/PaintRecipe.h"

#include "mixing/Recipe.h"
#include "paints/Sets.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

std::string Fixed(double value, int decimals, std::string_view separator) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string fixed = text;
    if (const std::size_t point = fixed.find('.'); point != std::string::npos) {
        fixed.replace(point, 1, separator);
    }
    return fixed == "-0" + std::string(separator) + std::string(std::size_t(decimals), '0')
               ? fixed.substr(1)
               : fixed;
}

std::string Name(const paints::PaintSet& set, int tube) {
    return std::string(set.paints[static_cast<std::size_t>(tube)].name);
}

// A number for JSON, rounded to `decimals` as the text forms round it: the double nearest the
// decimal written, so that 1.4 is written 1.4. Read from that text by hand, whatever the
// locale (one exact integer divided by an exact power of ten is correctly rounded).
Json Rounded(double value, int decimals) {
    const std::string text = Fixed(value, decimals, ".");
    double digits = 0.0;
    double scale = 1.0;
    bool fraction = false;
    for (const char c : text) {
        if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            digits = digits * 10.0 + (c - '0');
            scale *= fraction ? 10.0 : 1.0;
        }
    }
    return (text.front() == '-' ? -digits : digits) / scale;
}

Json RecipeJson(const paints::PaintSet& set, const paints::PaintRecipe& recipe) {
    Json tubes = Json::array();
    for (const paints::TubeParts& tube : recipe.tubes) {
        tubes.push_back({{"name", Name(set, tube.tube)}, {"parts", tube.parts}});
    }
    const colour::Lab& lab = recipe.prediction.lab;
    return {{"tubes", tubes},
            {"predicted", mixing::HexText(recipe.prediction.shown.color)},
            {"in_gamut", recipe.prediction.shown.inGamut},
            {"lab", {Rounded(lab.l, 2), Rounded(lab.a, 2), Rounded(lab.b, 2)}},
            {"delta_e2000", Rounded(recipe.deltaE, 2)},
            {"match", std::string(paints::Words(paints::ClosenessOf(recipe.deltaE)))}};
}

} // namespace

std::string PaintRecipeLine(const paints::PaintSet& set, const paints::PaintRecipe& recipe,
                            std::string_view separator) {
    std::string line;
    for (const paints::TubeParts& tube : recipe.tubes) {
        line += (line.empty() ? "" : ", ") + std::to_string(tube.parts) +
                (tube.parts == 1 ? " part " : " parts ") + Name(set, tube.tube);
    }
    line += " \u2192 " + mixing::HexText(recipe.prediction.shown.color);
    if (!recipe.prediction.shown.inGamut) {
        line += " (outside sRGB)";
    }
    return line + ", \u0394E " + Fixed(recipe.deltaE, 1, separator) + " (" +
           std::string(paints::Words(paints::ClosenessOf(recipe.deltaE))) + ")";
}

std::string PaintRecipeLines(const paints::PaintSet& set, TColor color, int quality,
                             const paints::RecipeAnswer& answer, std::string_view separator) {
    std::string text = "R " + std::to_string(color.Red()) + ", G " + std::to_string(color.Green()) +
                       ", B " + std::to_string(color.Blue()) + " (" + mixing::HexText(color) +
                       ") from " + std::string(set.name) + " at quality " +
                       std::to_string(quality) + ":\n";
    if (answer.best.tubes.empty()) {
        return text + "  no tube to mix with\n";
    }
    text += "  " + PaintRecipeLine(set, answer.best, separator) + "\n";
    for (const paints::PaintRecipe& alternative : answer.alternatives) {
        text += "  with fewer tubes: " + PaintRecipeLine(set, alternative, separator) + "\n";
    }
    return text;
}

std::string_view PaintCsvColumns() {
    return ",paint_set,tube_1,parts_1,tube_2,parts_2,tube_3,parts_3,tube_4,parts_4,predicted,"
           "in_gamut,delta_e2000,match";
}

void AppendPaintCsvFields(std::string& out, const paints::PaintSet& set,
                          const paints::RecipeAnswer& answer) {
    // Every field is one of ours (set and tube names, numbers, "#RRGGBB", the words), none
    // with a comma, a quote or a line end.
    const paints::PaintRecipe& best = answer.best;
    out += ',';
    out += set.name;
    for (std::size_t i = 0; i < static_cast<std::size_t>(paints::kMostTubes); ++i) {
        if (i < best.tubes.size()) {
            out += ',' + Name(set, best.tubes[i].tube) + ',' + std::to_string(best.tubes[i].parts);
        } else {
            out += ",,";
        }
    }
    if (best.tubes.empty()) {
        out += ",,,,";
        return;
    }
    out += ',' + mixing::HexText(best.prediction.shown.color) +
           (best.prediction.shown.inGamut ? ",true," : ",false,") + Fixed(best.deltaE, 2, ".") +
           ',' + std::string(paints::Words(paints::ClosenessOf(best.deltaE)));
}

void AppendPaintJsonFields(std::string& out, const paints::PaintSet& set,
                           const paints::RecipeAnswer& answer) {
    Json fields = {{"paint_set", std::string(set.name)}};
    if (answer.best.tubes.empty()) {
        fields["tubes"] = Json::array();
        fields["predicted"] = nullptr;
    } else {
        const Json best = RecipeJson(set, answer.best);
        for (const auto& [key, value] : best.items()) {
            fields[key] = value;
        }
    }
    Json alternatives = Json::array();
    for (const paints::PaintRecipe& alternative : answer.alternatives) {
        alternatives.push_back(RecipeJson(set, alternative));
    }
    fields["alternatives"] = alternatives;
    // The object's members, without its braces, after the Parts' fields.
    const std::string text = fields.dump(-1, ' ', /*ensure_ascii=*/true);
    out += ',';
    out.append(text, 1, text.size() - 2);
}

std::string PredictionText(const paints::Prediction& prediction, std::string_view separator) {
    const colour::Lab& lab = prediction.lab;
    const std::string comma = separator == "," ? "; " : ", ";
    return mixing::HexText(prediction.shown.color) +
           (prediction.shown.inGamut ? "" : " (outside sRGB)") + " (CIELAB " +
           Fixed(lab.l, 2, separator) + comma + Fixed(lab.a, 2, separator) + comma +
           Fixed(lab.b, 2, separator) + ")";
}

std::string PredictionJson(const paints::Prediction& prediction) {
    const colour::Lab& lab = prediction.lab;
    return Json{{"hex", mixing::HexText(prediction.shown.color)},
                {"lab", {Rounded(lab.l, 2), Rounded(lab.a, 2), Rounded(lab.b, 2)}},
                {"in_gamut", prediction.shown.inGamut}}
        .dump(-1, ' ', /*ensure_ascii=*/true);
}

std::string PaintSetsText() {
    std::string text;
    for (const paints::PaintSet& set : paints::PaintSets()) {
        if (!text.empty()) {
            text += '\n';
        }
        text.append(set.name).append(": ").append(set.title).append("\n  ");
        text.append(set.credit).append(" (").append(set.licence).append(")\n");
        for (const paints::Paint& paint : set.paints) {
            text.append("  - ").append(paint.name);
            // Its pigment, and the measurements' own name where it is another.
            std::string also(paint.pigment);
            if (!paints::SameName(paint.key, paint.name)) {
                also.append(also.empty() ? "" : "; ").append("also ").append(paint.key);
            }
            if (!also.empty()) {
                text.append(" (").append(also).append(")");
            }
            text += '\n';
        }
    }
    return text;
}

std::string PaintSetsJson() {
    Json sets = Json::array();
    for (const paints::PaintSet& set : paints::PaintSets()) {
        Json tubes = Json::array();
        for (const paints::Paint& paint : set.paints) {
            tubes.push_back({{"name", std::string(paint.name)},
                             {"pigment", paint.pigment.empty() ? Json(nullptr)
                                                               : Json(std::string(paint.pigment))},
                             {"source", std::string(set.credit)}});
        }
        sets.push_back({{"name", std::string(set.name)},
                        {"title", std::string(set.title)},
                        {"licence", std::string(set.licence)},
                        {"tubes", tubes}});
    }
    return sets.dump(2, ' ', /*ensure_ascii=*/true);
}

} // namespace cli
