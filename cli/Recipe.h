#pragma once

#include "mixing/TColor.h"

#include <span>
#include <string>
#include <string_view>
#include <variant>

// tintavo-mix: the recipe of the mix for a colour given on the command line, worked out by
// the same rules as the program's control panel. Standard library only.
namespace cli {

inline constexpr int kMinQuality = 10;
inline constexpr int kMaxQuality = 100;
inline constexpr int kDefaultQuality = 10;

struct MixRequest {
    TColor color;
    int quality = kDefaultQuality;
    bool json = false;
};

struct ShowHelp {};
struct ShowVersion {};

// Why the arguments are refused: one line, fit to print after the program's name.
struct UsageError {
    std::string message;
};

using Command = std::variant<MixRequest, ShowHelp, ShowVersion, UsageError>;

// Reads the arguments that follow the program's name:
//   [--json] [-q Q | --quality Q | --quality=Q] (R G B | #RRGGBB) [Q]
// Channels are whole numbers 0..255, the quality a whole number 10..100.
Command ParseArguments(std::span<const std::string_view> arguments);

// The paint's name ("red" ... "cyan"); empty for a colour that is not one of the six paints.
std::string_view PaintName(TColor paint);

// The recipe as text: a heading line, then one line for each part label the control panel
// would show, in its order (primary, secondary, black, white). The black text uses
// `decimalSeparator`, as the control panel uses the user's.
std::string PlainRecipe(const MixRequest& request, std::string_view decimalSeparator);

// The recipe as a JSON object, independent of the locale: numbers and texts with ".".
std::string JsonRecipe(const MixRequest& request);

std::string HelpText();

} // namespace cli
