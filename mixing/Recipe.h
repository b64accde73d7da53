#pragma once

#include "common/TColor.h"
#include "mixing/Mixing.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The recipe of the mix for a colour at a quality, worked out by the control panel's rules, as
// data, and its lines as text. Every front end (the program, tintavo-mix, the web edition)
// shows these; its CSV and JSON forms are RecipeCsv.h and RecipeJson.h.
namespace mixing {

inline constexpr int kMinQuality = 10;
inline constexpr int kMaxQuality = 100;

// One of the four paints of a recipe, as its part label would show it.
struct RecipePaint {
    PaintKind kind = PaintKind::Primary;
    TColor color;          // the paint's own colour: the primary or secondary paint, black, white
    std::string_view name; // "red" ... "cyan", "black", "white"
    bool shown = false;    // whether its label shows
    float parts = 0;       // its share scaled to the quality
    long wholeParts = 0;   // the nearest whole number, which the labels but black's show
};

// What the control panel's four part labels would show for a colour at a quality.
struct Recipe {
    TColor color;
    int quality = kMinQuality;
    ChannelOrder order;
    Shares shares;
    std::array<RecipePaint, 4> paints; // by PaintKind: primary, secondary, black, white
    bool onlyBlack = false;            // black shows and nothing else does
    // Black's number as its label writes it (a third of its parts cut to four characters, or
    // the whole quality when only black shows); empty when black is hidden.
    std::string blackText;

    const RecipePaint& Paint(PaintKind kind) const {
        return paints[static_cast<std::size_t>(kind)];
    }
};

// The black text uses `decimalSeparator`, as the control panel uses the user's.
Recipe WorkOut(TColor color, int quality, std::string_view decimalSeparator);

// The caption of a paint's label as the control panel shows it (mixing::LabelCaption), or
// nothing while the label is hidden.
std::optional<std::string> Caption(const Recipe& recipe, PaintKind kind);

// The paint's name ("red" ... "cyan"); empty for a colour that is not one of the six paints.
std::string_view PaintName(TColor paint);

// "#RRGGBB", upper-case digits.
std::array<char, 7> HexDigits(TColor color);
std::string HexText(TColor color);

// "R 255, G 128, B 0 (#FF8000)": how the recipes' headings name a colour.
std::string ColorHeading(TColor color);

// The recipe's heading line, without a line end: "R 255, G 128, B 0 (#FF8000) at quality 10:".
std::string RecipeHeading(const Recipe& recipe);

// A shown paint's label as a line, without indent or line end: "primary red: 5 parts",
// "black: 1.50 parts", "black: 10 parts (only black)", "white: 1 part". Its title alone is
// PaintTitle: "primary red", "secondary yellow", "black", "white".
std::string PaintLine(const Recipe& recipe, const RecipePaint& paint);
std::string PaintTitle(const RecipePaint& paint);

// The lines of the paints that are shown, in the control panel's order.
std::vector<std::string> PaintLines(const Recipe& recipe);

// The recipe as lines of text: the heading, then each shown paint's line indented by two
// spaces ("  primary red: 5 parts"). Every line ends in "\n".
std::string RecipeLines(const Recipe& recipe);

// The line of a name over a recipe's text, made safe for a terminal (a tab shown as a space),
// with its "\n"; empty without a name.
std::string NameLine(std::string_view name);

} // namespace mixing
