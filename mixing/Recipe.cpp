#include "mixing/Recipe.h"

namespace mixing {

namespace {

std::string PartsText(std::string_view count) {
    return std::string(count) + (count == "1" ? " part" : " parts");
}

} // namespace

Recipe WorkOut(TColor color, int quality, std::string_view decimalSeparator) {
    const ChannelOrder order = OrderChannels(color);
    Recipe recipe{
        color,
        quality,
        order,
        Describe(order.MaxChannel, order.MidChannel, order.MinChannel, quality, decimalSeparator),
        false,
        {}};
    recipe.onlyBlack = recipe.mix.black && IsOnlyBlack(recipe.mix.parts);
    if (recipe.onlyBlack) {
        recipe.blackText = std::to_string(quality);
    } else if (recipe.mix.black) {
        // The digits of the label itself, which are worked out only once that way.
        static const std::string kMarked = BlackCaption("|");
        static const std::size_t kHead = kMarked.find('|');
        static const std::size_t kAround = kMarked.size() - 1;
        const std::string& caption = *recipe.mix.black;
        recipe.blackText.assign(caption, kHead, caption.size() - kAround);
    }
    return recipe;
}

std::string_view PaintName(TColor paint) {
    if (paint == kPaintRed) {
        return "red";
    }
    if (paint == kPaintGreen) {
        return "green";
    }
    if (paint == kPaintBlue) {
        return "blue";
    }
    if (paint == kPaintYellow) {
        return "yellow";
    }
    if (paint == kPaintMagenta) {
        return "magenta";
    }
    if (paint == kPaintCyan) {
        return "cyan";
    }
    return {};
}

std::array<char, 7> HexDigits(TColor color) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const auto digit = [&](int shift) { return kDigits[color.value >> shift & 0xF]; };
    // $00BBGGRR: red is the lowest byte.
    return {'#', digit(4), digit(0), digit(12), digit(8), digit(20), digit(16)};
}

std::string HexText(TColor color) {
    const std::array<char, 7> digits = HexDigits(color);
    return {digits.data(), digits.size()};
}

std::string RecipeLines(const Recipe& recipe) {
    const TColor color = recipe.color;
    std::string text = "R " + std::to_string(color.Red()) + ", G " + std::to_string(color.Green()) +
                       ", B " + std::to_string(color.Blue()) + " (" + HexText(color) +
                       ") at quality " + std::to_string(recipe.quality) + ":\n";
    const auto wholeLine = [&](std::string_view label, float part) {
        text +=
            "  " + std::string(label) + ": " + PartsText(std::to_string(RoundPart(part))) + "\n";
    };
    if (recipe.mix.primary) {
        wholeLine("primary " + std::string(PaintName(recipe.order.PrimaryColor)),
                  recipe.mix.parts.primary);
    }
    if (recipe.mix.secondary) {
        wholeLine("secondary " + std::string(PaintName(recipe.order.SecondaryColor)),
                  recipe.mix.parts.secondary);
    }
    if (recipe.mix.black) {
        text += "  black: " + PartsText(recipe.blackText) +
                (recipe.onlyBlack ? " (only black)" : "") + "\n";
    }
    if (recipe.mix.white) {
        wholeLine("white", recipe.mix.parts.white);
    }
    return text;
}

} // namespace mixing
