#pragma once

#include "common/TColor.h"
#include "mixing/Mixing.h"

#include <string>
#include <string_view>

// tintavo-mix: the recipe of the mix for a colour, worked out by the same rules as the
// program's control panel, and its three printed forms. Names are written safely in each.
namespace cli {

inline constexpr int kMinQuality = 10;
inline constexpr int kMaxQuality = 100;
inline constexpr int kDefaultQuality = 10;

// What the control panel's four part labels would show for a colour at a quality.
struct Recipe {
    TColor color;
    int quality = kDefaultQuality;
    mixing::ChannelOrder order;
    mixing::MixCaptions mix;
    bool onlyBlack = false;
    std::string blackText; // d, or the whole quality when only black shows; empty if hidden
};

// The black text uses `decimalSeparator`, as the control panel uses the user's.
Recipe WorkOut(TColor color, int quality, std::string_view decimalSeparator);

// The paint's name ("red" ... "cyan"); empty for a colour that is not one of the six paints.
std::string_view PaintName(TColor paint);

// The recipe as text: the name on a line of its own (when there is one, made safe for a
// terminal), a heading line, then one line for each part label the control panel would show,
// in its order (primary, secondary, black, white).
std::string PlainRecipe(const Recipe& recipe, std::string_view name);

// The recipe as a JSON object, independent of the locale (the recipe's black text must be
// worked out with "."): over several lines when `pretty`, else on one line without a line
// end. The name is null when empty; any character outside ASCII is escaped, and bytes that
// are not UTF-8 become U+FFFD. With a `file` (the run reads several), a "file" field first
// says which the colour came from.
std::string JsonRecipe(const Recipe& recipe, std::string_view name, bool pretty,
                       const std::string* file = nullptr);
// The one-line form, appended to `out` (without a line end).
void AppendJsonRecord(std::string& out, const Recipe& recipe, std::string_view name,
                      const std::string* file = nullptr);

// The CSV form (RFC 4180, CRLF line ends): the header row, and one record per recipe
// appended to `out`. The name is always quoted (and made safe for a terminal), the other
// fields need no quotes; a hidden label leaves its cells empty. Independent of the locale,
// like JSON. With a file column, each record starts with the file the colour came from,
// quoted and made safe as the name is.
std::string_view CsvHeader(bool withFile = false);
void AppendCsvRecord(std::string& out, const Recipe& recipe, std::string_view name,
                     const std::string* file = nullptr);

} // namespace cli
