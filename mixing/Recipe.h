#pragma once

#include "common/TColor.h"
#include "mixing/Mixing.h"

#include <array>
#include <string>
#include <string_view>

// The recipe of the mix for a colour at a quality, worked out by the control panel's rules,
// and its lines as text. Every front end (tintavo-mix, the web edition) shows these.
namespace mixing {

inline constexpr int kMinQuality = 10;
inline constexpr int kMaxQuality = 100;

// What the control panel's four part labels would show for a colour at a quality.
struct Recipe {
    TColor color;
    int quality = kMinQuality;
    ChannelOrder order;
    MixCaptions mix;
    bool onlyBlack = false;
    std::string blackText; // d, or the whole quality when only black shows; empty if hidden
};

// The black text uses `decimalSeparator`, as the control panel uses the user's.
Recipe WorkOut(TColor color, int quality, std::string_view decimalSeparator);

// The paint's name ("red" ... "cyan"); empty for a colour that is not one of the six paints.
std::string_view PaintName(TColor paint);

// "#RRGGBB", upper-case digits.
std::array<char, 7> HexDigits(TColor color);
std::string HexText(TColor color);

// The recipe as lines of text: a heading line ("R 255, G 128, B 0 (#FF8000) at quality 10:"),
// then one line for each part label the control panel would show, in its order (primary,
// secondary, black, white), such as "  primary red: 5 parts". Every line ends in "\n".
std::string RecipeLines(const Recipe& recipe);

} // namespace mixing
