#include "mixing/RecipeCsv.h"

#include "common/SafeText.h"

#include <array>
#include <charconv>
#include <cstring>

namespace mixing {

namespace {

// A CSV field in quotes, with its quotes doubled (RFC 4180). Only the name and the file need
// it: the other fields are numbers, paint names and "#RRGGBB", which hold no comma, quote or
// line end.
void AppendCsvText(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos;
         quote = text.find('"')) {
        out.append(text.substr(0, quote + 1));
        out += '"';
        text.remove_prefix(quote + 1);
    }
    out.append(text);
    out += '"';
}

} // namespace

std::string_view CsvHeader(bool withFile) {
    constexpr std::string_view kHeader =
        "file,name,hex,red,green,blue,quality,primary_paint,primary_parts,secondary_paint,"
        "secondary_parts,black_parts,only_black,white_parts\r\n";
    return withFile ? kHeader : kHeader.substr(5);
}

void AppendCsvRecord(std::string& out, const Recipe& recipe, std::string_view name,
                     const std::string* file) {
    using safetext::TabAs;
    using safetext::TerminalSafe;
    if (file) {
        AppendCsvText(out, TerminalSafe(*file, TabAs::Kept));
        out += ',';
    }
    AppendCsvText(out, name.empty() ? std::string() : TerminalSafe(name, TabAs::Kept));

    // The other fields have a bounded length: they are put together on the stack.
    char fields[128];
    char* end = fields;
    const auto put = [&](std::string_view text) {
        std::memcpy(end, text.data(), text.size());
        end += text.size();
    };
    const auto number = [&](long value) { end = std::to_chars(end, std::end(fields), value).ptr; };
    // The paint and parts cells of a whole-number label; both empty when it is hidden.
    const auto wholeLabel = [&](std::string_view paint, bool shown, float part) {
        put(",");
        if (shown) {
            put(paint);
            put(",");
            number(RoundPart(part));
        } else {
            put(",");
        }
    };
    const TColor color = recipe.color;
    put(",");
    const std::array<char, 7> hex = HexDigits(color);
    put({hex.data(), hex.size()});
    for (const int value : {color.Red(), color.Green(), color.Blue(), recipe.quality}) {
        put(",");
        number(value);
    }
    wholeLabel(PaintName(recipe.order.PrimaryColor), recipe.mix.primary.has_value(),
               recipe.mix.parts.primary);
    wholeLabel(PaintName(recipe.order.SecondaryColor), recipe.mix.secondary.has_value(),
               recipe.mix.parts.secondary);
    put(",");
    put(std::string_view(recipe.blackText).substr(0, 8)); // at most the digits of the quality
    put(recipe.onlyBlack ? ",true," : ",false,");
    if (recipe.mix.white) {
        number(RoundPart(recipe.mix.parts.white));
    }
    put("\r\n");
    out.append(fields, end);
}

} // namespace mixing
