#pragma once

#include "common/TColor.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The colour rules of the mix: which paints a clicked colour is made of, in what shares, and
// the texts that show them. Texts are UTF-8.
namespace mixing {

// The six paints a mix can name. Primaries carry light in one channel, secondaries in two.
inline constexpr TColor kPaintRed{0x000000FF};
inline constexpr TColor kPaintGreen{0x0000FF00};
inline constexpr TColor kPaintBlue{0x00FF0000};
inline constexpr TColor kPaintYellow{0x0000FFFF};  // red + green
inline constexpr TColor kPaintMagenta{0x00FF00FF}; // red + blue
inline constexpr TColor kPaintCyan{0x00FFFF00};    // green + blue

// The channels of a colour sorted highest to lowest, with the primary paint of the highest
// channel and the secondary paint of the two highest.
struct ChannelOrder {
    float MaxChannel = 0;
    float MidChannel = 0;
    float MinChannel = 0;
    TColor PrimaryColor;
    TColor SecondaryColor;
};

// Sorts the channels (the highest byte of `color` is ignored). Among tied channels the
// order is fixed by a case table whose last matching case wins, so greys are blue/cyan,
// R = G > B is green/yellow, R = B > G is blue/magenta, G = B > R is blue/cyan,
// R > G = B is red/magenta, G > R = B is green/yellow and B > R = G is blue/cyan.
ChannelOrder OrderChannels(TColor color);

// The colour with every channel inverted (255 - channel); the highest byte becomes 0.
TColor Complement(TColor color);

// "R  <r>   G <g>   B  <b>" in plain decimal.
std::string RgbText(TColor color);

// How much of each paint makes the colour, on the scale 0..255; for sorted channels
// 0..255 the four add up to exactly 255.
struct Shares {
    float primary = 0;
    float secondary = 0;
    float black = 0;
    float white = 0;
};

// white = lowest channel, black = 255 - highest, secondary = middle - white,
// primary = highest - secondary - white, each bounded to 0..255 (NaN counts as 0). A black
// colour (highest channel not above 0) keeps the channel values as paint shares.
Shares ComputeShares(float maxChannel, float midChannel, float minChannel);

// Each share scaled to `quality` parts in total.
struct Parts {
    float primary = 0;
    float secondary = 0;
    float black = 0;
    float white = 0;
};

// quality × share ÷ (sum of the shares), computed in double and kept as 32-bit floats; the
// black text shows the digits of the 32-bit value. Shares that add up to nothing (only
// possible for inputs that are not channels) give no parts.
Parts ComputeParts(const Shares& shares, int quality);

// Nearest whole number. A part never lies on a half, so no tie rule is needed.
long RoundPart(float part);

// The black parts as shown: a third of them, general format with at most 15 significant
// digits, `decimalSeparator` (one character) in place of the point, cut (not rounded) to
// its first 4 characters: 1.6601... gives "1.66", 0.1045... gives "0.10", 2.0 gives "2".
std::string BlackText(float blackParts, std::string_view decimalSeparator);

// " Parts:   <n>      " for the primary, secondary and white labels.
std::string PartCaption(long n);

// "Parts:   <d>  " for the black label.
std::string BlackCaption(std::string_view blackText);

// "Parts:   <quality>    " for the black label when nothing but black is shown.
std::string OnlyBlackCaption(int quality);

// The four part labels of the control panel, in its order, each for one kind of paint.
enum class PaintKind { Primary, Secondary, Black, White };
inline constexpr std::array<PaintKind, 4> kPaintKinds{PaintKind::Primary, PaintKind::Secondary,
                                                      PaintKind::Black, PaintKind::White};

// A mix worked out as numbers: which part labels show, and black's number as its label
// writes it. Its captions and every printed form of a recipe are made from these.
struct Mix {
    Shares shares;
    Parts parts;
    std::array<long, 4> wholeParts{}; // by PaintKind: the parts rounded (RoundPart)
    std::array<bool, 4> shown{};      // by PaintKind: primary, secondary and white while their
                                      // whole parts are 1 or more, black while its parts are
                                      // above 0
    bool onlyBlack = false;           // black shows and nothing else does
    // Black's number: BlackText of its parts, or the whole quality when only black shows;
    // empty when black is hidden.
    std::string blackText;

    bool Shown(PaintKind kind) const { return shown[static_cast<std::size_t>(kind)]; }
    long WholeParts(PaintKind kind) const { return wholeParts[static_cast<std::size_t>(kind)]; }
    float PartsOf(PaintKind kind) const;
};

// The mix of sorted channels at a quality; the black text uses `decimalSeparator`.
Mix WorkOutMix(float maxChannel, float midChannel, float minChannel, int quality,
               std::string_view decimalSeparator);

// The caption of a label that shows: PartCaption of its whole parts for the primary, the
// secondary and white; for black, BlackCaption of its text, or OnlyBlackCaption when only
// black shows (its text is then the whole quality).
std::string LabelCaption(PaintKind kind, long wholeParts, bool onlyBlack,
                         std::string_view blackText);

// The label's caption, or nothing while it is hidden.
std::optional<std::string> Caption(const Mix& mix, PaintKind kind);

// What the four part labels show for one mix: a caption for each label that is shown,
// nothing for a label that stays hidden. `shares` are the values the mix state keeps.
struct MixCaptions {
    Shares shares;
    Parts parts;
    std::optional<std::string> primary;
    std::optional<std::string> secondary;
    std::optional<std::string> black;
    std::optional<std::string> white;
};

MixCaptions Describe(float maxChannel, float midChannel, float minChannel, int quality,
                     std::string_view decimalSeparator);

} // namespace mixing
