#include "mixing/Mixing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <span>

namespace mixing {

namespace {

// Bounds a share to 0..255. NaN (and a negative zero) becomes 0 so that a share is always a
// number the scaling can use.
float BoundShare(float share) {
    if (!(share > 0)) {
        return 0;
    }
    if (share > 255) {
        return 255;
    }
    return share;
}

// Writes `value` with 15 significant digits (or 15 decimals when `fixed`), correctly rounded,
// with '.' as the separator; an empty text if it does not fit.
std::string_view FifteenDigits(double value, bool fixed, std::span<char, 128> digits) {
#if defined(__wasm__)
    // The WebAssembly build's C++ library brings 100 KB of tables with floating-point
    // to_chars, which would be most of the web page's download. Its C library formats the same
    // correctly rounded digits, and its locale is always "C".
    const int length =
        std::snprintf(digits.data(), digits.size(), fixed ? "%.15f" : "%.15g", value);
    return length > 0 && static_cast<std::size_t>(length) < digits.size()
               ? std::string_view(digits.data(), static_cast<std::size_t>(length))
               : std::string_view{};
#else
    // to_chars is independent of the C locale, which Qt sets from the environment.
    const std::to_chars_result written =
        std::to_chars(digits.data(), digits.data() + digits.size(), value,
                      fixed ? std::chars_format::fixed : std::chars_format::general, 15);
    return written.ec == std::errc{}
               ? std::string_view(digits.data(),
                                  static_cast<std::size_t>(written.ptr - digits.data()))
               : std::string_view{};
#endif
}

} // namespace

ChannelOrder OrderChannels(TColor color) {
    const int r = color.Red();
    const int g = color.Green();
    const int b = color.Blue();
    const auto order = [](int max, int mid, int min, TColor primary, TColor secondary) {
        return ChannelOrder{static_cast<float>(max), static_cast<float>(mid),
                            static_cast<float>(min), primary, secondary};
    };
    // Every case is tested and a later match overwrites an earlier one: this fixes which
    // paints tied channels name.
    ChannelOrder result;
    if (g <= r && b <= g) {
        result = order(r, g, b, kPaintRed, kPaintYellow);
    }
    if (b <= r && g <= b) {
        result = order(r, b, g, kPaintRed, kPaintMagenta);
    }
    if (b <= g && r <= b) {
        result = order(g, b, r, kPaintGreen, kPaintCyan);
    }
    if (r <= g && b <= r) {
        result = order(g, r, b, kPaintGreen, kPaintYellow);
    }
    if (r <= b && g <= r) {
        result = order(b, r, g, kPaintBlue, kPaintMagenta);
    }
    if (g <= b && r <= g) {
        result = order(b, g, r, kPaintBlue, kPaintCyan);
    }
    return result;
}

TColor Complement(TColor color) {
    return TColor::FromRgb(255 - color.Red(), 255 - color.Green(), 255 - color.Blue());
}

std::string RgbText(TColor color) {
    return "R  " + std::to_string(color.Red()) + "   G " + std::to_string(color.Green()) +
           "   B  " + std::to_string(color.Blue());
}

Shares ComputeShares(float maxChannel, float midChannel, float minChannel) {
    Shares shares;
    shares.white = BoundShare(minChannel);
    shares.black = BoundShare(static_cast<float>(255.0 - maxChannel));

    // For black (highest channel 0) the paint shares stay the channel values, which are 0.
    shares.primary = maxChannel;
    shares.secondary = midChannel;
    if (maxChannel > 0) {
        shares.secondary = static_cast<float>(static_cast<double>(midChannel) - shares.white);
        if (!(shares.secondary > 0)) {
            shares.secondary = 0;
        }
        shares.primary =
            static_cast<float>(static_cast<double>(maxChannel) - shares.secondary - shares.white);
    }
    shares.primary = BoundShare(shares.primary);
    shares.secondary = BoundShare(shares.secondary);
    return shares;
}

Parts ComputeParts(const Shares& shares, int quality) {
    const double sum =
        static_cast<double>(shares.primary) + shares.secondary + shares.black + shares.white;
    // The shares of a real colour add up to 255; a sum of 0 would make every part NaN.
    if (!(sum > 0)) {
        return {};
    }
    const auto scale = [&](float share) {
        return static_cast<float>(static_cast<double>(quality) * share / sum);
    };
    return {scale(shares.primary), scale(shares.secondary), scale(shares.black),
            scale(shares.white)};
}

long RoundPart(float part) {
    return std::lround(part);
}

std::string BlackText(float blackParts, std::string_view decimalSeparator) {
    const double third = static_cast<double>(blackParts) / 3.0;
    char digits[128];
    std::string_view text = FifteenDigits(third, false, digits);
    // The general format turns to an exponent below 0.0001, which whole channels and
    // qualities never reach but fractional arguments do. The text stays fixed-point, so such
    // a third reads "0.00" rather than "6.66666666666667e-05" cut to a plausible "6.66".
    if (text.find('e') != std::string_view::npos) {
        text = FifteenDigits(third, true, digits);
    }
    // Cut before putting in the separator: it counts as one character even when its UTF-8
    // form takes several bytes.
    text = text.substr(0, 4);

    std::string result;
    for (const char c : text) {
        if (c == '.') {
            result += decimalSeparator;
        } else {
            result += c;
        }
    }
    return result;
}

std::string PartCaption(long n) {
    return " Parts:   " + std::to_string(n) + "      ";
}

std::string BlackCaption(std::string_view blackText) {
    return LabelCaption(PaintKind::Black, 0, /*onlyBlack=*/false, blackText);
}

std::string OnlyBlackCaption(int quality) {
    return LabelCaption(PaintKind::Black, 0, /*onlyBlack=*/true, std::to_string(quality));
}

float Mix::PartsOf(PaintKind kind) const {
    switch (kind) {
    case PaintKind::Primary:
        return parts.primary;
    case PaintKind::Secondary:
        return parts.secondary;
    case PaintKind::Black:
        return parts.black;
    case PaintKind::White:
        return parts.white;
    }
    return 0;
}

Mix WorkOutMix(float maxChannel, float midChannel, float minChannel, int quality,
               std::string_view decimalSeparator) {
    Mix mix;
    mix.shares = ComputeShares(maxChannel, midChannel, minChannel);
    mix.parts = ComputeParts(mix.shares, quality);
    for (const PaintKind kind : kPaintKinds) {
        const auto index = static_cast<std::size_t>(kind);
        mix.wholeParts[index] = RoundPart(mix.PartsOf(kind));
        mix.shown[index] = mix.wholeParts[index] > 0;
    }
    // Black shows however small it is; when it is all that shows, it shows the whole quality
    // rather than a third of a part.
    if (mix.parts.black > 0) {
        mix.shown[static_cast<std::size_t>(PaintKind::Black)] = true;
        mix.onlyBlack = !mix.Shown(PaintKind::Primary) && !mix.Shown(PaintKind::Secondary) &&
                        !mix.Shown(PaintKind::White);
        mix.blackText =
            mix.onlyBlack ? std::to_string(quality) : BlackText(mix.parts.black, decimalSeparator);
    }
    return mix;
}

std::string LabelCaption(PaintKind kind, long wholeParts, bool onlyBlack,
                         std::string_view blackText) {
    if (kind != PaintKind::Black) {
        return PartCaption(wholeParts);
    }
    std::string caption = "Parts:   ";
    caption += blackText;
    caption += onlyBlack ? "    " : "  ";
    return caption;
}

std::optional<std::string> Caption(const Mix& mix, PaintKind kind) {
    if (!mix.Shown(kind)) {
        return std::nullopt;
    }
    return LabelCaption(kind, mix.WholeParts(kind), mix.onlyBlack, mix.blackText);
}

MixCaptions Describe(float maxChannel, float midChannel, float minChannel, int quality,
                     std::string_view decimalSeparator) {
    const Mix mix = WorkOutMix(maxChannel, midChannel, minChannel, quality, decimalSeparator);
    return {mix.shares,
            mix.parts,
            Caption(mix, PaintKind::Primary),
            Caption(mix, PaintKind::Secondary),
            Caption(mix, PaintKind::Black),
            Caption(mix, PaintKind::White)};
}

} // namespace mixing
