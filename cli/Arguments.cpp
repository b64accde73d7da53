#include "cli/Arguments.h"

#include "paints/Sets.h"
#include "palettefiles/PaletteReader.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <sys/stat.h>

namespace cli {

namespace {

using palettefiles::Quoted;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the first argument is meant as a colour rather than a file: "#RRGGBB", a number,
// or something close enough that its error should say what a colour looks like.
bool StartsAsColor(std::string_view argument) {
    if (argument.empty() || argument.front() == '#' || IsDigit(argument.front())) {
        return true;
    }
    return argument.size() > 1 && (argument[0] == '-' || argument[0] == '+') &&
           IsDigit(argument[1]);
}

std::variant<int, UsageError> WholeNumber(std::string_view text, std::string_view what, int min,
                                          int max) {
    const std::string range = std::to_string(min) + ".." + std::to_string(max);
    const palettefiles::WholeNumber number = palettefiles::ReadWholeNumber(text, min, max);
    switch (number.status) {
    case palettefiles::NumberStatus::Ok:
        return number.value;
    case palettefiles::NumberStatus::OutOfRange:
        return UsageError{std::string(what) + " " + Quoted(text) + " is out of range " + range};
    case palettefiles::NumberStatus::NotWhole:
        break;
    }
    return UsageError{std::string(what) + " " + Quoted(text) + " is not a whole number " + range};
}

// The colour and optional quality of the arguments; the quality goes to `qualityText`.
std::variant<TColor, UsageError> ColorArguments(const std::vector<std::string>& values,
                                                std::optional<std::string>& qualityText) {
    std::size_t used = 0;
    TColor color;
    if (values[0].starts_with('#')) {
        const std::optional<TColor> hex =
            palettefiles::ReadHexDigits(std::string_view(values[0]).substr(1));
        if (!hex) {
            return UsageError{"colour " + Quoted(values[0]) + " is not of the form #RRGGBB"};
        }
        color = *hex;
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
        color = TColor::FromRgb(channels[0], channels[1], channels[2]);
        used = 3;
    }
    if (values.size() > used) {
        if (qualityText) {
            return UsageError{"the quality is given twice"};
        }
        qualityText = values[used++];
    }
    if (values.size() > used) {
        return UsageError{"unexpected argument " + Quoted(values[used]) + " (see --help)"};
    }
    return color;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator)) {
        pieces.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    pieces.push_back(text);
    return pieces;
}

std::variant<const paints::PaintSet*, UsageError> SetNamed(std::string_view name) {
    if (const paints::PaintSet* set = paints::FindSet(Trimmed(name))) {
        return set;
    }
    std::string sets;
    for (const paints::PaintSet& set : paints::PaintSets()) {
        sets += (sets.empty() ? "" : ", ") + std::string(set.name);
    }
    return UsageError{"unknown paint set " + Quoted(Trimmed(name)) + " (the sets: " + sets + ")"};
}

std::variant<int, UsageError> TubeNamed(const paints::PaintSet& set, std::string_view name) {
    if (const std::optional<int> tube = paints::FindTube(set, Trimmed(name))) {
        return *tube;
    }
    return UsageError{std::string(set.name) + " has no tube " + Quoted(Trimmed(name)) +
                      " (see --list-paints)"};
}

// SET or SET:TUBE,TUBE…
std::variant<PaintChoice, UsageError> PaintsArgument(std::string_view text) {
    const std::size_t colon = text.find(':');
    auto set = SetNamed(text.substr(0, colon));
    if (auto* error = std::get_if<UsageError>(&set)) {
        return *error;
    }
    PaintChoice choice;
    choice.set = std::get<const paints::PaintSet*>(set);
    if (colon == std::string_view::npos) {
        for (std::size_t i = 0; i < choice.set->paints.size(); ++i) {
            choice.tubes.push_back(static_cast<int>(i));
        }
        return choice;
    }
    for (const std::string_view name : SplitAt(text.substr(colon + 1), ',')) {
        if (Trimmed(name).empty()) {
            return UsageError{"an empty tube name in --paints " + Quoted(text) +
                              " (SET:TUBE,TUBE…)"};
        }
        auto tube = TubeNamed(*choice.set, name);
        if (auto* error = std::get_if<UsageError>(&tube)) {
            return *error;
        }
        choice.tubes.push_back(std::get<int>(tube));
    }
    return choice;
}

// TUBE:AMOUNT,TUBE:AMOUNT…, amounts by weight.
std::variant<std::vector<paints::Amount>, UsageError> MixtureArgument(const paints::PaintSet& set,
                                                                      std::string_view text) {
    std::vector<paints::Amount> amounts;
    if (Trimmed(text).empty()) {
        return UsageError{"no mixture given: --predict 'TUBE:AMOUNT,TUBE:AMOUNT…'"};
    }
    for (const std::string_view piece : SplitAt(text, ',')) {
        const std::size_t colon = piece.rfind(':');
        if (colon == std::string_view::npos) {
            return UsageError{Quoted(Trimmed(piece)) + " is not TUBE:AMOUNT"};
        }
        auto tube = TubeNamed(set, piece.substr(0, colon));
        if (auto* error = std::get_if<UsageError>(&tube)) {
            return *error;
        }
        const std::string_view amountText = Trimmed(piece.substr(colon + 1));
        double amount = 0.0;
        const auto [end, failure] =
            std::from_chars(amountText.data(), amountText.data() + amountText.size(), amount);
        if (failure != std::errc() || end != amountText.data() + amountText.size() ||
            !std::isfinite(amount) || !(amount > 0.0) || amountText.empty()) {
            return UsageError{"the amount " + Quoted(amountText) + " of " +
                              Quoted(Trimmed(piece.substr(0, colon))) +
                              " is not a positive number"};
        }
        amounts.push_back({std::get<int>(tube), amount});
    }
    return amounts;
}

} // namespace

Command ParseArguments(int argc, const char* const* argv) {
    CLI::App app;
    app.set_help_flag("-h,--help");
    app.set_version_flag("-V,--version", ""); // the text is the caller's
    std::optional<std::string> qualityText;
    // Given twice, the last one counts, as with most tools: a quality put in an alias or a
    // script can be overridden on the line.
    app.add_option("-q,--quality", qualityText)
        ->type_name("Q")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    bool json = false;
    bool csv = false;
    app.add_flag("--json", json)->excludes(app.add_flag("--csv", csv));
    std::optional<std::string> paintsText;
    app.add_option("--paints", paintsText)->type_name("SET[:TUBE,...]");
    std::optional<std::string> mixtureText;
    app.add_option("--predict", mixtureText)->type_name("TUBE:AMOUNT,...");
    std::optional<std::string> maxTubesText;
    app.add_option("--max-tubes", maxTubesText)->type_name("N");
    bool listPaints = false;
    app.add_flag("--list-paints", listPaints);
    std::vector<std::string> values;
    app.add_option("values", values);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return ShowHelp{};
    } catch (const CLI::CallForVersion&) {
        return ShowVersion{};
    } catch (const CLI::ParseError& error) {
        return UsageError{std::string(error.what()) + " (see --help)"};
    }

    if (listPaints) {
        if (!values.empty() || paintsText || mixtureText || qualityText || maxTubesText || csv) {
            return UsageError{"--list-paints takes no colour, file or other option but --json"};
        }
        return ListPaints{json};
    }
    std::optional<PaintChoice> choice;
    if (paintsText) {
        auto parsed = PaintsArgument(*paintsText);
        if (auto* error = std::get_if<UsageError>(&parsed)) {
            return *error;
        }
        choice = std::get<PaintChoice>(std::move(parsed));
    }
    if (mixtureText) {
        if (!choice) {
            return UsageError{"--predict needs the set its tubes are from: --paints SET"};
        }
        if (!values.empty() || qualityText || maxTubesText || csv) {
            return UsageError{"--predict takes its mixture alone, and --json"};
        }
        auto amounts = MixtureArgument(*choice->set, *mixtureText);
        if (auto* error = std::get_if<UsageError>(&amounts)) {
            return *error;
        }
        return PredictMixture{choice->set, std::get<std::vector<paints::Amount>>(amounts), json};
    }
    if (maxTubesText) {
        if (!choice) {
            return UsageError{"--max-tubes is for real paints: --paints SET"};
        }
        auto most = WholeNumber(*maxTubesText, "the most tubes", 1, paints::kMostTubes);
        if (auto* error = std::get_if<UsageError>(&most)) {
            return *error;
        }
        choice->maxTubes = std::get<int>(most);
    }

    MixRequest request;
    request.form = json ? OutputForm::Json : csv ? OutputForm::Csv : OutputForm::Text;
    request.paints = std::move(choice);
    if (values.empty()) {
        return UsageError{
            "no colour given: R G B, #RRGGBB, palette files, or - for standard input (see --help)"};
    }
    if (StartsAsColor(values[0])) {
        auto color = ColorArguments(values, qualityText);
        if (auto* error = std::get_if<UsageError>(&color)) {
            return *error;
        }
        request.color = std::get<TColor>(color);
    } else {
        // A number after a file is most likely a quality put where a colour's would go; a
        // file of that name is read all the same.
        for (const std::string& value : values) {
            struct stat status {};
            if (std::all_of(value.begin(), value.end(), IsDigit) &&
                ::stat(value.c_str(), &status) != 0) {
                return UsageError{Quoted(value) +
                                  " is not a file: to set the quality for files, "
                                  "use -q " +
                                  value};
            }
        }
        request.files = std::move(values);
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

std::string HelpText() {
    return R"(Usage: tintavo-mix [OPTION]... R G B [QUALITY]
       tintavo-mix [OPTION]... '#RRGGBB' [QUALITY]
       tintavo-mix [OPTION]... FILE...
       tintavo-mix --paints SET --predict 'TUBE:AMOUNT,...' [--json]
       tintavo-mix --list-paints [--json]
Print the paints that mix a colour, as Tintavo's control panel shows them: parts of one
primary paint (red, green or blue), one secondary paint (yellow, magenta or cyan), black and
white, for a total of QUALITY parts. Only the paints the control panel would show are
listed. Black is given as the control panel gives it, a third of its parts cut to four
characters; when nothing but black would show, black gets the whole quality.

  R G B              the colour's channels, whole numbers 0 to 255
  #RRGGBB            the colour in hexadecimal (quote it: # starts a shell comment)
  QUALITY            the total number of parts, 10 to 100 (default 10)
  FILE               a palette file or a list of colours; - reads standard input
  -q, --quality=Q    the same as QUALITY, for a colour or for every colour of the files
                     (given twice, the last counts)
      --json         print the recipe as JSON; for files, one object a line (JSON Lines)
      --csv          print a table (CSV, RFC 4180) with one header row
  -h, --help         print this help and exit
  -V, --version      print the version and exit

Real paints:
      --paints=SET[:TUBE,...]
                     mix from real paints: the tubes of a measured set (all of them, or
                     those named), as the Kubelka-Munk model predicts paints mix. Each
                     recipe gives at most 3 tubes in whole parts adding up to the quality,
                     the colour the mixture is predicted to have and how far that is from the
                     colour asked for (CIEDE2000: up to 2 "a match", up to 5 "close"), then
                     any recipe with fewer tubes that comes nearly as close. Text shows the
                     paints' recipe; CSV and JSON add it to the fields above.
      --max-tubes=N  at most N tubes a recipe, 1 to 4 (default 3)
      --predict=MIX  the colour of a mixture of the set's tubes by weight, given as
                     'TUBE:AMOUNT,TUBE:AMOUNT' (amounts are proportions: 1:3 is 2:6)
      --list-paints  the sets and their tubes, with their pigments and sources
The sets: acrylics (thirteen modern single-pigment acrylics; paint measurements from
miciwan's PaintMixing, CC BY 4.0) and historical-oils (nineteenth-century oil paints
reconstructed by the Revigo project, CC0). Tube names may be written in any case, with or
without spaces, hyphens and underscores; the historical oils also answer to the names of
their measurements (UltramarineBlue, ZincWhite, Vermillion).

A file's format is told by its content. Text is read line by line as it arrives:
  GIMP palette       first line "GIMP Palette", then "R G B NAME" lines
  list of colours    one a line: #RRGGBB, #RGB, RRGGBB, AARRGGBB (Paint.NET), R,G,B, or
                     R G B with an optional name (X11's rgb.txt, gpick, Tux Paint); blank
                     lines and lines starting with #, ! or ; are skipped (#RRGGBB is a colour)
and the palettes of other programs:
  .ase               Adobe Swatch Exchange: RGB, Lab and grey (CMYK skipped)
  .aco               Photoshop swatches, versions 1 and 2: RGB (other spaces skipped)
  .act               Adobe colour tables
  .kpl               Krita palettes: sRGB, Lab and grey (CMYK skipped)
  .swatches          Procreate swatches: HSB in sRGB
  .soc               LibreOffice palettes
A line or swatch that is not a colour is reported as FILE:LINE and skipped (the first 20,
then a count); lines longer than 4096 bytes are skipped too. A file that is not text or
is another format (JSON, XML, ZIP) is reported in one line and skipped. With several files,
--csv and --json say which file each colour came from.

Examples:
  tintavo-mix 255 128 0                       the recipe of one colour
  tintavo-mix -q50 '#87CEEB'                  one colour at quality 50
  tintavo-mix --quality 20 sunset.gpl         every colour of a palette, under its name
  tintavo-mix --csv sunset.gpl > recipes.csv  a table for a spreadsheet
  printf '#FF8000\n0,128,255\n' | tintavo-mix - --json
                                              a stream of colours, one JSON object a line
  tintavo-mix --paints acrylics 140 100 40    a recipe from the thirteen acrylics
  tintavo-mix --paints 'acrylics:white,red oxide,yellow oxide,black' -q 20 '#8C6428'
                                              from four of them, in 20 parts
  tintavo-mix --paints historical-oils --predict 'UltramarineBlue:1,ChromeYellow:2'
                                              the green two oils make

The text uses the decimal separator of the user's locale (LC_NUMERIC); JSON and CSV always
use ".".
Exit status: 0 on success, 1 if the output cannot be written, 2 for invalid arguments, a
file that cannot be read or is not a palette, or a line that is not a colour.
)";
}

} // namespace cli
