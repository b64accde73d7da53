#include "cli/Recipe.h"

#include "cli/SafeText.h"

#include <csv.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>

namespace cli {

namespace {

std::string HexText(TColor color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color.Red(), color.Green(), color.Blue());
    return text;
}

std::string Parts(std::string_view count) {
    return std::string(count) + (count == "1" ? " part" : " parts");
}

// A whole-number label: shown or not, and its n.
nlohmann::ordered_json JsonWholeLabel(std::string_view paint, bool shown, float part) {
    nlohmann::ordered_json label;
    if (!paint.empty()) {
        label["paint"] = paint;
    }
    label["shown"] = shown;
    label["parts"] = shown ? nlohmann::ordered_json(mixing::RoundPart(part)) : nullptr;
    return label;
}

// A CSV field in quotes, with its quotes doubled.
void AppendCsvText(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size() + 2); // the most quoting can need
    out.resize(start + csv_write(out.data() + start, out.size() - start, text.data(), text.size()));
}

void AppendNumber(std::string& out, long number) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(digits, written.ptr);
}

// The paint and parts cells of a whole-number label; both empty when it is hidden.
void AppendCsvWholeLabel(std::string& out, std::string_view paint, bool shown, float part) {
    if (shown) {
        AppendCsvText(out, paint);
        out += ',';
        AppendNumber(out, mixing::RoundPart(part));
    } else {
        out += ',';
    }
    out += ',';
}

} // namespace

Recipe WorkOut(TColor color, int quality, std::string_view decimalSeparator) {
    Recipe recipe;
    recipe.color = color;
    recipe.quality = quality;
    recipe.order = mixing::OrderChannels(color);
    recipe.mix = mixing::Describe(recipe.order.MaxChannel, recipe.order.MidChannel,
                                  recipe.order.MinChannel, quality, decimalSeparator);
    recipe.onlyBlack = recipe.mix.black && mixing::IsOnlyBlack(recipe.mix.parts);
    if (recipe.onlyBlack) {
        recipe.blackText = std::to_string(quality);
    } else if (recipe.mix.black) {
        recipe.blackText = mixing::BlackText(recipe.mix.parts.black, decimalSeparator);
    }
    return recipe;
}

std::string_view PaintName(TColor paint) {
    using namespace mixing;
    if (paint == kPaintRed) {
        return "red";
    }
    if (paint == kPaintGreen) {
        return "green";
    }
    if (paint == kPaintBlue) {
        return "blue";
    }
    if (paint == kPaintYellow) {
        return "yellow";
    }
    if (paint == kPaintMagenta) {
        return "magenta";
    }
    if (paint == kPaintCyan) {
        return "cyan";
    }
    return {};
}

std::string PlainRecipe(const Recipe& recipe, std::string_view name) {
    const TColor color = recipe.color;
    std::string text = name.empty() ? "" : TerminalSafe(name) + "\n";
    text += "R " + std::to_string(color.Red()) + ", G " + std::to_string(color.Green()) + ", B " +
            std::to_string(color.Blue()) + " (" + HexText(color) + ") at quality " +
            std::to_string(recipe.quality) + ":\n";
    const auto wholeLine = [&](std::string_view label, float part) {
        text += "  " + std::string(label) + ": " + Parts(std::to_string(mixing::RoundPart(part))) +
                "\n";
    };
    if (recipe.mix.primary) {
        wholeLine("primary " + std::string(PaintName(recipe.order.PrimaryColor)),
                  recipe.mix.parts.primary);
    }
    if (recipe.mix.secondary) {
        wholeLine("secondary " + std::string(PaintName(recipe.order.SecondaryColor)),
                  recipe.mix.parts.secondary);
    }
    if (recipe.mix.black) {
        text += "  black: " + Parts(recipe.blackText) + (recipe.onlyBlack ? " (only black)" : "") +
                "\n";
    }
    if (recipe.mix.white) {
        wholeLine("white", recipe.mix.parts.white);
    }
    return text;
}

std::string JsonRecipe(const Recipe& recipe, std::string_view name, bool pretty) {
    using Json = nlohmann::ordered_json;
    const TColor color = recipe.color;
    const mixing::Shares& shares = recipe.mix.shares;
    const auto share = [](float value) { return static_cast<long>(value); };

    Json json;
    json["name"] = name.empty() ? Json(nullptr) : Json(std::string(name));
    json["color"] = {{"red", color.Red()},
                     {"green", color.Green()},
                     {"blue", color.Blue()},
                     {"hex", HexText(color)}};
    json["quality"] = recipe.quality;
    json["shares"] = {{"primary", share(shares.primary)},
                      {"secondary", share(shares.secondary)},
                      {"black", share(shares.black)},
                      {"white", share(shares.white)}};
    json["primary"] = JsonWholeLabel(PaintName(recipe.order.PrimaryColor),
                                     recipe.mix.primary.has_value(), recipe.mix.parts.primary);
    json["secondary"] =
        JsonWholeLabel(PaintName(recipe.order.SecondaryColor), recipe.mix.secondary.has_value(),
                       recipe.mix.parts.secondary);
    json["black"] = {{"shown", recipe.mix.black.has_value()},
                     {"text", recipe.mix.black ? Json(recipe.blackText) : Json(nullptr)},
                     {"only_black", recipe.onlyBlack}};
    json["white"] = JsonWholeLabel({}, recipe.mix.white.has_value(), recipe.mix.parts.white);
    return json.dump(pretty ? 2 : -1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

std::string_view CsvHeader() {
    return "name,hex,red,green,blue,quality,primary_paint,primary_parts,secondary_paint,"
           "secondary_parts,black_parts,only_black,white_parts\r\n";
}

void AppendCsvRecord(std::string& out, const Recipe& recipe, std::string_view name) {
    const TColor color = recipe.color;
    AppendCsvText(out, TerminalSafe(name));
    out += ',';
    AppendCsvText(out, HexText(color));
    for (const int value : {color.Red(), color.Green(), color.Blue(), recipe.quality}) {
        out += ',';
        AppendNumber(out, value);
    }
    out += ',';
    AppendCsvWholeLabel(out, PaintName(recipe.order.PrimaryColor), recipe.mix.primary.has_value(),
                        recipe.mix.parts.primary);
    AppendCsvWholeLabel(out, PaintName(recipe.order.SecondaryColor),
                        recipe.mix.secondary.has_value(), recipe.mix.parts.secondary);
    if (recipe.mix.black) {
        AppendCsvText(out, recipe.blackText);
    }
    out += recipe.onlyBlack ? ",true," : ",false,";
    if (recipe.mix.white) {
        AppendNumber(out, mixing::RoundPart(recipe.mix.parts.white));
    }
    out += "\r\n";
}

} // namespace cli
