#pragma once

#include "mixing/Recipe.h"

#include <string>
#include <string_view>

// The recipes as CSV, the table that tintavo-mix --csv prints and the mixing sheet exports:
// the same columns and bytes from every front end.
namespace mixing {

// The characters with which a spreadsheet takes a field for a formula.
inline constexpr std::string_view kFormulaStarts = "=+-@";

// The header row (RFC 4180, CRLF line end). With a file column, a first column "file". Its
// columns alone, without the line end, for a table that adds columns of its own after them.
std::string_view CsvHeader(bool withFile = false);
std::string_view CsvColumns(bool withFile = false);

// One record for `recipe` appended to `out`, with its CRLF. The name is always quoted (its
// quotes doubled) and made safe for a terminal (safetext::TerminalSafe, tabs kept); a name
// that a spreadsheet would read as a formula (one starting with "=", "+", "-", "@", a tab or
// a carriage return, but for a lone "-") gets an apostrophe first, inside the quotes, which
// makes it text. The other fields need no quotes; a hidden label leaves its cells empty.
// Independent of the locale: the recipe's black text must be worked out with "."
// (WorkOut(color, quality, ".")). With a `file`, the record starts with the file the colour
// came from, quoted and made safe as the name is.
void AppendCsvRecord(std::string& out, const Recipe& recipe, std::string_view name,
                     const std::string* file = nullptr);
// The record's fields alone, without the CRLF, for a table that adds fields after them.
void AppendCsvFields(std::string& out, const Recipe& recipe, std::string_view name,
                     const std::string* file = nullptr);

// A name or file as a record holds it, its quotes already undone, back as the text it was:
// without the apostrophe that kept a formula's first character text.
std::string_view CsvTextUnguarded(std::string_view field);

} // namespace mixing
