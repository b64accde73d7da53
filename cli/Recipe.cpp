#include "cli/Recipe.h"

#include "common/SafeText.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstring>

namespace cli {

std::string PlainName(std::string_view name) {
    return name.empty() ? "" : safetext::TerminalSafe(name, safetext::TabAs::Space) + "\n";
}

std::string PlainRecipe(const Recipe& recipe, std::string_view name) {
    return PlainName(name) + mixing::RecipeLines(recipe);
}

void AppendJsonRecord(std::string& out, const Recipe& recipe, std::string_view name,
                      const std::string* file) {
    // The object is put together as text, in its fixed order, for speed on long streams; only
    // the strings from the input go through the JSON library, which escapes them (anything
    // outside ASCII too) and replaces bytes that are not UTF-8.
    using Json = nlohmann::json;
    const auto quoted = [&](std::string_view text) {
        out += Json(std::string(text))
                   .dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
    };
    out += '{';
    if (file) {
        out += "\"file\":";
        quoted(*file);
        out += ',';
    }
    out += "\"name\":";
    if (name.empty()) {
        out += "null";
    } else {
        quoted(name);
    }

    // The rest has a bounded length: it is put together on the stack.
    char fields[512];
    char* end = fields;
    const auto put = [&](std::string_view text) {
        std::memcpy(end, text.data(), text.size());
        end += text.size();
    };
    const auto number = [&](long value) { end = std::to_chars(end, std::end(fields), value).ptr; };
    const auto boolean = [&](bool value) { put(value ? std::string_view("true") : "false"); };
    const auto wholeLabel = [&](std::string_view key, std::string_view paint, bool shown,
                                float part) {
        put(key);
        if (!paint.empty()) {
            put("\"paint\":\"");
            put(paint);
            put("\",");
        }
        put("\"shown\":");
        boolean(shown);
        put(",\"parts\":");
        if (shown) {
            number(mixing::RoundPart(part));
        } else {
            put("null");
        }
        put("}");
    };
    const TColor color = recipe.color;
    const mixing::Shares& shares = recipe.mix.shares;
    put(",\"color\":{\"red\":");
    number(color.Red());
    put(",\"green\":");
    number(color.Green());
    put(",\"blue\":");
    number(color.Blue());
    put(",\"hex\":\"");
    const std::array<char, 7> hex = mixing::HexDigits(color);
    put({hex.data(), hex.size()});
    put("\"},\"quality\":");
    number(recipe.quality);
    put(",\"shares\":{\"primary\":");
    number(static_cast<long>(shares.primary));
    put(",\"secondary\":");
    number(static_cast<long>(shares.secondary));
    put(",\"black\":");
    number(static_cast<long>(shares.black));
    put(",\"white\":");
    number(static_cast<long>(shares.white));
    put("}");
    wholeLabel(",\"primary\":{", PaintName(recipe.order.PrimaryColor),
               recipe.mix.primary.has_value(), recipe.mix.parts.primary);
    wholeLabel(",\"secondary\":{", PaintName(recipe.order.SecondaryColor),
               recipe.mix.secondary.has_value(), recipe.mix.parts.secondary);
    put(",\"black\":{\"shown\":");
    boolean(recipe.mix.black.has_value());
    put(",\"text\":");
    if (recipe.mix.black) {
        put("\"");
        put(std::string_view(recipe.blackText).substr(0, 8)); // digits and a full stop
        put("\"");
    } else {
        put("null");
    }
    put(",\"only_black\":");
    boolean(recipe.onlyBlack);
    put("}");
    wholeLabel(",\"white\":{", {}, recipe.mix.white.has_value(), recipe.mix.parts.white);
    put("}");
    out.append(fields, end);
}

std::string JsonRecipe(const Recipe& recipe, std::string_view name, bool pretty,
                       const std::string* file) {
    std::string out;
    AppendJsonRecord(out, recipe, name, file);
    if (pretty) {
        return nlohmann::ordered_json::parse(out).dump(2, ' ', /*ensure_ascii=*/true);
    }
    return out;
}

} // namespace cli
