#include "mixing/Recipe.h"

#include "common/SafeText.h"

namespace mixing {

namespace {

std::string PartsText(std::string_view count) {
    std::string text(count);
    text += count == "1" ? " part" : " parts";
    return text;
}

} // namespace

Recipe WorkOut(TColor color, int quality, std::string_view decimalSeparator) {
    const ChannelOrder order = OrderChannels(color);
    Mix mix =
        WorkOutMix(order.MaxChannel, order.MidChannel, order.MinChannel, quality, decimalSeparator);
    Recipe recipe{color, quality, order, mix.shares, {}, mix.onlyBlack, std::move(mix.blackText)};
    for (const PaintKind kind : kPaintKinds) {
        const TColor paint = kind == PaintKind::Primary     ? order.PrimaryColor
                             : kind == PaintKind::Secondary ? order.SecondaryColor
                             : kind == PaintKind::Black     ? clBlack
                                                            : clWhite;
        const std::string_view name = kind == PaintKind::Black   ? "black"
                                      : kind == PaintKind::White ? "white"
                                                                 : PaintName(paint);
        recipe.paints[static_cast<std::size_t>(kind)] = {
            kind, paint, name, mix.Shown(kind), mix.PartsOf(kind), mix.WholeParts(kind)};
    }
    return recipe;
}

std::optional<std::string> Caption(const Recipe& recipe, PaintKind kind) {
    const RecipePaint& paint = recipe.Paint(kind);
    if (!paint.shown) {
        return std::nullopt;
    }
    return LabelCaption(kind, paint.wholeParts, recipe.onlyBlack, recipe.blackText);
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

std::string ColorHeading(TColor color) {
    return "R " + std::to_string(color.Red()) + ", G " + std::to_string(color.Green()) + ", B " +
           std::to_string(color.Blue()) + " (" + HexText(color) + ")";
}

std::string RecipeHeading(const Recipe& recipe) {
    return ColorHeading(recipe.color) + " at quality " + std::to_string(recipe.quality) + ":";
}

std::string PaintTitle(const RecipePaint& paint) {
    switch (paint.kind) {
    case PaintKind::Primary:
        return "primary " + std::string(paint.name);
    case PaintKind::Secondary:
        return "secondary " + std::string(paint.name);
    case PaintKind::Black:
    case PaintKind::White:
        break;
    }
    return std::string(paint.name);
}

std::string PaintLine(const Recipe& recipe, const RecipePaint& paint) {
    std::string line = PaintTitle(paint) + ": ";
    if (paint.kind == PaintKind::Black) {
        line += PartsText(recipe.blackText);
        if (recipe.onlyBlack) {
            line += " (only black)";
        }
    } else {
        line += PartsText(std::to_string(paint.wholeParts));
    }
    return line;
}

std::vector<std::string> PaintLines(const Recipe& recipe) {
    std::vector<std::string> lines;
    for (const RecipePaint& paint : recipe.paints) {
        if (paint.shown) {
            lines.push_back(PaintLine(recipe, paint));
        }
    }
    return lines;
}

std::string RecipeLines(const Recipe& recipe) {
    std::string text = RecipeHeading(recipe) + "\n";
    for (const RecipePaint& paint : recipe.paints) {
        if (paint.shown) {
            text += "  " + PaintLine(recipe, paint) + "\n";
        }
    }
    return text;
}

std::string NameLine(std::string_view name) {
    return name.empty() ? "" : safetext::TerminalSafe(name, safetext::TabAs::Space) + "\n";
}

} // namespace mixing
