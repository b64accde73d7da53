#include "cli/Recipe.h"

#include "mixing/Mixing.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

namespace cli {

namespace {

// An argument as it may be quoted in an error line: control characters (a newline would
// break the one line, escapes would reach the terminal) become '?', and long text is cut.
std::string Quoted(std::string_view argument) {
    constexpr std::size_t kLongest = 32;
    std::string text = "'";
    for (const char c : argument.substr(0, kLongest)) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    if (argument.size() > kLongest) {
        text += "...";
    }
    return text + "'";
}

// A whole number in plain decimal (a leading minus allowed, so that "-1" is refused as out
// of range rather than as malformed), or the error line for `what`.
std::variant<int, UsageError> WholeNumber(std::string_view text, std::string_view what, int min,
                                          int max) {
    const std::string range = std::to_string(min) + ".." + std::to_string(max);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size() ||
        (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return UsageError{std::string(what) + " " + Quoted(text) + " is not a whole number " +
                          range};
    }
    if (error == std::errc::result_out_of_range || value < min || value > max) {
        return UsageError{std::string(what) + " " + Quoted(text) + " is out of range " + range};
    }
    return value;
}

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

// "#RRGGBB", hexadecimal digits in either case.
std::variant<TColor, UsageError> HexColor(std::string_view text) {
    int channels[3] = {};
    bool valid = text.size() == 7 && text[0] == '#';
    for (std::size_t i = 0; valid && i < 3; ++i) {
        const std::optional<int> high = HexDigit(text[1 + 2 * i]);
        const std::optional<int> low = HexDigit(text[2 + 2 * i]);
        valid = high && low;
        channels[i] = valid ? *high * 16 + *low : 0;
    }
    if (!valid) {
        return UsageError{"colour " + Quoted(text) + " is not of the form #RRGGBB"};
    }
    return TColor::FromRgb(channels[0], channels[1], channels[2]);
}

// An option or a plain argument? A minus before a digit makes a (negative) number.
bool IsOption(std::string_view argument) {
    return argument.size() > 1 && argument[0] == '-' && !(argument[1] >= '0' && argument[1] <= '9');
}

// What the control panel's four part labels would show.
struct Recipe {
    mixing::ChannelOrder order;
    mixing::MixCaptions mix;
    bool onlyBlack = false;
    std::string blackText; // d, or the whole quality when only black shows
};

Recipe WorkOut(const MixRequest& request, std::string_view decimalSeparator) {
    Recipe recipe;
    recipe.order = mixing::OrderChannels(request.color);
    recipe.mix = mixing::Describe(recipe.order.MaxChannel, recipe.order.MidChannel,
                                  recipe.order.MinChannel, request.quality, decimalSeparator);
    recipe.onlyBlack = recipe.mix.black && mixing::IsOnlyBlack(recipe.mix.parts);
    if (recipe.onlyBlack) {
        recipe.blackText = std::to_string(request.quality);
    } else if (recipe.mix.black) {
        recipe.blackText = mixing::BlackText(recipe.mix.parts.black, decimalSeparator);
    }
    return recipe;
}

std::string HexText(TColor color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color.Red(), color.Green(), color.Blue());
    return text;
}

std::string Parts(std::string_view count) {
    return std::string(count) + (count == "1" ? " part" : " parts");
}

std::string JsonBool(bool value) {
    return value ? "true" : "false";
}

// A whole-number label: shown or not, and its n.
std::string JsonWholeLabel(std::string_view paint, bool shown, float part) {
    std::string json = "{";
    if (!paint.empty()) {
        json += "\"paint\": \"" + std::string(paint) + "\", ";
    }
    json += "\"shown\": " + JsonBool(shown) + ", \"parts\": ";
    json += shown ? std::to_string(mixing::RoundPart(part)) : "null";
    return json + "}";
}

} // namespace

Command ParseArguments(std::span<const std::string_view> arguments) {
    MixRequest request;
    std::optional<std::string_view> qualityText;
    std::vector<std::string_view> values;
    const auto setQuality = [&](std::string_view text) -> std::optional<UsageError> {
        if (qualityText) {
            return UsageError{"the quality is given twice"};
        }
        qualityText = text;
        return std::nullopt;
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || !IsOption(argument)) {
            values.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            return ShowHelp{};
        } else if (argument == "-V" || argument == "--version") {
            return ShowVersion{};
        } else if (argument == "--json") {
            request.json = true;
        } else if (argument == "-q" || argument == "--quality") {
            if (i + 1 == arguments.size()) {
                return UsageError{std::string(argument) + " needs a value 10..100"};
            }
            if (auto error = setQuality(arguments[++i])) {
                return *error;
            }
        } else if (argument.starts_with("--quality=")) {
            if (auto error = setQuality(argument.substr(10))) {
                return *error;
            }
        } else {
            return UsageError{"unknown option " + Quoted(argument) + " (see --help)"};
        }
    }

    if (values.empty()) {
        return UsageError{"no colour given: R G B or #RRGGBB (see --help)"};
    }
    std::size_t used = 0;
    if (values[0].starts_with('#')) {
        auto color = HexColor(values[0]);
        if (auto* error = std::get_if<UsageError>(&color)) {
            return *error;
        }
        request.color = std::get<TColor>(color);
        used = 1;
    } else {
        if (values.size() < 3) {
            return UsageError{"a colour needs three channels R G B, or #RRGGBB"};
        }
        const char* names[] = {"red channel", "green channel", "blue channel"};
        int channels[3] = {};
        for (std::size_t i = 0; i < 3; ++i) {
            auto channel = WholeNumber(values[i], names[i], 0, 255);
            if (auto* error = std::get_if<UsageError>(&channel)) {
                return *error;
            }
            channels[i] = std::get<int>(channel);
        }
        request.color = TColor::FromRgb(channels[0], channels[1], channels[2]);
        used = 3;
    }
    if (values.size() > used) {
        if (auto error = setQuality(values[used])) {
            return *error;
        }
        ++used;
    }
    if (values.size() > used) {
        return UsageError{"unexpected argument " + Quoted(values[used]) + " (see --help)"};
    }
    if (qualityText) {
        auto quality = WholeNumber(*qualityText, "quality", kMinQuality, kMaxQuality);
        if (auto* error = std::get_if<UsageError>(&quality)) {
            return *error;
        }
        request.quality = std::get<int>(quality);
    }
    return request;
}

std::string_view PaintName(TColor paint) {
    using namespace mixing;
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

std::string PlainRecipe(const MixRequest& request, std::string_view decimalSeparator) {
    const Recipe recipe = WorkOut(request, decimalSeparator);
    const TColor color = request.color;
    std::string text = "R " + std::to_string(color.Red()) + ", G " + std::to_string(color.Green()) +
                       ", B " + std::to_string(color.Blue()) + " (" + HexText(color) +
                       ") at quality " + std::to_string(request.quality) + ":\n";
    const auto wholeLine = [&](std::string_view label, float part) {
        text += "  " + std::string(label) + ": " + Parts(std::to_string(mixing::RoundPart(part))) +
                "\n";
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
        text += "  black: " + Parts(recipe.blackText) + (recipe.onlyBlack ? " (only black)" : "") +
                "\n";
    }
    if (recipe.mix.white) {
        wholeLine("white", recipe.mix.parts.white);
    }
    return text;
}

std::string JsonRecipe(const MixRequest& request) {
    const Recipe recipe = WorkOut(request, ".");
    const TColor color = request.color;
    const mixing::Shares& shares = recipe.mix.shares;
    const auto share = [](float value) { return std::to_string(static_cast<long>(value)); };

    std::string json = "{\n";
    json += "  \"color\": {\"red\": " + std::to_string(color.Red()) +
            ", \"green\": " + std::to_string(color.Green()) +
            ", \"blue\": " + std::to_string(color.Blue()) + ", \"hex\": \"" + HexText(color) +
            "\"},\n";
    json += "  \"quality\": " + std::to_string(request.quality) + ",\n";
    json += "  \"shares\": {\"primary\": " + share(shares.primary) +
            ", \"secondary\": " + share(shares.secondary) + ", \"black\": " + share(shares.black) +
            ", \"white\": " + share(shares.white) + "},\n";
    json += "  \"primary\": " +
            JsonWholeLabel(PaintName(recipe.order.PrimaryColor), recipe.mix.primary.has_value(),
                           recipe.mix.parts.primary) +
            ",\n";
    json += "  \"secondary\": " +
            JsonWholeLabel(PaintName(recipe.order.SecondaryColor), recipe.mix.secondary.has_value(),
                           recipe.mix.parts.secondary) +
            ",\n";
    json += "  \"black\": {\"shown\": " + JsonBool(recipe.mix.black.has_value()) +
            ", \"text\": " + (recipe.mix.black ? "\"" + recipe.blackText + "\"" : "null") +
            ", \"only_black\": " + JsonBool(recipe.onlyBlack) + "},\n";
    json +=
        "  \"white\": " + JsonWholeLabel({}, recipe.mix.white.has_value(), recipe.mix.parts.white) +
        "\n";
    return json + "}\n";
}

std::string HelpText() {
    return R"(Usage: tintavo-mix [OPTION]... R G B [QUALITY]
       tintavo-mix [OPTION]... '#RRGGBB' [QUALITY]
Print the paints that mix a colour, as Tintavo's control panel shows them: parts of one
primary paint (red, green or blue), one secondary paint (yellow, magenta or cyan), black and
white, for a total of QUALITY parts. Only the paints the control panel would show are
listed. Black is given as the control panel gives it, a third of its parts cut to four
characters; when nothing but black would show, black gets the whole quality.

  R G B              the colour's channels, whole numbers 0 to 255
  #RRGGBB            the colour in hexadecimal (quote it: # starts a shell comment)
  QUALITY            the total number of parts, 10 to 100 (default 10)
  -q, --quality=Q    the same as QUALITY
      --json         print the recipe as JSON (always with "." as decimal separator)
  -h, --help         print this help and exit
  -V, --version      print the version and exit

The plain text uses the decimal separator of the user's locale (LC_NUMERIC).
Exit status: 0 on success, 1 if the output cannot be written, 2 for invalid arguments.
)";
}

} // namespace cli
