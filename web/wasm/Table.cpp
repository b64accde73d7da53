// The palette table of the web edition: a palette file read once into the core's memory, its
// rows handed out a range at a time with their recipes at a quality, and the whole file's
// downloads written as tintavo-mix writes them. The page runs it in a worker of its own, so
// that reading 100,000 lines and writing their recipes never holds up the page.
//
// The file is read through tv_palette_file_open and tv_palette_file_next (Interface.cpp), the
// reader every palette of the page goes through. Texts go out as NUL-terminated UTF-8, valid
// until the next call of a tv_table_* function; names as a pointer and a length, since a name
// may hold any byte.
#include "mixing/Recipe.h"
#include "mixing/RecipeCsv.h"
#include "mixing/RecipeJson.h"
#include "palettefiles/Entries.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#define TV_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

extern "C" {
void tv_palette_file_open(const char* data, std::size_t size);
int tv_palette_file_next();
std::size_t tv_entry_line();
std::uint32_t tv_entry_color();
const char* tv_entry_text();
std::size_t tv_entry_text_length();
}

namespace {

// The largest palette file the table reads, and the most colours it keeps: a row costs 16
// bytes and its name, so a full table stays within about 40 MB of the worker's memory. The
// colours after the last kept are counted and told.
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
    // The first palettefiles::kReportedLineErrors lines that are not colours, and how many more.
    std::vector<BadLine> bad;
    std::size_t moreBad = 0;
    std::size_t leftOut = 0;
    std::string notPalette; // what the input looks like instead, when it is no palette
};

Table table;
std::string text;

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
// the table is empty and tv_table_not_palette says what they look like.
TV_EXPORT(tv_table_read) std::size_t tv_table_read(const char* data, std::size_t size) {
    table = Table{};
    if (size > kMaxTableBytes) {
        return 0; // the page tells the size before it reads
    }
    tv_palette_file_open(data, size);
    for (int kind = tv_palette_file_next(); kind != 0; kind = tv_palette_file_next()) {
        const std::string_view entryText(tv_entry_text(), tv_entry_text_length());
        if (kind == 1 && table.rows.size() < kMaxTableRows) {
            table.rows.push_back({tv_entry_color(), static_cast<std::uint32_t>(tv_entry_line()),
                                  static_cast<std::uint32_t>(table.names.size()),
                                  static_cast<std::uint32_t>(entryText.size())});
            table.names.append(entryText);
        } else if (kind == 1) {
            ++table.leftOut;
        } else if (kind == 2 && table.bad.size() < palettefiles::kReportedLineErrors) {
            table.bad.push_back({tv_entry_line(), std::string(entryText)});
        } else if (kind == 2) {
            ++table.moreBad;
        } else if (kind == 3) {
            const std::string reason(entryText);
            table = Table{};
            table.notPalette = reason;
        }
    }
    tv_palette_file_open(nullptr, 0);
    table.rows.shrink_to_fit();
    table.names.shrink_to_fit();
    return table.rows.size();
}

// Fills the table an entry at a time, in place of the one before, with what another reader
// read (the containers' module, for Krita's, Procreate's and LibreOffice's palettes): begin,
// then the colours (a name of `size` bytes at `name`) and the lines that are not colours, in
// the file's order. The same bounds hold as for tv_table_read.
TV_EXPORT(tv_table_begin) void tv_table_begin() {
    table = Table{};
}

TV_EXPORT(tv_table_add)
void tv_table_add(std::uint32_t rgb, std::size_t line, const char* name, std::size_t size) {
    if (table.rows.size() >= kMaxTableRows) {
        ++table.leftOut;
        return;
    }
    table.rows.push_back({rgb & 0xFFFFFF, static_cast<std::uint32_t>(line),
                          static_cast<std::uint32_t>(table.names.size()),
                          static_cast<std::uint32_t>(size)});
    table.names.append(name, size);
}

TV_EXPORT(tv_table_add_bad)
void tv_table_add_bad(std::size_t line, const char* reason, std::size_t size) {
    if (table.bad.size() < palettefiles::kReportedLineErrors) {
        table.bad.push_back({line, std::string(reason, size)});
    } else {
        ++table.moreBad;
    }
}

// The number of colours the table holds.
TV_EXPORT(tv_table_rows_count) std::size_t tv_table_rows_count() {
    return table.rows.size();
}

// What the input looks like instead of a palette ("it looks like JSON"); empty for a palette.
TV_EXPORT(tv_table_not_palette) const char* tv_table_not_palette() {
    text = table.notPalette;
    return text.c_str();
}

// The lines that are not colours: how many are told one by one, each one's line and reason,
// and how many more there were; and how many colours were left out past the most rows.
TV_EXPORT(tv_table_bad_count) std::size_t tv_table_bad_count() {
    return table.bad.size();
}

TV_EXPORT(tv_table_bad_line) std::size_t tv_table_bad_line(std::size_t index) {
    return index < table.bad.size() ? table.bad[index].line : 0;
}

TV_EXPORT(tv_table_bad_reason) const char* tv_table_bad_reason(std::size_t index) {
    text = index < table.bad.size() ? table.bad[index].reason : "";
    return text.c_str();
}

TV_EXPORT(tv_table_more_bad) std::size_t tv_table_more_bad() {
    return table.moreBad;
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
