#include "paints/Sets.h"

#include "paints/FittedPaints.h"

namespace paints {

std::span<const PaintSet> PaintSets() {
    return FittedSets();
}

const PaintSet* FindSet(std::string_view name) {
    for (const PaintSet& set : PaintSets()) {
        if (SameName(set.name, name)) {
            return &set;
        }
    }
    return nullptr;
}

std::string CreditsText() {
    std::string text =
        "PAINT MEASUREMENTS\n\nThe recipes from real paints are worked out from paints "
        "measured and published by others:\n";
    for (const PaintSet& set : PaintSets()) {
        const std::string_view address =
            set.licence == "CC BY 4.0" ? "https://creativecommons.org/licenses/by/4.0/"
            : set.licence == "CC0 1.0" ? "https://creativecommons.org/publicdomain/zero/1.0/"
                                       : "";
        text += "- " + std::string(set.name) + ": " + std::string(set.credit);
        if (set.credit.find(set.licence) == std::string_view::npos) {
            text += ", " + std::string(set.licence);
        }
        text += address.empty() ? "\n" : " (" + std::string(address) + ")\n";
    }
    return text;
}

} // namespace paints
