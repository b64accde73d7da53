// The palette table of the web edition: a palette file read once into the core's memory, its
// rows handed out a range at a time with their recipes at a quality, and the whole file's
// downloads written as tintavo-mix writes them. The page runs it in a worker of its own, so
// that reading 100,000 lines and writing their recipes never holds up the page.
//
// The file is read by palettefiles' PaletteReader, the reader of every palette of the page and
// of tintavo-mix; the lines that are not colours are worded as tintavo-mix words them. Texts go
// out as NUL-terminated UTF-8, valid until the next call of a tv_table_* function; names as a
// pointer and a length, since a name may hold any byte.
#include "mixing/Recipe.h"
#include "mixing/RecipeCsv.h"
#include "mixing/RecipeJson.h"
#include "palettefiles/Entries.h"
#include "palettefiles/Messages.h"
#include "palettefiles/PaletteReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#define TV_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

namespace {

// The largest palette file the table reads, and the most colours it keeps: a row costs 16
// bytes and its name, so a full table stays within about 40 MB of the worker's memory (twice
// that while a file is read, as the table before it is kept until the file proves to be a
// palette). The colours after the last kept are counted and told.
constexpr std::size_t kMaxTableBytes = palettefiles::kMaxContainerSize;
constexpr std::size_t kMaxTableRows = 1'000'000;

struct Row {
    std::uint32_t color = 0;
    std::uint32_t line = 0;
    std::uint32_t nameAt = 0; // into Table::names
    std::uint32_t nameSize = 0;
};

struct BadLine {
    std::size_t line = 0;
    std::string reason;
};

struct Table {
    std::vector<Row> rows;
    std::string names;
    // What the entries' lines count: the file's lines, or the swatches of a binary palette.
    palettefiles::Counting counting = palettefiles::Counting::Lines;
    // The first palettefiles::kReportedLineErrors lines that are not colours, and how many more.
    std::vector<BadLine> bad;
    std::size_t moreBad = 0;
    std::size_t leftOut = 0;
};

Table table;
// What the last input read looked like instead of a palette; empty when it was one. Input that
// is no palette leaves the table as it was, which the page goes on showing.
std::string notPalette;
std::string text;

palettefiles::Counting CountingOf(int counting) {
    return counting == 1 ? palettefiles::Counting::Swatches : palettefiles::Counting::Lines;
}

void AddColor(Table& into, std::uint32_t rgb, std::size_t line, std::string_view name) {
    if (into.rows.size() >= kMaxTableRows) {
        ++into.leftOut;
        return;
    }
    into.rows.push_back({rgb & 0xFFFFFF, static_cast<std::uint32_t>(line),
                         static_cast<std::uint32_t>(into.names.size()),
                         static_cast<std::uint32_t>(name.size())});
    into.names.append(name);
}

void AddBad(Table& into, std::size_t line, std::string_view reason) {
    if (into.bad.size() < palettefiles::kReportedLineErrors) {
        into.bad.push_back({line, std::string(reason)});
    } else {
        ++into.moreBad;
    }
}

TColor ColorOf(std::uint32_t rgb) {
    return TColor::FromRgb(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

mixing::Recipe RecipeOf(const Row& row, int quality) {
    return mixing::WorkOut(ColorOf(row.color),
                           std::clamp(quality, mixing::kMinQuality, mixing::kMaxQuality), ".");
}

std::string_view NameOf(const Row& row) {
    return std::string_view(table.names).substr(row.nameAt, row.nameSize);
}

const Row* RowAt(std::size_t index) {
    return index < table.rows.size() ? &table.rows[index] : nullptr;
}

} // namespace

// The largest file tv_table_read takes, in bytes, and the most rows it keeps.
TV_EXPORT(tv_table_max_bytes) std::size_t tv_table_max_bytes() {
    return kMaxTableBytes;
}

TV_EXPORT(tv_table_max_rows) std::size_t tv_table_max_rows() {
    return kMaxTableRows;
}

// Reads `size` bytes at `data` (which the caller frees afterwards) into the table, in place of
// the one before; returns the number of colours kept. When the bytes are no palette at all,
// tv_table_not_palette says what they look like and the table stays as it was.
TV_EXPORT(tv_table_read) std::size_t tv_table_read(const char* data, std::size_t size) {
    notPalette.clear();
    if (size > kMaxTableBytes) {
        return table.rows.size(); // the page tells the size before it reads
    }
    std::size_t position = 0;
    palettefiles::PaletteReader reader([&](char* buffer, std::size_t wanted) -> std::ptrdiff_t {
        const std::size_t count = std::min(wanted, size - position);
        if (count > 0) {
            std::copy_n(data + position, count, buffer);
        }
        position += count;
        return static_cast<std::ptrdiff_t>(count);
    });
    Table read;
    for (;;) {
        const palettefiles::Entry entry = reader.Next();
        if (const auto* color = std::get_if<palettefiles::PaletteColor>(&entry)) {
            const TColor rgb = color->color;
            AddColor(read,
                     static_cast<std::uint32_t>(rgb.Red() << 16 | rgb.Green() << 8 | rgb.Blue()),
                     color->line, color->name);
        } else if (const auto* error = std::get_if<palettefiles::LineError>(&entry)) {
            AddBad(read, error->line, error->reason);
        } else if (const auto* refused = std::get_if<palettefiles::NotAPalette>(&entry)) {
            notPalette = refused->reason;
            return table.rows.size();
        } else {
            break;
        }
    }
    read.counting = reader.Counts();
    read.rows.shrink_to_fit();
    read.names.shrink_to_fit();
    table = std::move(read);
    return table.rows.size();
}

// Fills the table with what another reader read (the containers' module, for Krita's,
// Procreate's and LibreOffice's palettes), in place of the one before: begin, with what that
// reader's lines count (its tv_palette_file_counting), then the colours, many at a time, and the
// lines that are not colours, in the file's order. The same bounds hold as for tv_table_read.
TV_EXPORT(tv_table_begin) void tv_table_begin(int counting) {
    table = Table{};
    table.counting = CountingOf(counting);
    notPalette.clear();
}

// `count` colours: each one's 0xRRGGBB, line and name's size, and the names' bytes one after
// another.
TV_EXPORT(tv_table_add_colors)
void tv_table_add_colors(const std::uint32_t* colors, const std::uint32_t* lines,
                         const std::uint32_t* nameSizes, const char* names, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        AddColor(table, colors[i], lines[i], std::string_view(names + at, nameSizes[i]));
        at += nameSizes[i];
    }
}

TV_EXPORT(tv_table_add_bad)
void tv_table_add_bad(std::size_t line, const char* reason, std::size_t size) {
    AddBad(table, line, std::string_view(reason, size));
}

// The number of colours the table holds.
TV_EXPORT(tv_table_rows_count) std::size_t tv_table_rows_count() {
    return table.rows.size();
}

// What the input looks like instead of a palette ("it looks like JSON"); empty for a palette.
TV_EXPORT(tv_table_not_palette) const char* tv_table_not_palette() {
    text = notPalette;
    return text.c_str();
}

// The lines that are not colours: how many are told one by one, each as tintavo-mix tells it
// after the file's name ("12: not a colour", or "swatch 3 ...: skipped" in a palette counted in
// swatches), and those not told ("4 more lines that are not colours, not shown (24 in all)", or
// empty); and how many colours were left out past the most rows.
TV_EXPORT(tv_table_bad_count) std::size_t tv_table_bad_count() {
    return table.bad.size();
}

TV_EXPORT(tv_table_bad_text) const char* tv_table_bad_text(std::size_t index) {
    text.clear();
    if (index < table.bad.size()) {
        // tintavo-mix's message without the file's name and the colon and space after it.
        text = palettefiles::EntryPlace(table.counting, table.bad[index].line);
        text.erase(0, 1);
        if (!text.empty() && text.front() == ' ') {
            text.erase(0, 1);
        }
        text += table.bad[index].reason;
    }
    return text.c_str();
}

TV_EXPORT(tv_table_not_shown) const char* tv_table_not_shown() {
    text = table.moreBad == 0 ? std::string()
                              : palettefiles::NotShownCount(table.counting, table.moreBad,
                                                            table.bad.size() + table.moreBad);
    return text.c_str();
}

TV_EXPORT(tv_table_left_out) std::size_t tv_table_left_out() {
    return table.leftOut;
}

// A row's colour as 0xRRGGBB, and its name's bytes and their count.
TV_EXPORT(tv_table_color) std::uint32_t tv_table_color(std::size_t index) {
    const Row* row = RowAt(index);
    return row ? row->color : 0;
}

TV_EXPORT(tv_table_name) const char* tv_table_name(std::size_t index) {
    const Row* row = RowAt(index);
    return row ? table.names.data() + row->nameAt : table.names.data();
}

TV_EXPORT(tv_table_name_size) std::size_t tv_table_name_size(std::size_t index) {
    const Row* row = RowAt(index);
    return row ? row->nameSize : 0;
}

// The rows from `first`, `count` of them (fewer at the table's end), at a quality, as the
// table shows them: for each row its hexadecimal form ("#C87828"), a line end, then its
// recipe's shown lines as tintavo-mix prints them without the heading and the indent, each
// with its line end, and a record separator (0x1E) after the row.
TV_EXPORT(tv_table_rows)
const char* tv_table_rows(std::size_t first, std::size_t count, int quality) {
    text.clear();
    const std::size_t end = std::min(table.rows.size(), first + std::min(count, table.rows.size()));
    for (std::size_t index = first; index < end; ++index) {
        const mixing::Recipe recipe = RecipeOf(table.rows[index], quality);
        text += mixing::HexText(recipe.color);
        text += '\n';
        for (const std::string& line : mixing::PaintLines(recipe)) {
            text += line;
            text += '\n';
        }
        text += '\x1e';
    }
    return text.c_str();
}

// The rows from `first`, `count` of them, at a quality as tintavo-mix --csv prints them for the
// file (the header before the first row, then a record a colour, CRLF line ends), or as
// tintavo-mix --json does (a line a colour): the page writes the whole file's download a few
// thousand rows at a time, so that the text in the core's memory stays that small. The text's
// size is tv_table_text_size's.
TV_EXPORT(tv_table_csv)
const char* tv_table_csv(std::size_t first, std::size_t count, int quality) {
    text.clear();
    if (first == 0) {
        text.assign(mixing::CsvHeader());
    }
    const std::size_t end = std::min(table.rows.size(), first + std::min(count, table.rows.size()));
    for (std::size_t index = first; index < end; ++index) {
        const Row& row = table.rows[index];
        mixing::AppendCsvRecord(text, RecipeOf(row, quality), NameOf(row));
    }
    return text.c_str();
}

TV_EXPORT(tv_table_json_lines)
const char* tv_table_json_lines(std::size_t first, std::size_t count, int quality) {
    text.clear();
    const std::size_t end = std::min(table.rows.size(), first + std::min(count, table.rows.size()));
    for (std::size_t index = first; index < end; ++index) {
        const Row& row = table.rows[index];
        mixing::AppendJsonRecord(text, RecipeOf(row, quality), NameOf(row));
        text += '\n';
    }
    return text.c_str();
}

TV_EXPORT(tv_table_text_size) std::size_t tv_table_text_size() {
    return text.size();
}
