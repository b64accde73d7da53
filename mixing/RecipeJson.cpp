/*
 * Walks a finished recipe once and hands its values to a JsonWriter. WriteRecipeMembers writes
 * members only, so its caller must have begun the object and must end it. JsonRecipe and
 * AppendJsonRecord both do that around it and differ in the buffer and the layout: one fills a
 * string of its own, the other adds to the caller's.
 */
#include "mixing/RecipeJson.h"

namespace mixing {

void WriteRecipeMembers(JsonWriter& json, const Recipe& recipe, std::string_view name,
                        const std::string* file) {
    // Without a file the member is left out altogether, whereas an empty name is still written, as
    // null.
    if (file) {
        json.Key("file").String(*file);
    }
    if (name.empty()) {
        json.Key("name").Null();
    } else {
        json.Key("name").String(name);
    }
    const TColor color = recipe.color;
    json.Key("color").BeginObject();
    json.Key("red").Integer(color.Red());
    json.Key("green").Integer(color.Green());
    json.Key("blue").Integer(color.Blue());
    const std::array<char, 7> hex = HexDigits(color);
    json.Key("hex").String({hex.data(), hex.size()});
    json.EndObject();
    json.Key("quality").Integer(recipe.quality);
    const Shares& shares = recipe.shares;
    json.Key("shares").BeginObject();
    // The casts drop the fraction, 12.9 becoming 12, so the four numbers can add up to less than
    // the shares themselves do.
    json.Key("primary").Integer(static_cast<long>(shares.primary));
    json.Key("secondary").Integer(static_cast<long>(shares.secondary));
    json.Key("black").Integer(static_cast<long>(shares.black));
    json.Key("white").Integer(static_cast<long>(shares.white));
    json.EndObject();
    // The paints follow in the order of recipe.paints; a kind that is none of the first three is
    // written as white.
    for (const RecipePaint& paint : recipe.paints) {
        json.Key(paint.kind == PaintKind::Primary     ? "primary"
                 : paint.kind == PaintKind::Secondary ? "secondary"
                 : paint.kind == PaintKind::Black     ? "black"
                                                      : "white")
            .BeginObject();
        if (paint.kind == PaintKind::Primary || paint.kind == PaintKind::Secondary) {
            json.Key("paint").String(paint.name);
        }
        json.Key("shown").Bool(paint.shown);
        // Black carries its amount as text where the others have whole parts, and only_black is
        // written even when its label is hidden.
        if (paint.kind == PaintKind::Black) {
            if (paint.shown) {
                json.Key("text").String(recipe.blackText);
            } else {
                json.Key("text").Null();
            }
            json.Key("only_black").Bool(recipe.onlyBlack);
        } else if (paint.shown) {
            json.Key("parts").Integer(paint.wholeParts);
        } else {
            json.Key("parts").Null();
        }
        json.EndObject();
    }
}

std::string JsonRecipe(const Recipe& recipe, std::string_view name, bool pretty,
                       const std::string* file) {
    std::string out;
    JsonWriter json(out, pretty);
    json.BeginObject();
    WriteRecipeMembers(json, recipe, name, file);
    json.EndObject();
    return out;
}

void AppendJsonRecord(std::string& out, const Recipe& recipe, std::string_view name,
                      const std::string* file) {
    JsonWriter json(out);
    json.BeginObject();
    WriteRecipeMembers(json, recipe, name, file);
    json.EndObject();
}

} // namespace mixing
