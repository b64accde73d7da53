#include "workspace/Sheet.h"

#include "common/SafeText.h"
#include "mixing/RecipeCsv.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>
#include <variant>

namespace workspace {

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string SheetName(std::string_view text) {
    const std::string line = safetext::OneLine(text);
    // One space between words: Krita reads the words of a name and joins them with one.
    std::string name;
    name.reserve(line.size());
    for (const char c : line) {
        if (c == ' ' && (name.empty() || name.back() == ' ')) {
            continue;
        }
        name += c;
    }
    if (name.size() > kMaxSheetNameLength) {
        std::size_t cut = kMaxSheetNameLength;
        while (cut > 0 && IsContinuationByte(name[cut])) {
            --cut; // not within a character
        }
        name.resize(cut);
    }
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    return name;
}

std::string OwnTubeName(std::string_view text) {
    std::string name = SheetName(text);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == ',' || c == '"'; }, ' ');
    const std::size_t start = name.find_first_not_of(std::string(mixing::kFormulaStarts) + ' ');
    // Spaces that took a comma's place at the end, and runs of them, as a sheet's name has.
    name = SheetName(start == std::string::npos ? std::string_view()
                                                : std::string_view(name).substr(start));
    return name.empty() ? "own tube" : name;
}

std::string DefaultName(TColor color) {
    return mixing::HexText(color);
}

Sheet::Sheet(std::vector<SheetEntry> entries) : entries_(std::move(entries)) {
    if (entries_.size() > kMaxSheetEntries) {
        entries_.resize(kMaxSheetEntries);
    }
    for (SheetEntry& entry : entries_) {
        entry.name = SheetName(entry.name);
    }
}

bool Sheet::Add(TColor color) {
    return Add(color, DefaultName(color));
}

bool Sheet::Add(TColor color, std::string_view name) {
    if (Full()) {
        return false;
    }
    Record({Change::Kind::Insert, entries_.size(), {color, SheetName(name)}, 0, 0});
    return true;
}

bool Sheet::Add(TColor color, SheetSource source) {
    if (Full()) {
        return false;
    }
    source.picture = SheetName(source.picture);
    Record({Change::Kind::Insert,
            entries_.size(),
            {color, DefaultName(color), std::move(source)},
            0,
            0});
    return true;
}

bool Sheet::Remove(std::size_t index) {
    if (index >= entries_.size()) {
        return false;
    }
    Record({Change::Kind::Erase, index, entries_[index], 0, 0});
    return true;
}

bool Sheet::MoveUp(std::size_t index) {
    if (index == 0 || index >= entries_.size()) {
        return false;
    }
    Record({Change::Kind::Swap, index - 1, {}, index - 1, 0});
    return true;
}

bool Sheet::MoveDown(std::size_t index) {
    if (index + 1 >= entries_.size()) {
        return false;
    }
    Record({Change::Kind::Swap, index, {}, index + 1, 0});
    return true;
}

bool Sheet::Rename(std::size_t index, std::string_view name) {
    if (index >= entries_.size()) {
        return false;
    }
    std::string newName = SheetName(name);
    if (newName == entries_[index].name) {
        return false;
    }
    Record({Change::Kind::Rename, index, {entries_[index].color, std::move(newName)}, 0, 0});
    return true;
}

bool Sheet::Undo() {
    if (!CanUndo()) {
        return false;
    }
    const std::size_t at = changes_.size() - 1 - undone_;
    Apply(changes_[at], /*backwards=*/true);
    ++undone_;
    state_ = at == 0 ? 0 : changes_[at - 1].state;
    return true;
}

bool Sheet::Redo() {
    if (!CanRedo()) {
        return false;
    }
    Change& change = changes_[changes_.size() - undone_];
    Apply(change, /*backwards=*/false);
    --undone_;
    state_ = change.state;
    return true;
}

void Sheet::Record(Change change) {
    changes_.resize(changes_.size() - undone_);
    undone_ = 0;
    change.state = ++lastState_;
    Apply(change, /*backwards=*/false);
    state_ = change.state;
    changes_.push_back(std::move(change));
}

void Sheet::Apply(Change& change, bool backwards) {
    using Kind = Change::Kind;
    Kind kind = change.kind;
    if (backwards && kind == Kind::Insert) {
        kind = Kind::Erase;
    } else if (backwards && kind == Kind::Erase) {
        kind = Kind::Insert;
    }
    const auto at = entries_.begin() + static_cast<std::ptrdiff_t>(change.index);
    switch (kind) {
    case Kind::Insert:
        entries_.insert(at, change.entry);
        focus_ = change.index;
        break;
    case Kind::Erase:
        entries_.erase(at);
        focus_ = entries_.empty() ? std::nullopt
                                  : std::optional(std::min(change.index, entries_.size() - 1));
        break;
    case Kind::Swap:
        std::swap(entries_[change.index], entries_[change.index + 1]);
        // The moved entry, undone, stands at the other of the two places.
        focus_ = backwards ? 2 * change.index + 1 - change.movedTo : change.movedTo;
        break;
    case Kind::Rename:
        std::swap(entries_[change.index].name, change.entry.name);
        focus_ = change.index;
        break;
    }
}

std::string SourceComment(const SheetSource& source) {
    return "picked at " + std::to_string(source.x) + ", " + std::to_string(source.y) + " of " +
           SheetName(source.picture);
}

std::optional<SheetSource> SourceFromComment(std::string_view comment) {
    constexpr std::string_view kPicked = "picked at ";
    if (!comment.starts_with(kPicked)) {
        return std::nullopt;
    }
    comment.remove_prefix(kPicked.size());
    const auto number = [&comment](int& value) {
        const auto [end, error] =
            std::from_chars(comment.data(), comment.data() + comment.size(), value);
        if (error != std::errc() || value < 0 || end == comment.data()) {
            return false;
        }
        comment.remove_prefix(std::size_t(end - comment.data()));
        return true;
    };
    SheetSource source;
    if (!number(source.x) || !comment.starts_with(", ")) {
        return std::nullopt;
    }
    comment.remove_prefix(2);
    if (!number(source.y) || !comment.starts_with(" of ") || comment.size() == 4) {
        return std::nullopt;
    }
    source.picture = SheetName(comment.substr(4));
    return source;
}

std::string GimpPalette(const Sheet& sheet, std::string_view paletteName) {
    std::string name = SheetName(paletteName);
    if (name.empty()) {
        name = "Mixing sheet";
    }
    // A row of up to 8 swatches where a program lays them out in a grid.
    const std::size_t columns = std::clamp<std::size_t>(sheet.Size(), 1, 8);
    std::string text = "GIMP Palette\nName: " + name + "\nColumns: " + std::to_string(columns) +
                       "\n# Mixing sheet from Tintavo: R G B and the colour's name\n";
    for (const SheetEntry& entry : sheet.Entries()) {
        if (entry.source) {
            text += "# " + SourceComment(*entry.source) + "\n";
        }
        char channels[16];
        const int length =
            std::snprintf(channels, sizeof channels, "%3d %3d %3d", entry.color.Red(),
                          entry.color.Green(), entry.color.Blue());
        text.append(channels, static_cast<std::size_t>(length));
        if (!entry.name.empty()) {
            text += '\t';
            text += entry.name;
        }
        text += '\n';
    }
    return text;
}

OpenedSheet ReadSheet(palettefiles::ByteSource source) {
    OpenedSheet opened;
    palettefiles::PaletteReader reader(std::move(source));
    for (;;) {
        palettefiles::Entry entry = reader.Next();
        if (auto* color = std::get_if<palettefiles::PaletteColor>(&entry)) {
            if (opened.entries.size() < kMaxSheetEntries) {
                opened.entries.push_back(
                    {color->color, SheetName(color->name), SourceFromComment(color->comment)});
            } else {
                ++opened.leftOut;
            }
        } else if (auto* bad = std::get_if<palettefiles::LineError>(&entry)) {
            if (opened.skipped.size() < palettefiles::kReportedLineErrors) {
                opened.skipped.push_back(std::move(*bad));
            } else {
                ++opened.moreSkipped;
            }
        } else if (std::holds_alternative<palettefiles::ReadFailed>(entry)) {
            return {"The file could not be read to its end.", {}, false, {}, 0, 0};
        } else if (auto* notPalette = std::get_if<palettefiles::NotAPalette>(&entry)) {
            return {
                "This is not a palette file (" + notPalette->reason + ").", {}, false, {}, 0, 0};
        } else {
            opened.gimp = reader.IsGimpPalette();
            opened.counting = reader.Counts();
            return opened; // EndOfInput
        }
    }
}

std::string LeftOutReport(const OpenedSheet& opened) {
    std::string report;
    const bool swatches = opened.counting == palettefiles::Counting::Swatches;
    for (const palettefiles::LineError& bad : opened.skipped) {
        std::string reason = safetext::TerminalSafe(bad.reason);
        if (swatches && !reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') {
            // A swatch's reason names the swatch: it starts the line ("Swatch 2 is CMYK: …").
            reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
            report += reason + "\n";
        } else {
            report += "Line " + std::to_string(bad.line) + ": " + reason + "\n";
        }
    }
    if (opened.moreSkipped > 0) {
        const bool one = opened.moreSkipped == 1;
        report +=
            "… and " + std::to_string(opened.moreSkipped) + " more " +
            (swatches ? (one ? "swatch that is not a colour" : "swatches that are not colours")
                      : (one ? "line that is not a colour" : "lines that are not colours")) +
            ".\n";
    }
    if (opened.leftOut > 0) {
        report += "A sheet holds " + std::to_string(kMaxSheetEntries) + " colours: the " +
                  std::to_string(opened.leftOut) + " after them were left out.\n";
    }
    return report;
}

bool KeepsItsFile(const OpenedSheet& opened) {
    return opened.gimp && LeftOutReport(opened).empty();
}

bool HasChangesToKeep(const Sheet& sheet, bool hasFile, bool changedBefore) {
    return (sheet.Modified() || changedBefore) && !(!hasFile && sheet.Empty());
}

std::string SheetCsv(const Sheet& sheet, int quality) {
    quality = std::clamp(quality, mixing::kMinQuality, mixing::kMaxQuality);
    std::string csv(mixing::CsvHeader());
    for (const SheetEntry& entry : sheet.Entries()) {
        mixing::AppendCsvRecord(csv, mixing::WorkOut(entry.color, quality, "."), entry.name);
    }
    return csv;
}

std::string SheetCsv(const Sheet& sheet, int quality, std::string_view columns,
                     const std::function<void(std::string&, const SheetEntry&)>& fields) {
    quality = std::clamp(quality, mixing::kMinQuality, mixing::kMaxQuality);
    std::string csv(mixing::CsvColumns());
    csv.append(columns).append("\r\n");
    for (const SheetEntry& entry : sheet.Entries()) {
        mixing::AppendCsvFields(csv, mixing::WorkOut(entry.color, quality, "."), entry.name);
        fields(csv, entry);
        csv += "\r\n";
    }
    return csv;
}

PageGrid SheetPageGrid(std::size_t entries, double width, double height, double idealCellHeight) {
    PageGrid grid;
    if (entries == 0 || width <= 0 || height <= 0 || idealCellHeight <= 0) {
        return grid;
    }
    const auto rowsFor = [&](int columns) {
        return static_cast<int>((entries + static_cast<std::size_t>(columns) - 1) /
                                static_cast<std::size_t>(columns));
    };
    grid.columns = 1;
    while (grid.columns < kMaxPageColumns && rowsFor(grid.columns) * idealCellHeight > height) {
        ++grid.columns;
    }
    grid.rows = rowsFor(grid.columns);
    grid.cellWidth = width / grid.columns;
    grid.cellHeight = std::min(idealCellHeight, height / grid.rows);
    return grid;
}

} // namespace workspace
