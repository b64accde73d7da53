/*
 * Turns the painter's choice of paints, the paints it leads to and a recipe mixed from them into
 * JSON. Each function appends one complete object to the writer its caller passes in and keeps no
 * state between calls. The three answers are tied together by tube index: a recipe names its tubes
 * by their position in the list of paints, so that list has to follow the set's own order.
 */
#include "web/wasm/ChoiceJson.h"

#include "mixing/Recipe.h"
#include "paints/KubelkaMunk.h"
#include "recipes/PaintRecipe.h"

#include <algorithm>

namespace webchoice {

void WriteChoiceRead(mixing::JsonWriter& json, const paints::ReadChoice& read) {
    json.BeginObject();
    // This branch closes the object itself before returning, and the code below it may then
    // dereference the choice.
    if (!read.choice) {
        json.Key("problem").String(read.problem);
        json.EndObject();
        return;
    }
    const paints::PaintChoice& choice = *read.choice;
    json.Key("text").String(paints::ChoiceText(choice));
    json.Key("choice").BeginObject();
    json.Key("set").String(choice.set);
    json.Key("most").Integer(choice.maxTubes);
    json.Key("tubes").BeginArray();
    for (const std::string& tube : choice.tubes) {
        json.String(tube);
    }
    json.EndArray();
    json.Key("own").BeginArray();
    for (const paints::OwnTube& own : choice.own) {
        json.BeginObject();
        json.Key("name").String(own.name);
        json.Key("masstone").String(mixing::HexText(own.masstone));
        json.Key("tint").String(mixing::HexText(own.tint));
        json.Key("tint_parts").Integer(own.tintParts);
        json.Key("white_parts").Integer(own.whiteParts);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    json.EndObject();
}

void WriteChosenPaints(mixing::JsonWriter& json, const paints::ChosenPaints& chosen, int tintParts,
                       int whiteParts) {
    const paints::PaintSet& set = chosen.Set();
    const std::vector<int>& tubes = chosen.Tubes();
    json.BeginObject();
    json.Key("name").String(set.name);
    json.Key("title").String(set.title);
    json.Key("credit").String(set.credit);
    json.Key("licence").String(set.licence);
    json.Key("tubes").BeginArray();
    // Goes through the whole set, not just the chosen tubes: leaving one out would shift the
    // positions that recipes refer to.
    for (std::size_t i = 0; i < set.paints.size(); ++i) {
        const paints::Paint& paint = set.paints[i];
        const int tube = static_cast<int>(i);
        json.BeginObject();
        json.Key("name").String(paint.name);
        json.Key("key").String(paint.key);
        if (paint.pigment.empty()) {
            json.Key("pigment").Null();
        } else {
            json.Key("pigment").String(paint.pigment);
        }
        json.Key("white").Bool(paint.white);
        json.Key("estimated").Bool(chosen.Estimated(tube));
        // The binary search needs the chosen indices in ascending order.
        json.Key("chosen").Bool(std::binary_search(tubes.begin(), tubes.end(), tube));
        // The set's reference white comes first.
        const paints::Amount alone[] = {{tube, 1.0}};
        // Parts below 1 count as 1, so both amounts stay positive: 0 and 10 give 1.0 of the tube
        // to 10.0 of white. For tube 0 both entries name the same paint.
        const paints::Amount tint[] = {{tube, double(std::max(tintParts, 1))},
                                       {0, double(std::max(whiteParts, 1))}};
        json.Key("masstone").String(mixing::HexText(paints::Predict(set, alone).shown.color));
        json.Key("tint").String(mixing::HexText(paints::Predict(set, tint).shown.color));
        json.EndObject();
    }
    json.EndArray();
    json.Key("missing").BeginArray();
    for (const std::string& name : chosen.Missing()) {
        json.String(name);
    }
    json.EndArray();
    json.EndObject();
}

void WriteChoiceRecipe(mixing::JsonWriter& json, const paints::ChosenPaints& chosen, TColor color,
                       int quality, const paints::RecipeAnswer& answer) {
    json.BeginObject();
    // Adds its members to the object already open, so it must stay between BeginObject and
    // EndObject.
    recipes::WritePaintMembers(json, chosen.Set(), answer);
    const auto writeIndices = [&json](const paints::PaintRecipe& recipe) {
        json.BeginArray();
        for (const paints::TubeParts& tube : recipe.tubes) {
            json.Integer(tube.tube);
        }
        json.EndArray();
    };
    json.Key("tube_indices").BeginArray();
    // A best recipe without tubes leaves the array empty, alternatives included. Otherwise a best
    // recipe of tubes 0 and 3 with one alternative of 2 and 5 gives [[0,3],[2,5]].
    if (!answer.best.tubes.empty()) {
        writeIndices(answer.best);
        for (const paints::PaintRecipe& alternative : answer.alternatives) {
            writeIndices(alternative);
        }
    }
    json.EndArray();
    json.Key("lines").String(recipes::PaintRecipeLines(chosen.Set(), color, quality, answer, "."));
    json.EndObject();
}

} // namespace webchoice
