// Fuzzes the mix rules. The input is read as a fixed record (missing bytes read as 0):
//   bytes 0..3    a TColor, as a click samples it, with any highest byte
//   bytes 4..15   three raw 32-bit floats: highest, middle and lowest channel (NaN, infinities,
//                 negatives, values above 255 and denormals included)
//   bytes 16..19  the quality, any 32-bit integer
//   byte 20       which decimal separator the captions use
// The colour goes through the channel ordering and then the mix, as in the program; the raw
// floats go straight into the shares, the parts and the captions. Shares must stay numbers
// within 0..255, parts numbers between 0 and the quality, and every caption must have its
// fixed form with a number that matches its part.
#include "mixing/Mixing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "mix check failed: %s\n", what);
        std::abort();
    }
}

struct Record {
    std::uint32_t color = 0;
    float channels[3] = {0, 0, 0};
    std::int32_t quality = 0;
    std::uint8_t separator = 0;
};

Record ReadRecord(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, 21> bytes{};
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    Record record;
    std::memcpy(&record.color, bytes.data(), 4);
    std::memcpy(record.channels, bytes.data() + 4, 12);
    std::memcpy(&record.quality, bytes.data() + 16, 4);
    record.separator = bytes[20];
    return record;
}

// A full stop, a comma, and the Arabic decimal separator, whose UTF-8 form has two bytes.
constexpr std::string_view kSeparators[] = {".", ",", "\xD9\xAB"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsShare(float share) {
    return share >= 0 && share <= 255; // false for NaN
}

// Parts lie between 0 and the quality, whichever sign the quality has. The bound is the
// quality as a 32-bit float, which is how a part near it is kept.
bool IsPart(float part, int quality) {
    const double q = static_cast<float>(quality);
    return part >= std::min(0.0, q) && part <= std::max(0.0, q);
}

// " Parts:   <n>      " with n = the part rounded, shown only when that is above 0.
void CheckWholePart(const std::optional<std::string>& caption, float part) {
    const long n = mixing::RoundPart(part);
    Check(caption.has_value() == (n > 0), "a whole part is shown exactly when it rounds above 0");
    if (!caption) {
        return;
    }
    const std::string_view text = *caption;
    constexpr std::string_view kHead = " Parts:   ", kTail = "      ";
    Check(text.starts_with(kHead) && text.ends_with(kTail) &&
              text.size() > kHead.size() + kTail.size(),
          "whole-part caption form");
    const std::string_view number =
        text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
    Check(AllDigits(number) && number.front() != '0', "whole-part number is plain decimal");
    Check(number == std::to_string(n), "whole-part number is the rounded part");
}

// "Parts:   <d>  ": d is at most four characters, digits with at most one separator, and is
// a third of the black parts cut (not rounded) after its last digit.
void CheckBlackText(std::string_view caption, float blackParts, std::string_view separator) {
    constexpr std::string_view kHead = "Parts:   ", kTail = "  ";
    Check(caption.starts_with(kHead) && caption.ends_with(kTail) &&
              caption.size() > kHead.size() + kTail.size(),
          "black caption form");
    const std::string_view d =
        caption.substr(kHead.size(), caption.size() - kHead.size() - kTail.size());

    std::string plain; // d with a full stop for the separator
    int characters = 0;
    int separators = 0;
    int decimals = 0;
    for (std::size_t i = 0; i < d.size();) {
        if (IsDigit(d[i])) {
            plain += d[i];
            decimals += separators;
            ++i;
        } else {
            Check(d.substr(i).starts_with(separator), "black text holds digits and the separator");
            plain += '.';
            ++separators;
            i += separator.size();
        }
        ++characters;
    }
    Check(characters >= 1 && characters <= 4, "black text is 1 to 4 characters");
    Check(separators <= 1 && IsDigit(d.front()), "black text is a decimal number");

    const double shown = std::strtod(plain.c_str(), nullptr);
    const double third = static_cast<double>(blackParts) / 3.0;
    // Four characters hold every digit before the separator of a third below 10000 (the
    // program's qualities give at most 33.3); of a larger third they are its leading digits.
    double scale = 1;
    while (third / scale >= 10000) {
        scale *= 10;
    }
    // Cut, not rounded: never above the third (up to the 15th significant digit, where the
    // general format rounds), and less than one unit of the last digit shown below it.
    Check(shown * scale <= third * (1 + 1e-14), "black text is not above a third of the parts");
    Check(third - shown * scale < std::pow(10.0, -decimals) * scale,
          "black text is the third cut after its digits");
}

void CheckMix(const mixing::MixCaptions& mix, int quality, std::string_view separator) {
    const mixing::Shares& s = mix.shares;
    for (const float share : {s.primary, s.secondary, s.black, s.white}) {
        Check(IsShare(share), "share within 0..255");
    }
    const mixing::Parts& p = mix.parts;
    for (const float part : {p.primary, p.secondary, p.black, p.white}) {
        Check(IsPart(part, quality), "part between 0 and the quality");
    }
    const double shareSum = static_cast<double>(s.primary) + s.secondary + s.black + s.white;
    const double partSum = static_cast<double>(p.primary) + p.secondary + p.black + p.white;
    if (shareSum > 0) {
        Check(std::fabs(partSum - quality) <= 1e-6 * std::fabs(static_cast<double>(quality)) + 1e-6,
              "parts add up to the quality");
    } else {
        Check(partSum == 0, "no shares give no parts");
    }

    CheckWholePart(mix.primary, p.primary);
    CheckWholePart(mix.secondary, p.secondary);
    CheckWholePart(mix.white, p.white);

    Check(mix.black.has_value() == (p.black > 0), "black is shown whenever its parts are above 0");
    if (!mix.black) {
        return;
    }
    const bool onlyBlack = mixing::RoundPart(p.primary) == 0 &&
                           mixing::RoundPart(p.secondary) == 0 && mixing::RoundPart(p.white) == 0;
    if (onlyBlack) {
        Check(*mix.black == "Parts:   " + std::to_string(quality) + "    ",
              "only black shows the whole quality");
    } else {
        CheckBlackText(*mix.black, p.black, separator);
    }
}

// The ordering of a sampled colour: the three channels, highest first, with the paints of
// the highest and of the two highest channels.
void CheckOrder(TColor color, const mixing::ChannelOrder& order) {
    const float r = static_cast<float>(color.Red());
    const float g = static_cast<float>(color.Green());
    const float b = static_cast<float>(color.Blue());
    std::array<float, 3> sorted{r, g, b};
    std::sort(sorted.begin(), sorted.end());
    Check(order.MaxChannel == sorted[2] && order.MidChannel == sorted[1] &&
              order.MinChannel == sorted[0],
          "channels sorted highest to lowest");

    const auto channelOf = [&](TColor paint) {
        return paint == mixing::kPaintRed ? r : paint == mixing::kPaintGreen ? g : b;
    };
    const bool primary = order.PrimaryColor == mixing::kPaintRed ||
                         order.PrimaryColor == mixing::kPaintGreen ||
                         order.PrimaryColor == mixing::kPaintBlue;
    Check(primary && channelOf(order.PrimaryColor) == order.MaxChannel,
          "the primary paint is that of the highest channel");
    // The secondary paint mixes the primary with the paint of the middle channel.
    const std::uint32_t other = order.SecondaryColor.value & ~order.PrimaryColor.value;
    const bool secondary = order.SecondaryColor == mixing::kPaintYellow ||
                           order.SecondaryColor == mixing::kPaintMagenta ||
                           order.SecondaryColor == mixing::kPaintCyan;
    Check(secondary &&
              (order.SecondaryColor.value & order.PrimaryColor.value) == order.PrimaryColor.value,
          "the secondary paint holds the primary");
    Check(channelOf(TColor{other}) == order.MidChannel,
          "the secondary paint adds the middle channel");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Record record = ReadRecord(data, size);
    const std::string_view separator = kSeparators[record.separator % std::size(kSeparators)];

    // A sampled colour, as a click gives it: the shares are the whole-number differences of
    // the sorted channels and add up to exactly 255.
    const TColor color{record.color};
    const mixing::ChannelOrder order = mixing::OrderChannels(color);
    CheckOrder(color, order);
    const mixing::MixCaptions clicked = mixing::Describe(
        order.MaxChannel, order.MidChannel, order.MinChannel, record.quality, separator);
    const mixing::Shares& s = clicked.shares;
    Check(s.white == order.MinChannel && s.black == 255 - order.MaxChannel &&
              s.secondary == order.MidChannel - order.MinChannel &&
              s.primary == order.MaxChannel - order.MidChannel,
          "shares of a colour are the differences of its sorted channels");
    CheckMix(clicked, record.quality, separator);

    // Arbitrary arguments.
    const auto& [highest, middle, lowest] = record.channels;
    CheckMix(mixing::Describe(highest, middle, lowest, record.quality, separator), record.quality,
             separator);
    return 0;
}
