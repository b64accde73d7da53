// The mixing sheet of the web edition: the desktop's model (workspace/Sheet.h) in the core's
// memory, with its changes and their undo and redo, its GIMP palette, its CSV as tintavo-mix
// --csv prints it (and with the painter's paints, as tintavo-mix --paints --csv), the real-paint
// recipes from the painter's choice of paints as the desktop's sheet shows them, the opening of
// a palette file as the sheet, and its reading back from the palette text the page keeps. The
// page only shows what these functions answer.
//
// Texts go out as NUL-terminated UTF-8, valid until the next call of a tv_sheet_* function;
// texts come in as a pointer and a length in a buffer of tv_alloc's.
#include "workspace/Sheet.h"
#include "mixing/Json.h"
#include "mixing/Recipe.h"
#include "paints/Choice.h"
#include "paints/Recipes.h"
#include "palettefiles/Entries.h"
#include "recipes/PaintRecipe.h"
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

// What the page must know to ask, as the desktop does, before the sheet is put away: whether
// it has a file of its own (opened whole from a GIMP palette, or saved), and whether the sheet
// read back from the browser's storage had unsaved changes on the visit before. `fileName` is
// the name it is saved under while it has a file ("sunset.gpl").
bool filed = false;
bool keptUnsaved = false;
std::string fileName;

// A palette file being opened as the sheet, its entries handed in by the page (those read by
// the containers' module).
workspace::OpenedSheet opening;

// The painter's choice of paints (the Paints panel's, as paints::ChoiceText) and the finder of
// its recipes at one quality, made again when the quality changes (as the desktop's
// tubes::Find); none until the page gives a choice.
std::optional<paints::ChosenPaints> chosen;
std::optional<paints::RecipeFinder> finder;
std::uint32_t predicted = 0;
bool hasPredicted = false;

paints::RecipeAnswer PaintAnswer(TColor color, int quality) {
    quality = std::clamp(quality, mixing::kMinQuality, mixing::kMaxQuality);
    if (!finder || finder->Quality() != quality) {
        finder.reset();
        finder.emplace(chosen->Set(), chosen->Tubes(), quality, chosen->MaxTubes());
    }
    return finder->Find(color);
}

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

namespace {

// The CSV of `of` at a quality, as tintavo-mix --csv --quality prints it for its palette; with
// a choice of paints given, with the real paints' columns after the recipe's, as tintavo-mix
// --paints --csv prints them (the desktop's sheet exports the same).
std::string Csv(const workspace::Sheet& of, int quality) {
    if (!chosen) {
        return workspace::SheetCsv(of, quality);
    }
    return workspace::SheetCsv(of, quality, recipes::PaintCsvColumns(),
                               [quality](std::string& out, const workspace::SheetEntry& entry) {
                                   recipes::AppendPaintCsvFields(out, chosen->Set(),
                                                                 PaintAnswer(entry.color, quality));
                               });
}

} // namespace

// The sheet's CSV (see Csv) in parts, so that the page writes a long sheet's a few entries at a
// time:
// its header line, then the records of `count` entries from `first` (the bytes of the whole
// CSV's lines for them).
TV_EXPORT(tv_sheet_csv_header) const char* tv_sheet_csv_header(int quality) {
    return Out(Csv(workspace::Sheet(), quality));
}

TV_EXPORT(tv_sheet_csv_records)
const char* tv_sheet_csv_records(std::size_t first, std::size_t count, int quality) {
    const auto& entries = sheet.Entries();
    first = std::min(first, entries.size());
    count = std::min(count, entries.size() - first);
    const auto begin = entries.begin() + static_cast<std::ptrdiff_t>(first);
    std::string records = Csv(workspace::Sheet(std::vector<workspace::SheetEntry>(
                                  begin, begin + static_cast<std::ptrdiff_t>(count))),
                              quality);
    // The header line goes; the records stay.
    records.erase(0, records.find("\r\n") + 2);
    return Out(std::move(records));
}

// The name the sheet's file is offered under: the file's own while it has one (opened whole
// from a GIMP palette, or saved), else after the picture its last colour picked on a picture
// came from ("EveningGlow.gpl" for "EveningGlow.jpg"), else "Mixing sheet.gpl".
TV_EXPORT(tv_sheet_file_name) const char* tv_sheet_file_name() {
    if (filed && !fileName.empty()) {
        return Out(fileName);
    }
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

// What the page keeps beside the sheet's text, given back after tv_sheet_read: whether the
// sheet has a file of its own and its name (`size` bytes at `name`; read from the browser's
// storage, it is made a sheet's file name again, as any download's), and whether it had
// unsaved changes.
TV_EXPORT(tv_sheet_restore)
void tv_sheet_restore(int hasFile, const char* name, std::size_t size, int unsaved) {
    filed = hasFile != 0;
    fileName = workspace::SheetFileNameFor({name, size});
    keptUnsaved = unsaved != 0;
}

TV_EXPORT(tv_sheet_filed) int tv_sheet_filed() {
    return filed ? 1 : 0;
}

// Whether the sheet has changes that would be lost, as the desktop asks before it opens
// another: changed since it was opened or saved (or, read back from the browser's storage,
// changed before), but not a sheet without a file emptied again, which holds nothing to keep.
TV_EXPORT(tv_sheet_unsaved) int tv_sheet_unsaved() {
    return workspace::HasChangesToKeep(sheet, filed, keptUnsaved) ? 1 : 0;
}

// The sheet was saved under its offered name: it is unmodified, and that is its file's.
TV_EXPORT(tv_sheet_saved) void tv_sheet_saved() {
    fileName = tv_sheet_file_name();
    filed = true;
    keptUnsaved = false;
    sheet.MarkSaved();
}

namespace {

std::string openedText;

// Puts the palette read in `opening` in the place of the sheet, as the desktop's Open... does:
// nothing to undo, unmodified, and a file of its own (the name of `file`) only when it is a
// GIMP palette taken whole, so that saving never drops unasked what the sheet left out.
// Returns 1 when it opened, with what was left out in `openedText` (empty when nothing was); 0,
// the sheet as it was, with why in `openedText`.
int TakeOpening(std::string_view file) {
    workspace::OpenedSheet taken = std::move(opening);
    opening = workspace::OpenedSheet{};
    if (!taken.error.empty()) {
        openedText = std::move(taken.error);
        return 0;
    }
    openedText = workspace::LeftOutReport(taken);
    while (!openedText.empty() && openedText.back() == '\n') {
        openedText.pop_back();
    }
    filed = workspace::KeepsItsFile(taken);
    fileName = filed ? workspace::SheetFileNameFor(file) : std::string();
    keptUnsaved = false;
    sheet = workspace::Sheet(std::move(taken.entries));
    return 1;
}

} // namespace

// Opens a palette file of any format the core's palette reader reads (`size` bytes at `data`,
// the file's name in `nameSize` bytes at `name`) as the sheet; see TakeOpening.
TV_EXPORT(tv_sheet_open)
int tv_sheet_open(const char* data, std::size_t size, const char* name, std::size_t nameSize) {
    std::size_t position = 0;
    opening = workspace::ReadSheet([&](char* buffer, std::size_t wanted) -> std::ptrdiff_t {
        const std::size_t count = std::min(wanted, size - position);
        if (count > 0) {
            std::memcpy(buffer, data + position, count);
        }
        position += count;
        return static_cast<std::ptrdiff_t>(count);
    });
    return TakeOpening({name, nameSize});
}

// The entries of a palette another reader read (the containers' module: Krita's, Procreate's,
// LibreOffice's palettes), handed in one at a time after tv_sheet_open_begin and taken as the
// sheet by tv_sheet_open_end, as ReadSheet takes those of its own reader.
TV_EXPORT(tv_sheet_open_begin) void tv_sheet_open_begin(int counting) {
    opening = workspace::OpenedSheet{};
    opening.counting =
        counting == 1 ? palettefiles::Counting::Swatches : palettefiles::Counting::Lines;
}

TV_EXPORT(tv_sheet_open_color)
void tv_sheet_open_color(std::uint32_t rgb, const char* name, std::size_t size) {
    if (opening.entries.size() < workspace::kMaxSheetEntries) {
        opening.entries.push_back({ColorOf(rgb), workspace::SheetName({name, size})});
    } else {
        ++opening.leftOut;
    }
}

TV_EXPORT(tv_sheet_open_bad)
void tv_sheet_open_bad(std::size_t line, const char* reason, std::size_t size) {
    if (opening.skipped.size() < palettefiles::kReportedLineErrors) {
        opening.skipped.push_back({line, std::string(reason, size)});
    } else {
        ++opening.moreSkipped;
    }
}

// Ends the opening: `reason` (`reasonSize` bytes) is what the file looks like when the reader
// found no palette in it, else empty.
TV_EXPORT(tv_sheet_open_end)
int tv_sheet_open_end(const char* reason, std::size_t reasonSize, const char* name,
                      std::size_t nameSize) {
    if (reasonSize > 0) {
        opening.error = "This is not a palette file (" + std::string(reason, reasonSize) + ").";
    }
    return TakeOpening({name, nameSize});
}

// Why the last opening failed, or what it left out, as sentences; empty when it opened whole.
TV_EXPORT(tv_sheet_open_message) const char* tv_sheet_open_message() {
    return Out(openedText);
}

// The painter's choice of paints (`size` bytes at `text`, as paints::ChoiceText writes it) that
// the real-paint recipes and the CSV's paint columns are from; a text that holds no choice
// (or none, size 0) takes them away. Returns 1 when a choice was taken.
TV_EXPORT(tv_sheet_paints) int tv_sheet_paints(const char* data, std::size_t size) {
    finder.reset();
    chosen.reset();
    if (size == 0) {
        return 0;
    }
    paints::ReadChoice read = paints::ReadChoiceText({data, size});
    if (!read.choice) {
        return 0;
    }
    // The CSV writes tube names as they are: a name of one's own is made safe there first.
    for (paints::OwnTube& own : read.choice->own) {
        own.name = workspace::OwnTubeName(own.name);
    }
    chosen.emplace(*read.choice);
    return 1;
}

// The real-paint recipes' heading, as the desktop's sheet titles its column: "From acrylics at
// quality 10"; empty without a choice.
TV_EXPORT(tv_sheet_paints_title) const char* tv_sheet_paints_title(int quality) {
    if (!chosen) {
        return Out("");
    }
    return Out(recipes::PaintSheetTitle(
        chosen->Set(), std::clamp(quality, mixing::kMinQuality, mixing::kMaxQuality)));
}

// An entry's real-paint recipe at a quality as the desktop's sheet shows it, each line with
// its line end: a tube a line ("17 parts yellow oxide"), then what the mixture makes ("→
// #B37A43, ΔE 5.8 (the nearest these paints reach)", "(outside sRGB)" after a colour a screen
// shows paler); "no tube to mix with" when the choice has none. tv_sheet_paint_predicted then
// tells the mixture's colour. Empty without a choice or for an index out of range.
TV_EXPORT(tv_sheet_paint_lines)
const char* tv_sheet_paint_lines(std::size_t index, int quality) {
    hasPredicted = false;
    const workspace::SheetEntry* entry = EntryAt(index);
    if (!chosen || !entry) {
        return Out("");
    }
    const paints::RecipeAnswer answer = PaintAnswer(entry->color, quality);
    const paints::PaintRecipe& best = answer.best;
    std::string lines;
    for (const std::string& line : recipes::PaintSheetLines(chosen->Set(), best, ".")) {
        lines += line;
        lines += '\n';
    }
    if (!best.tubes.empty()) {
        predicted = Packed(best.prediction.shown.color);
        hasPredicted = true;
    }
    return Out(std::move(lines));
}

// The colour of the mixture of the last tv_sheet_paint_lines as 0xRRGGBB; -1 for none.
TV_EXPORT(tv_sheet_paint_predicted) int tv_sheet_paint_predicted() {
    return hasPredicted ? static_cast<int>(predicted) : -1;
}
