// The mixing sheet of the web edition: the desktop's model (workspace/Sheet.h) in the core's
// memory, with its changes and their undo and redo, its GIMP palette, its CSV as tintavo-mix
// --csv prints it, and its reading back from the palette text the page keeps. The page only
// shows what these functions answer.
//
// Texts go out as NUL-terminated UTF-8, valid until the next call of a tv_sheet_* function;
// texts come in as a pointer and a length in a buffer of tv_alloc's.
#include "workspace/Sheet.h"
#include "mixing/Recipe.h"
#include "workspace/Folders.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#define TV_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

namespace {

workspace::Sheet sheet;
std::string text;

TColor ColorOf(std::uint32_t rgb) {
    return TColor::FromRgb(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

std::uint32_t Packed(TColor color) {
    return static_cast<std::uint32_t>(color.Red() << 16 | color.Green() << 8 | color.Blue());
}

const workspace::SheetEntry* EntryAt(std::size_t index) {
    return index < sheet.Size() ? &sheet.Entries()[index] : nullptr;
}

const char* Out(std::string value) {
    text = std::move(value);
    return text.c_str();
}

// A position as the page counts it, or -1 for none.
int Position(std::optional<std::size_t> index) {
    return index ? static_cast<int>(*index) : -1;
}

} // namespace

// The most colours a sheet holds.
TV_EXPORT(tv_sheet_max_entries) std::size_t tv_sheet_max_entries() {
    return workspace::kMaxSheetEntries;
}

// Empties the sheet, with nothing to undo.
TV_EXPORT(tv_sheet_clear) void tv_sheet_clear() {
    sheet = workspace::Sheet();
}

// The changes; each returns 1 when it changed the sheet, 0 when it did not (a full sheet, an
// index out of range, the first moved up, the same name again).
TV_EXPORT(tv_sheet_add) int tv_sheet_add(std::uint32_t rgb) {
    return sheet.Add(ColorOf(rgb)) ? 1 : 0;
}

// A colour picked on a picture named by `size` bytes at `picture`, at its pixel (x, y).
TV_EXPORT(tv_sheet_add_picked)
int tv_sheet_add_picked(std::uint32_t rgb, const char* picture, std::size_t size, int x, int y) {
    return sheet.Add(ColorOf(rgb), workspace::SheetSource{std::string(picture, size),
                                                          std::max(x, 0), std::max(y, 0)})
               ? 1
               : 0;
}

TV_EXPORT(tv_sheet_remove) int tv_sheet_remove(std::size_t index) {
    return sheet.Remove(index) ? 1 : 0;
}

TV_EXPORT(tv_sheet_move_up) int tv_sheet_move_up(std::size_t index) {
    return sheet.MoveUp(index) ? 1 : 0;
}

TV_EXPORT(tv_sheet_move_down) int tv_sheet_move_down(std::size_t index) {
    return sheet.MoveDown(index) ? 1 : 0;
}

TV_EXPORT(tv_sheet_rename)
int tv_sheet_rename(std::size_t index, const char* name, std::size_t size) {
    return sheet.Rename(index, {name, size}) ? 1 : 0;
}

TV_EXPORT(tv_sheet_undo) int tv_sheet_undo() {
    return sheet.Undo() ? 1 : 0;
}

TV_EXPORT(tv_sheet_redo) int tv_sheet_redo() {
    return sheet.Redo() ? 1 : 0;
}

TV_EXPORT(tv_sheet_can_undo) int tv_sheet_can_undo() {
    return sheet.CanUndo() ? 1 : 0;
}

TV_EXPORT(tv_sheet_can_redo) int tv_sheet_can_redo() {
    return sheet.CanRedo() ? 1 : 0;
}

// The entry the last change concerned, where it stands now; -1 for none.
TV_EXPORT(tv_sheet_focus) int tv_sheet_focus() {
    return Position(sheet.Focus());
}

TV_EXPORT(tv_sheet_size) std::size_t tv_sheet_size() {
    return sheet.Size();
}

// An entry's colour as 0xRRGGBB, its name, and where it was picked: 1 when it was picked on a
// picture, then the picture's name and the spot; the spot as the sheet notes it ("picked at
// 1203, 455 of EveningGlow.jpg").
TV_EXPORT(tv_sheet_color) std::uint32_t tv_sheet_color(std::size_t index) {
    const workspace::SheetEntry* entry = EntryAt(index);
    return entry ? Packed(entry->color) : 0;
}

TV_EXPORT(tv_sheet_name) const char* tv_sheet_name(std::size_t index) {
    const workspace::SheetEntry* entry = EntryAt(index);
    return Out(entry ? entry->name : "");
}

TV_EXPORT(tv_sheet_has_source) int tv_sheet_has_source(std::size_t index) {
    const workspace::SheetEntry* entry = EntryAt(index);
    return entry && entry->source ? 1 : 0;
}

TV_EXPORT(tv_sheet_source_picture) const char* tv_sheet_source_picture(std::size_t index) {
    const workspace::SheetEntry* entry = EntryAt(index);
    return Out(entry && entry->source ? entry->source->picture : "");
}

TV_EXPORT(tv_sheet_source_x) int tv_sheet_source_x(std::size_t index) {
    const workspace::SheetEntry* entry = EntryAt(index);
    return entry && entry->source ? entry->source->x : 0;
}

TV_EXPORT(tv_sheet_source_y) int tv_sheet_source_y(std::size_t index) {
    const workspace::SheetEntry* entry = EntryAt(index);
    return entry && entry->source ? entry->source->y : 0;
}

TV_EXPORT(tv_sheet_source_text) const char* tv_sheet_source_text(std::size_t index) {
    const workspace::SheetEntry* entry = EntryAt(index);
    return Out(entry && entry->source ? workspace::SourceComment(*entry->source) : "");
}

// The sheet as a GIMP palette of the name in `size` bytes at `name`, as the desktop saves it.
TV_EXPORT(tv_sheet_gpl) const char* tv_sheet_gpl(const char* name, std::size_t size) {
    return Out(workspace::GimpPalette(sheet, {name, size}));
}

// The sheet's recipes at a quality, as tintavo-mix --csv --quality prints them for its palette.
TV_EXPORT(tv_sheet_csv) const char* tv_sheet_csv(int quality) {
    return Out(workspace::SheetCsv(sheet, quality));
}

// The name the sheet's file is offered under: after the picture its last colour picked on a
// picture came from ("EveningGlow.gpl" for "EveningGlow.jpg"), else "Mixing sheet.gpl".
TV_EXPORT(tv_sheet_file_name) const char* tv_sheet_file_name() {
    const auto& entries = sheet.Entries();
    const auto last =
        std::find_if(entries.rbegin(), entries.rend(), [](const workspace::SheetEntry& entry) {
            return entry.source && !entry.source->picture.empty();
        });
    std::string name =
        last == entries.rend() ? std::string() : workspace::SheetFileNameFor(last->source->picture);
    return Out(name.empty() ? "Mixing sheet.gpl" : std::move(name));
}

// The recipe's shown lines at a quality, each with its line end, as the table shows them.
TV_EXPORT(tv_sheet_recipe_lines)
const char* tv_sheet_recipe_lines(std::size_t index, int quality) {
    const workspace::SheetEntry* entry = EntryAt(index);
    std::string lines;
    if (entry) {
        const mixing::Recipe recipe = mixing::WorkOut(
            entry->color, std::clamp(quality, mixing::kMinQuality, mixing::kMaxQuality), ".");
        for (const std::string& line : mixing::PaintLines(recipe)) {
            lines += line;
            lines += '\n';
        }
    }
    return Out(std::move(lines));
}

// Reads a sheet back from the GIMP palette the page kept of it (`size` bytes at `data`) in
// place of the sheet, with nothing to undo. Returns an empty text when it read whole, else
// why it did not, as a sentence; the sheet is then left as it was.
TV_EXPORT(tv_sheet_read) const char* tv_sheet_read(const char* data, std::size_t size) {
    std::size_t position = 0;
    workspace::OpenedSheet opened =
        workspace::ReadSheet([&](char* buffer, std::size_t wanted) -> std::ptrdiff_t {
            const std::size_t count = std::min(wanted, size - position);
            if (count > 0) {
                std::memcpy(buffer, data + position, count);
            }
            position += count;
            return static_cast<std::ptrdiff_t>(count);
        });
    if (!opened.error.empty()) {
        return Out(opened.error);
    }
    if (!opened.gimp) {
        return Out("It is not a GIMP palette.");
    }
    const std::string leftOut = workspace::LeftOutReport(opened);
    if (!leftOut.empty()) {
        std::string reason = leftOut;
        while (!reason.empty() && reason.back() == '\n') {
            reason.pop_back();
        }
        return Out(reason);
    }
    sheet = workspace::Sheet(std::move(opened.entries));
    return Out("");
}
