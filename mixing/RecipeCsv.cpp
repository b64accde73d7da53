#include "mixing/RecipeCsv.h"

#include "common/SafeText.h"

#include <array>
#include <charconv>
#include <cstring>

namespace mixing {

namespace {

// Whether a spreadsheet would take a field for a formula: one that starts with "=", "+", "-" or
// "@", or with a tab or a carriage return, which some strip before they look. A lone "-",
// tintavo-mix's name for standard input, has nothing after the sign to evaluate.
bool ReadAsFormula(std::string_view text) {
    return !text.empty() &&
           (kFormulaStarts.find(text.front()) != std::string_view::npos || text.front() == '\t' ||
            text.front() == '\r') &&
           text != "-";
}

// A CSV field in quotes, with its quotes doubled (RFC 4180), and an apostrophe first where a
// spreadsheet would read a formula: the apostrophe makes the field text. Only the name and the
// file need it: the other fields are numbers, paint names and "#RRGGBB", which hold no comma,
// quote or line end and start with none of a formula's characters.
void AppendCsvText(std::string& out, std::string_view text) {
    out += '"';
    if (ReadAsFormula(text)) {
        out += '\'';
    }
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

std::string_view CsvTextUnguarded(std::string_view field) {
    return field.starts_with('\'') && ReadAsFormula(field.substr(1)) ? field.substr(1) : field;
}

std::string_view CsvHeader(bool withFile) {
    constexpr std::string_view kHeader =
        "file,name,hex,red,green,blue,quality,primary_paint,primary_parts,secondary_paint,"
        "secondary_parts,black_parts,only_black,white_parts\r\n";
    return withFile ? kHeader : kHeader.substr(5);
}

std::string_view CsvColumns(bool withFile) {
    const std::string_view header = CsvHeader(withFile);
    return header.substr(0, header.size() - 2);
}

void AppendCsvRecord(std::string& out, const Recipe& recipe, std::string_view name,
                     const std::string* file) {
    AppendCsvFields(out, recipe, name, file);
    out += "\r\n";
}

void AppendCsvFields(std::string& out, const Recipe& recipe, std::string_view name,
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
    const TColor color = recipe.color;
    put(",");
    const std::array<char, 7> hex = HexDigits(color);
    put({hex.data(), hex.size()});
    for (const int value : {color.Red(), color.Green(), color.Blue(), recipe.quality}) {
        put(",");
        number(value);
    }
    // The paint and parts cells of the primary and the secondary, both empty when hidden.
    for (const PaintKind kind : {PaintKind::Primary, PaintKind::Secondary}) {
        const RecipePaint& paint = recipe.Paint(kind);
        put(",");
        if (paint.shown) {
            put(paint.name);
            put(",");
            number(paint.wholeParts);
        } else {
            put(",");
        }
    }
    put(",");
    put(std::string_view(recipe.blackText).substr(0, 8)); // at most the digits of the quality
    put(recipe.onlyBlack ? ",true," : ",false,");
    if (const RecipePaint& white = recipe.Paint(PaintKind::White); white.shown) {
        number(white.wholeParts);
    }
    out.append(fields, end);
}

} // namespace mixing
