#pragma once

#include "common/TColor.h"
#include "mixing/Recipe.h"
#include "paints/KubelkaMunk.h"
#include "paints/Paint.h"
#include "paints/Recipes.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// tintavo-mix's command line.
namespace cli {

inline constexpr int kMinQuality = mixing::kMinQuality;
inline constexpr int kMaxQuality = mixing::kMaxQuality;
inline constexpr int kDefaultQuality = 10;

enum class OutputForm { Text, Json, Csv };

// The real paints to mix from (--paints SET[:TUBE,TUBE…]): the set, the tubes chosen (every
// tube of the set when none is named) and the most a recipe may use (--max-tubes).
struct PaintChoice {
    const paints::PaintSet* set = nullptr;
    std::vector<int> tubes;
    int maxTubes = paints::kDefaultTubes;
};

// What to mix: one colour given in the arguments, or the colours of files ("-" for standard
// input), all at one quality; from real paints too when a set is chosen.
struct MixRequest {
    std::optional<TColor> color;
    std::vector<std::string> files;
    int quality = kDefaultQuality;
    OutputForm form = OutputForm::Text;
    std::optional<PaintChoice> paints;
};

// --list-paints: the sets and their tubes.
struct ListPaints {
    bool json = false;
};

// --paints SET --predict 'TUBE:AMOUNT,…': the colour of a mixture by weight.
struct PredictMixture {
    const paints::PaintSet* set = nullptr;
    std::vector<paints::Amount> amounts;
    bool json = false;
};

struct ShowHelp {};
struct ShowVersion {};

// Why the arguments are refused: one line, fit to print after the program's name. It may
// quote the arguments as they are: make it safe before it reaches a terminal.
struct UsageError {
    std::string message;
};

using Command =
    std::variant<MixRequest, ListPaints, PredictMixture, ShowHelp, ShowVersion, UsageError>;

// Reads the command line (argv[0] is the program):
//   [OPTION]... (R G B | '#RRGGBB') [QUALITY]
//   [OPTION]... FILE...                        ("-" for standard input)
//   --list-paints [--json]
//   --paints SET --predict 'TUBE:AMOUNT,…' [--json]
// The arguments are a colour when the first of them starts as a colour does: with "#", a
// digit, or a sign and a digit. Channels are whole numbers 0..255, the quality 10..100.
Command ParseArguments(int argc, const char* const* argv);

std::string HelpText();

} // namespace cli
