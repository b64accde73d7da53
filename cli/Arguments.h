#pragma once

#include "cli/Recipe.h"
#include "common/TColor.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// tintavo-mix's command line.
namespace cli {

enum class OutputForm { Text, Json, Csv };

// What to mix: one colour given in the arguments, or the colours of files ("-" for standard
// input), all at one quality.
struct MixRequest {
    std::optional<TColor> color;
    std::vector<std::string> files;
    int quality = kDefaultQuality;
    OutputForm form = OutputForm::Text;
};

struct ShowHelp {};
struct ShowVersion {};

// Why the arguments are refused: one line, fit to print after the program's name. It may
// quote the arguments as they are: make it safe before it reaches a terminal.
struct UsageError {
    std::string message;
};

using Command = std::variant<MixRequest, ShowHelp, ShowVersion, UsageError>;

// Reads the command line (argv[0] is the program):
//   [OPTION]... (R G B | '#RRGGBB') [QUALITY]
//   [OPTION]... FILE...                        ("-" for standard input)
// The arguments are a colour when the first of them starts as a colour does: with "#", a
// digit, or a sign and a digit. Channels are whole numbers 0..255, the quality 10..100.
Command ParseArguments(int argc, const char* const* argv);

std::string HelpText();

} // namespace cli
