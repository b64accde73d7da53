#pragma once

#include "common/TColor.h"
#include "paints/Paint.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The painter's choice of paints, kept between runs: a set, the tubes of it they own, the most
// tubes a recipe may use, and tubes of their own estimated from two colours. The desktop keeps
// its text in a settings file and the web edition in the browser's storage.
namespace paints {

// A tube in no set: its masstone's colour and that of a tint of `tintParts` of it in
// `whiteParts` of the set's white, by weight.
struct OwnTube {
    std::string name;
    TColor masstone;
    TColor tint;
    int tintParts = 1;
    int whiteParts = 10;

    friend bool operator==(const OwnTube&, const OwnTube&) = default;
};

struct PaintChoice {
    std::string set = "acrylics";
    std::vector<std::string> tubes; // the set's tubes by their keys; empty: every tube
    std::vector<OwnTube> own;
    int maxTubes = 3;

    friend bool operator==(const PaintChoice&, const PaintChoice&) = default;
};

inline constexpr std::size_t kMostOwnTubes = 16;
inline constexpr std::size_t kLongestChoiceText = 64 * 1024;

// The choice as text, a line a setting:
//   Tintavo paints 1
//   set acrylics
//   most 3
//   tube red oxide
//   own #A0522D #E8C9B0 1 10 my sienna
std::string ChoiceText(const PaintChoice& choice);

// The choice a text holds; without one, why (a sentence: the text is damaged, or is not a
// choice of paints). Tubes and sets are not looked up here.
struct ReadChoice {
    std::optional<PaintChoice> choice;
    std::string problem;
};
ReadChoice ReadChoiceText(std::string_view text);

// A choice made usable: its set with the choice's own tubes estimated and added after the
// set's own, and the indices of the tubes chosen. A tube or set the choice names that does not
// exist is left out (its name is in Missing()); an unknown set is taken as the first set.
class ChosenPaints {
public:
    explicit ChosenPaints(const PaintChoice& choice);
    ChosenPaints(const ChosenPaints&) = delete;
    ChosenPaints& operator=(const ChosenPaints&) = delete;

    const PaintSet& Set() const { return set_; }
    const std::vector<int>& Tubes() const { return tubes_; }
    int MaxTubes() const { return maxTubes_; }
    // Whether the tube (an index into Set().paints) was estimated from two colours.
    bool Estimated(int tube) const;
    const std::vector<std::string>& Missing() const { return missing_; }

private:
    std::deque<std::string> names_; // the own tubes' names, which their Paint views
    std::vector<Paint> paints_;
    PaintSet set_;
    std::size_t fromSet_ = 0; // the set's own tubes come first
    std::vector<int> tubes_;
    int maxTubes_ = 3;
    std::vector<std::string> missing_;
};

} // namespace paints
