#pragma once

#include "common/TColor.h"
#include "paints/MixtureTable.h"
#include "paints/Paint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Which colours a choice of tubes can mix: the view that greys what a painter's palette cannot
// reach, on the palette figure or on a picture.
namespace paints {

class Reach {
public:
    // The colours that some mixture of up to `maxTubes` of `tubes` (indices into the set's
    // paints) comes within `limit` CIEDE2000 of. The mixtures are those of a table in
    // twentieths with touches of 2 and 5 %: what a painter mixes by eye, finer than a
    // recipe's whole parts at quality 10. They are filed by where they lie in CIELAB, so that a
    // colour is held only to the mixtures near it.
    Reach(const PaintSet& set, std::vector<int> tubes, int maxTubes, double limit = 5.0);

    // Whether the tubes mix within the limit of `color`.
    bool Reachable(TColor color) const;

    // Marks each pixel of `width` × `height` pixels of three bytes (red, green, blue), rows
    // `stride` bytes apart: `marks` (width × height bytes, row after row) gets 1 where the
    // colour is reachable, 0 where it is not. Each colour is decided once.
    void Mark(const std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride,
              std::uint8_t* marks) const;

    double Limit() const { return limit_; }
    std::size_t Mixtures() const { return table_.Size(); }

private:
    MixtureTable table_;
    double limit_;
    // The table's mixtures by cell of CIELAB (4 units a side): those of cell c are the
    // filed ones start_[c] … start_[c + 1] - 1.
    std::vector<std::uint32_t> start_;
    // The mixtures' L*, a* and b* in that order (three more past the last), for the
    // approximation four at a time.
    std::vector<float> l_, a_, b_;
};

} // namespace paints
