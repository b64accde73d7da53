#pragma once

#include "common/TColor.h"
#include "mixing/Recipe.h"
#include "palettefiles/PaletteReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The mixing sheet: the colours a painter keeps from a picture or the palette, each with a
// name, in the painter's order, with undo and redo of every change. Its file is a GIMP
// palette, which GIMP, Inkscape, Krita and tintavo-mix read; its recipes export as
// tintavo-mix's CSV.
namespace workspace {

// The most colours a sheet holds; a file with more opens with the first ones.
inline constexpr std::size_t kMaxSheetEntries = 1000;
// The longest name kept, in bytes (cut at a character's start).
inline constexpr std::size_t kMaxSheetNameLength = 200;

// Where a colour was picked: the picture's name (its file's, or "pasted picture") and the
// spot, the centre of the sample in the picture's own pixels.
struct SheetSource {
    std::string picture;
    int x = 0;
    int y = 0;

    friend bool operator==(const SheetSource&, const SheetSource&) = default;
};

struct SheetEntry {
    TColor color;
    std::string name;
    std::optional<SheetSource> source = {}; // none for a colour of the palette or of a file

    friend bool operator==(const SheetEntry&, const SheetEntry&) = default;
};

// A source as the sheet's file notes it, on a comment line right above the colour's ("picked
// at 1203, 455 of EveningGlow.jpg"), and read back from such a comment; none from any other.
std::string SourceComment(const SheetSource& source);
std::optional<SheetSource> SourceFromComment(std::string_view comment);

// A name as the sheet keeps it: one line of a GIMP palette that reads back the same. Line
// breaks and tabs become spaces, other control, bidirectional and invisible characters and
// bytes that are not UTF-8 become '?' (safetext::OneLine), spaces at either end go (readers
// trim them) and it is cut to kMaxSheetNameLength bytes.
std::string SheetName(std::string_view text);

// A tube of one's own named as the painter's choice keeps it: a SheetName without commas or
// double quotes (made spaces) and not starting as a spreadsheet formula does (=, +, -, @
// dropped), since the recipes' CSV writes tube names as they are; "own tube" when nothing is
// left.
std::string OwnTubeName(std::string_view text);

// The name a colour gets when it is added: its hexadecimal form, "#C87828".
std::string DefaultName(TColor color);

class Sheet {
public:
    Sheet() = default;
    // A sheet of these entries (names made sheet names; at most kMaxSheetEntries), as opened
    // from a file: not modified, nothing to undo.
    explicit Sheet(std::vector<SheetEntry> entries);

    const std::vector<SheetEntry>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    bool Full() const { return entries_.size() >= kMaxSheetEntries; }

    // The changes. Each returns whether it changed the sheet; one that changes nothing (an
    // index out of range, the first entry moved up, the same name again, a full sheet) is
    // not recorded for undo.
    bool Add(TColor color); // at the end, named DefaultName(color)
    bool Add(TColor color, std::string_view name);
    // Picked from a picture: named DefaultName(color), with where it was picked (its picture's
    // name made a SheetName).
    bool Add(TColor color, SheetSource source);
    bool Remove(std::size_t index);
    bool MoveUp(std::size_t index);
    bool MoveDown(std::size_t index);
    bool Rename(std::size_t index, std::string_view name); // made a SheetName

    // Undo and redo step through the changes; a new change drops what could be redone.
    bool CanUndo() const { return undone_ < changes_.size(); }
    bool CanRedo() const { return undone_ > 0; }
    bool Undo();
    bool Redo();

    // The entry that the last change, undo or redo concerned, where it stands now, for a view
    // to select; where that entry went away, the one now in its place (or the last). Nothing
    // on an empty sheet or before any change.
    std::optional<std::size_t> Focus() const { return focus_; }

    // Whether the sheet differs from when it was last saved or opened (undoing back to that
    // point makes it unmodified again).
    bool Modified() const { return state_ != savedState_; }
    void MarkSaved() { savedState_ = state_; }

private:
    // A change, as applied forwards. Insert and Erase undo each other; Swap (of the entry at
    // `index` and the next) and Rename (the name held here trades places with the entry's)
    // undo themselves.
    struct Change {
        enum class Kind { Insert, Erase, Swap, Rename } kind;
        std::size_t index;
        SheetEntry entry;    // Insert, Erase: the entry; Rename: the other name
        std::size_t movedTo; // Swap: where the moved entry stands after the change
        std::uint64_t state; // the state the change leads to
    };

    void Record(Change change);
    void Apply(Change& change, bool backwards);

    std::vector<SheetEntry> entries_;
    // Applied changes, oldest first; the last `undone_` of them are undone and can be redone.
    std::vector<Change> changes_;
    std::size_t undone_ = 0;
    std::optional<std::size_t> focus_;
    // Each change leads to a new state number; 0 is the sheet as opened.
    std::uint64_t state_ = 0;
    std::uint64_t savedState_ = 0;
    std::uint64_t lastState_ = 0;
};

// The sheet as a GIMP palette: "GIMP Palette", "Name: <paletteName>", "Columns: <n>", a
// comment, and a line "R G B<TAB>name" for each entry ("R G B" alone for an empty name), the
// channels right-aligned in three characters as GIMP writes them, LF line ends; an entry
// with a source has its SourceComment on the line above. The palette name is made a
// SheetName.
std::string GimpPalette(const Sheet& sheet, std::string_view paletteName);

// What opening a palette file gave.
struct OpenedSheet {
    // Not empty when nothing could be opened: why, as a sentence ("This is not a palette file
    // (it looks like JSON).").
    std::string error;
    std::vector<SheetEntry> entries;
    // Whether the file is a GIMP palette (the sheet's own format).
    bool gimp = false;
    // Lines (or swatches) that are not colours and were left out: the first
    // palettefiles::kReportedLineErrors, and how many more.
    std::vector<palettefiles::LineError> skipped;
    std::size_t moreSkipped = 0;
    // Colours beyond kMaxSheetEntries, left out.
    std::size_t leftOut = 0;
    // Whether the numbers of `skipped` count lines or, in a binary format, swatches.
    palettefiles::Counting counting = palettefiles::Counting::Lines;
};

// Reads a palette with palettefiles::PaletteReader: a GIMP palette, or any other format that
// reader tells by content (ZIP and XML containers are refused). The entries' names are made
// SheetNames.
OpenedSheet ReadSheet(palettefiles::ByteSource source);

// What was left out of an opened sheet, as lines for a message ("Line 4: 'x' is not a colour
// line: …", or in a binary format "Swatch 2 is CMYK: …"; "… and 3 more lines that are not
// colours", "The sheet holds 1000 colours: 25 more were left out."); empty when nothing was.
std::string LeftOutReport(const OpenedSheet& opened);

// Whether an opened sheet takes the file it was read from as its own, so that Save writes back
// to it without asking: only a GIMP palette read whole. Anything else is saved where the
// painter says, so that nothing of the file is lost unasked.
bool KeepsItsFile(const OpenedSheet& opened);

// Whether `sheet` holds changes that would be lost if it were put away: changed since it was
// opened or saved (or `changedBefore`, as a sheet kept with unsaved changes and read back), but
// not a sheet without a file emptied again, which holds nothing worth keeping.
bool HasChangesToKeep(const Sheet& sheet, bool hasFile, bool changedBefore = false);

// The sheet's recipes at `quality` as CSV: exactly what tintavo-mix --csv --quality <quality>
// prints for a GIMP palette of the same colours and names (mixing::CsvHeader and
// mixing::AppendCsvRecord, "." as the decimal separator).
std::string SheetCsv(const Sheet& sheet, int quality);
// The same with columns of the caller's after the recipe's: `columns` (with its leading comma,
// without a line end) ends the header, and `fields` appends each entry's fields (each with its
// leading comma) to its record before the CRLF, as tintavo-mix adds the real paints' columns.
std::string SheetCsv(const Sheet& sheet, int quality, std::string_view columns,
                     const std::function<void(std::string&, const SheetEntry&)>& fields);

// A sheet printed on one page: entries in columns, top to bottom then left to right, in cells
// of the ideal height while they fit, else in as many columns as kMaxPageColumns with cells
// made lower until they fit.
inline constexpr int kMaxPageColumns = 3;
struct PageGrid {
    int columns = 1;
    int rows = 0;
    double cellWidth = 0;
    double cellHeight = 0;
};
PageGrid SheetPageGrid(std::size_t entries, double width, double height, double idealCellHeight);

} // namespace workspace
