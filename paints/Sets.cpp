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

} // namespace paints
