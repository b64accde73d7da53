/*
 * Keeps the painter's choice as lines of text and turns a choice into paints that can be mixed.
 * ChoiceText and ReadChoiceText are counterparts: each line is a key, a space and a value, and
 * reading stops at the first damaged line. ReadChoiceText checks form and ranges only;
 * ChosenPaints then looks the names up and notes those not found. Its constructor builds one list,
 * the set's tubes first and the estimated ones after, and the chosen tubes are indices into that
 * list.
 */
#include "paints/Choice.h"

#include "common/TextLines.h"
#include "paints/Estimate.h"
#include "paints/Sets.h"

#include <algorithm>
#include <charconv>

namespace paints {

namespace {

constexpr std::string_view kHeading = "Tintavo paints 1";

std::string Hex(TColor color) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (const int channel : {color.Red(), color.Green(), color.Blue()}) {
        text += kDigits[channel >> 4];
        text += kDigits[channel & 0xF];
    }
    return text;
}

// Takes exactly # and six digits, in either case. Checking where the parse ended matters, since
// "#12G456" would otherwise pass as 0x12.
std::optional<TColor> ReadHex(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    unsigned value = 0;
    const auto [end, failure] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
    if (failure != std::errc() || end != text.data() + 7) {
        return std::nullopt;
    }
    return TColor::FromRgb(int(value >> 16), int(value >> 8 & 0xFF), int(value & 0xFF));
}

// The whole text must be the number: an empty text, "3x" and a value too large for an int all give
// nothing.
std::optional<int> ReadWhole(std::string_view text, int least, int most) {
    int value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < least ||
        value > most) {
        return std::nullopt;
    }
    return value;
}

// The next word of `rest` (up to a space), taken off it.
std::string_view Word(std::string_view& rest) {
    // Without a space the whole rest is the word and `rest` becomes empty. Two spaces in a row
    // give an empty word, which the number and colour readers refuse.
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
    return word;
}

// A line break inside a name would start a new setting when the text is read back.
bool OneLine(std::string_view name) {
    return !name.empty() && name.size() <= 200 &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

} // namespace

std::string ChoiceText(const PaintChoice& choice) {
    std::string text = std::string(kHeading) + "\nset " + choice.set + "\nmost " +
                       std::to_string(choice.maxTubes) + "\n";
    for (const std::string& tube : choice.tubes) {
        text.append("tube ").append(tube).append("\n");
    }
    for (const OwnTube& own : choice.own) {
        // The name goes last because it may hold spaces; the four fields before it cannot.
        text.append("own ").append(Hex(own.masstone)).append(" ").append(Hex(own.tint));
        text.append(" ").append(std::to_string(own.tintParts)).append(" ");
        text.append(std::to_string(own.whiteParts)).append(" ").append(own.name).append("\n");
    }
    return text;
}

ReadChoice ReadChoiceText(std::string_view text) {
    if (text.size() > kLongestChoiceText) {
        return {std::nullopt, "It is far longer than a choice of paints is."};
    }
    const std::vector<std::string_view> lines = TextLines(text);
    if (lines.empty() || lines.front() != kHeading) {
        return {std::nullopt, "It is not a choice of paints."};
    }
    PaintChoice choice;
    choice.tubes.clear();
    bool setGiven = false;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        std::string_view rest = lines[n];
        if (rest.empty()) {
            continue;
        }
        const std::string_view key = Word(rest);
        const auto damaged = [&](std::string_view what) {
            return ReadChoice{std::nullopt, "It is damaged: line " + std::to_string(n + 1) +
                                                " has " + std::string(what) + "."};
        };
        if (key == "set") {
            // A second set is refused, whereas a second "most" simply replaces the first.
            if (setGiven || !OneLine(rest)) {
                return damaged("a set that cannot be read");
            }
            choice.set = std::string(rest);
            setGiven = true;
        } else if (key == "most") {
            const std::optional<int> most = ReadWhole(rest, 1, 4);
            if (!most) {
                return damaged("a number of tubes that is not 1 to 4");
            }
            choice.maxTubes = *most;
        } else if (key == "tube") {
            if (!OneLine(rest) || choice.tubes.size() >= 256) {
                return damaged("a tube that cannot be read");
            }
            choice.tubes.emplace_back(rest);
        } else if (key == "own") {
            // Each Word call shortens `rest`, so these four must stay separate statements in this
            // order. From "#A0522D #E8C9B0 1 10 my sienna" they leave "my sienna" as the name.
            const std::optional<TColor> masstone = ReadHex(Word(rest));
            const std::optional<TColor> tint = ReadHex(Word(rest));
            const std::optional<int> tintParts = ReadWhole(Word(rest), 1, 1000);
            const std::optional<int> whiteParts = ReadWhole(Word(rest), 1, 1000);
            if (!masstone || !tint || !tintParts || !whiteParts || !OneLine(rest) ||
                choice.own.size() >= kMostOwnTubes) {
                return damaged("a tube of one's own that cannot be read");
            }
            choice.own.push_back({std::string(rest), *masstone, *tint, *tintParts, *whiteParts});
        } else {
            return damaged("a setting that is not one of the paints'");
        }
    }
    if (!setGiven) {
        return {std::nullopt, "It is damaged: it names no set."};
    }
    return {choice, {}};
}

// Limits the number of tubes again, as a choice need not come from ReadChoiceText: 0 becomes 1 and
// 9 becomes 4.
ChosenPaints::ChosenPaints(const PaintChoice& choice)
    : maxTubes_(std::clamp(choice.maxTubes, 1, 4)) {
    const PaintSet* found = FindSet(choice.set);
    if (!found) {
        missing_.push_back(choice.set);
        found = &PaintSets().front();
    }
    paints_.assign(found->paints.begin(), found->paints.end());
    // Taken before any own tube is added; Estimated relies on it as the border between the two
    // kinds.
    fromSet_ = paints_.size();
    set_ = *found;
    // Only an empty list stands for every tube. A list whose names are all unknown adds none of
    // the set's tubes.
    if (choice.tubes.empty()) {
        for (std::size_t i = 0; i < fromSet_; ++i) {
            tubes_.push_back(static_cast<int>(i));
        }
    } else {
        for (const std::string& tube : choice.tubes) {
            if (const std::optional<int> index = FindTube(*found, tube)) {
                tubes_.push_back(*index);
            } else {
                missing_.push_back(tube);
            }
        }
    }
    // The set's reference white comes first (S is 1 in every band).
    for (const OwnTube& own : choice.own) {
        // The parts become a share of the whole tint: 1 part in 10 of white is 1/11, about 0.09,
        // not 1/10.
        const fit::Constants constants =
            EstimateTube(*found, 0, own.masstone, own.tint,
                         double(own.tintParts) / double(own.tintParts + own.whiteParts));
        // The paint views this copy, not the caller's string, which may go away first. A deque
        // leaves its elements in place as it grows at the end; a vector would move them and break
        // the earlier views.
        names_.push_back(own.name);
        Paint paint;
        paint.key = names_.back();
        paint.name = names_.back();
        paint.k = constants.k;
        paint.s = constants.s;
        paints_.push_back(paint);
        tubes_.push_back(static_cast<int>(paints_.size() - 1));
    }
    // Sorting brings equal indices together, which std::unique needs to drop a tube that was named
    // twice.
    std::sort(tubes_.begin(), tubes_.end());
    tubes_.erase(std::unique(tubes_.begin(), tubes_.end()), tubes_.end());
    // Must come after the loop, as until now set_ lists the set's own paints without the estimated
    // ones.
    set_.paints = paints_;
}

// The test for a negative index comes before the casts, which would turn it into a huge number. An
// index past the end gives false as well.
bool ChosenPaints::Estimated(int tube) const {
    return tube >= 0 && static_cast<std::size_t>(tube) >= fromSet_ &&
           static_cast<std::size_t>(tube) < paints_.size();
}

} // namespace paints
