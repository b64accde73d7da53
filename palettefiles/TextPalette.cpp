// GIMP palettes and lists of colours, read a line at a time: the first line tells a GIMP
// palette ("GIMP Palette") or the recipes' CSV that tintavo-mix and the mixing sheet write (its
// header); any other text is a list.
#include "mixing/RecipeCsv.h"
#include "palettefiles/FormatReader.h"
#include "palettefiles/LineSource.h"
#include "palettefiles/Messages.h"
#include "palettefiles/Numbers.h"
#include "palettefiles/Utf8.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace palettefiles {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kGimpHeader = "GIMP Palette";
constexpr std::string_view kListForms = "#RRGGBB, RRGGBB, R G B or R,G,B";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The first word of `text` (up to a space or tab), which is taken off `text`.
std::string_view TakeWord(std::string_view& text) {
    text = Trimmed(text);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) {
        ++end;
    }
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// What one line holds: a colour, a reason it is not one, or nothing (blank, comment, header).
struct NoColor {};
using LineResult = std::variant<PaletteColor, LineError, NoColor>;

LineError Refused(std::string reason) {
    return LineError{0, std::move(reason)};
}

// Why `text` is not a channel (or the alpha, as `what` says), a whole number 0..255.
LineError NotAChannel(std::string_view text, NumberStatus status, const char* what) {
    // Appended, not added up: GCC 12 at -O3 takes operator+ on temporaries for an overlapping
    // copy (-Werror=restrict, GCC bug 105329).
    std::string reason(what);
    reason.append(" ").append(Quoted(text));
    reason.append(status == NumberStatus::OutOfRange ? " is out of range 0..255"
                                                     : " is not a whole number 0..255");
    return Refused(std::move(reason));
}

// Three channels (`texts[0]` to `texts[2]`), each a whole number 0..255, or why not.
LineResult Channels(const std::string_view* texts) {
    int channels[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const WholeNumber number = ReadWholeNumber(texts[i], 0, 255);
        if (number.status != NumberStatus::Ok) {
            return NotAChannel(texts[i], number.status, "channel");
        }
        channels[i] = number.value;
    }
    return PaletteColor{0, TColor::FromRgb(channels[0], channels[1], channels[2]), {}};
}

// "R G B" (or "R G B A" in a palette whose channels are RGBA, as `alpha` says) and an optional
// name, the rest of the line after the last channel. The alpha is read and set aside: a paint
// is opaque. A header "Channels: RGBA" (Aseprite's palettes) or "Channels: RGB" sets `alpha`.
LineResult GimpLine(std::string_view line, bool& alpha) {
    if (line.empty() || line.front() == '#') {
        return NoColor{};
    }
    // The headers start with a word; most lines, the colours, with a digit.
    const bool word = line.front() < '0' || line.front() > '9';
    if (word && (line.starts_with("Name:") || line.starts_with("Columns:"))) {
        return NoColor{};
    }
    if (word && line.starts_with("Channels:")) {
        const std::string_view channels = Trimmed(line.substr(9));
        if (channels == "RGB" || channels == "RGBA") {
            alpha = channels == "RGBA";
            return NoColor{};
        }
        return Refused("channels " + Quoted(channels) +
                       " are not RGB or RGBA: the colours are read as RGB");
    }
    std::string_view rest = line;
    std::string_view texts[4];
    for (std::size_t i = 0; i < (alpha ? 4 : 3); ++i) {
        texts[i] = TakeWord(rest);
        if (texts[i].empty()) {
            return Refused(Quoted(line) + " is not a colour line: it needs " +
                           (alpha ? "four numbers R G B A" : "three numbers R G B") +
                           " and an optional name");
        }
    }
    LineResult result = Channels(texts);
    if (auto* color = std::get_if<PaletteColor>(&result)) {
        if (alpha) {
            if (const WholeNumber value = ReadWholeNumber(texts[3], 0, 255);
                value.status != NumberStatus::Ok) {
                return NotAChannel(texts[3], value.status, "alpha");
            }
        }
        color->name = Trimmed(rest);
    }
    return result;
}

// Whether `word` is a number as other colour models write one: decimal digits, with a sign or
// a fraction.
bool IsNumber(std::string_view word) {
    if (!word.empty() && (word.front() == '-' || word.front() == '+')) {
        word.remove_prefix(1);
    }
    const std::size_t point = word.find('.');
    const std::string_view whole = word.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : word.substr(point + 1);
    return (AllDecimal(whole) || AllDecimal(fraction)) && (whole.empty() || AllDecimal(whole)) &&
           (fraction.empty() || AllDecimal(fraction));
}

// Up to three fields of a list line, separated by commas when the line holds one, else by
// spaces or tabs, and what follows the third.
struct Fields {
    std::string_view texts[3];
    std::size_t count = 0;
    std::string_view rest;
};

Fields Split(std::string_view line) {
    Fields fields;
    std::string_view rest = line;
    if (line.find(',') != std::string_view::npos) {
        while (fields.count < 3) {
            const std::size_t comma = rest.find(',');
            fields.texts[fields.count++] = Trimmed(rest.substr(0, comma));
            if (comma == std::string_view::npos) {
                rest = {};
                break;
            }
            // After the third field the comma itself is part of what follows.
            rest = rest.substr(fields.count == 3 ? comma : comma + 1);
        }
    } else {
        while (fields.count < 3) {
            const std::string_view word = TakeWord(rest);
            if (word.empty()) {
                break;
            }
            fields.texts[fields.count++] = word;
        }
    }
    fields.rest = Trimmed(rest);
    return fields;
}

// Whether what follows three fields may be a number: its first byte, a comma when the fields
// are separated by commas.
bool MayBeNumber(char first, bool commas) {
    return commas ? first == ','
                  : (first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.';
}

// How many numbers a line of fields starts with (0 when its first three are not all numbers).
std::size_t Numbers(const Fields& fields, bool commas) {
    if (!IsNumber(fields.texts[0]) || !IsNumber(fields.texts[1]) || !IsNumber(fields.texts[2])) {
        return 0;
    }
    std::size_t numbers = 3;
    std::string_view rest = fields.rest;
    for (;;) {
        std::string_view word;
        if (commas) {
            if (!rest.starts_with(',')) {
                break;
            }
            rest.remove_prefix(1);
            const std::size_t comma = rest.find(',');
            word = Trimmed(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma);
        } else {
            word = TakeWord(rest);
        }
        if (!IsNumber(word)) {
            return numbers;
        }
        ++numbers;
    }
    return numbers;
}

// Why a line of four numbers or more is no colour.
LineError NotRgb(std::string_view line, std::size_t numbers) {
    return Refused(Quoted(line) + " is not a colour: " + std::to_string(numbers) +
                   " numbers are not R G B (CMYK and RGBA colours are not read)");
}

// "#RRGGBB", "RRGGBB", "R G B" or "R,G,B".
LineResult ListLine(std::string_view line) {
    // "!" starts a comment in X11's rgb.txt, ";" in Paint.NET's palettes.
    if (line.empty() || line.front() == '!' || line.front() == ';') {
        return NoColor{};
    }
    if (line.front() == '#') {
        // A comment, unless "#" is followed at once by a word of hexadecimal digits: then it
        // is meant as a colour, and one of the wrong length is reported rather than skipped.
        std::string_view rest = line.substr(1);
        if (const std::optional<TColor> color = ReadHexDigits(rest)) {
            return PaletteColor{0, *color, {}}; // the common case, "#RRGGBB" alone
        }
        const std::string_view digits =
            rest.empty() || IsBlank(rest.front()) ? std::string_view{} : TakeWord(rest);
        if (!AllHex(digits)) {
            return NoColor{};
        }
        if (digits.size() == 3 && Trimmed(rest).empty()) { // CSS's short form, #RGB
            return PaletteColor{0,
                                TColor::FromRgb(HexValue(digits[0]) * 17, HexValue(digits[1]) * 17,
                                                HexValue(digits[2]) * 17),
                                {}};
        }
        if (digits.size() != 6) {
            return Refused(Quoted(line.substr(0, digits.size() + 1)) +
                           " is not of the form #RRGGBB: it has " + std::to_string(digits.size()) +
                           " hexadecimal digits");
        }
        if (!Trimmed(rest).empty()) {
            return Refused("unexpected text " + Quoted(Trimmed(rest)) + " after the colour");
        }
        return PaletteColor{0, *ReadHexDigits(digits), {}};
    }

    const Fields fields = Split(line);
    if (fields.count == 1) {
        const std::string_view word = fields.texts[0];
        if (const std::optional<TColor> color = ReadHexDigits(word)) {
            return PaletteColor{0, *color, {}};
        }
        // Paint.NET's AARRGGBB: a painter's colour is opaque, so the alpha is left aside.
        if (word.size() == 8 && AllHex(word)) {
            return PaletteColor{0, *ReadHexDigits(word.substr(2)), {}};
        }
        // A short decimal number is more likely one channel of three than hexadecimal.
        if (AllHex(word) && !(AllDecimal(word) && word.size() <= 3)) {
            return Refused(Quoted(word) + " is not of the form RRGGBB: it has " +
                           std::to_string(word.size()) + " hexadecimal digits");
        }
    }
    if (fields.count < 3) {
        return Refused(Quoted(line) + " is not a colour: " + std::string(kListForms));
    }
    const bool commas = line.find(',') != std::string_view::npos;
    // Four numbers or more are a colour of another model (CMYK, RGBA), not R G B and a name.
    // (Most lines that go on after three fields go on with a name, told by its first byte.)
    if (!fields.rest.empty() && MayBeNumber(fields.rest.front(), commas)) {
        if (const std::size_t numbers = Numbers(fields, commas); numbers > 3) {
            return NotRgb(line, numbers);
        }
    }
    if (!fields.rest.empty() && commas) {
        return Refused("unexpected text " + Quoted(fields.rest) + " after the colour");
    }
    // "R G B NAME", as in X11's rgb.txt and the colour lists of gpick and Tux Paint.
    LineResult result = Channels(fields.texts);
    if (auto* color = std::get_if<PaletteColor>(&result)) {
        color->name = fields.rest;
    }
    return result;
}

// Whether a first line is the header of the recipes' CSV, and which field holds the name: 0,
// or 1 after the column of files (real paints' columns may follow).
std::optional<std::size_t> CsvNameField(std::string_view header) {
    for (const bool withFile : {false, true}) {
        const std::string_view columns = mixing::CsvColumns(withFile);
        if (header.starts_with(columns) &&
            (header.size() == columns.size() || header[columns.size()] == ',')) {
            return withFile ? 1 : 0;
        }
    }
    return std::nullopt;
}

// The first `wanted` fields of a CSV record (RFC 4180: a field in double quotes may hold commas
// and doubled quotes), or none when the record is not of that form.
std::optional<std::vector<std::string>> CsvFields(std::string_view line, std::size_t wanted) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (fields.size() < wanted) {
        std::string field;
        if (at < line.size() && line[at] == '"') {
            for (++at;; ++at) {
                if (at >= line.size()) {
                    return std::nullopt; // no closing quote
                }
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        ++at;
                    } else {
                        ++at;
                        break;
                    }
                } else {
                    field += line[at];
                }
            }
            if (at < line.size() && line[at] != ',') {
                return std::nullopt; // text after the closing quote
            }
        } else {
            const std::size_t comma = std::min(line.find(',', at), line.size());
            field.assign(line.substr(at, comma - at));
            at = comma;
        }
        fields.push_back(std::move(field));
        if (at >= line.size()) {
            break;
        }
        ++at; // the comma
    }
    if (fields.size() < wanted) {
        return std::nullopt;
    }
    return fields;
}

// A record of the recipes' CSV: its colour from the hex field after the name, and the name as
// it was before the CSV kept it from reading as a formula.
LineResult CsvLine(std::string_view line, std::size_t nameField) {
    if (line.empty()) {
        return NoColor{};
    }
    const std::optional<std::vector<std::string>> fields = CsvFields(line, nameField + 2);
    if (!fields) {
        return Refused(Quoted(line) + " is not a record of the recipes' CSV: it needs the " +
                       (nameField == 0 ? "name and hex fields" : "file, name and hex fields"));
    }
    const std::string& hex = (*fields)[nameField + 1];
    const std::optional<TColor> color =
        hex.starts_with('#') ? ReadHexDigits(std::string_view(hex).substr(1)) : std::nullopt;
    if (!color) {
        return Refused("hex field " + Quoted(hex) + " is not of the form #RRGGBB");
    }
    return PaletteColor{0, *color, std::string(mixing::CsvTextUnguarded((*fields)[nameField]))};
}

class TextPalette final : public FormatReader {
public:
    explicit TextPalette(ByteInput& input) : lines_(input) {}

    Entry Next() override;
    bool IsGimpPalette() const override { return gimp_; }
    Counting Counts() const override { return Counting::Lines; }

private:
    Entry InAnotherEncoding();

    LineSource lines_;
    std::size_t lineNumber_ = 0;
    std::size_t lastColorLine_ = 0;
    std::size_t badLines_ = 0;
    bool gimp_ = false;
    bool alpha_ = false;                 // a GIMP palette's channels are RGBA
    std::optional<std::size_t> csvName_; // the recipes' CSV: the name's field
    std::string comment_;                // a GIMP palette's comment on the line before
    bool ended_ = false;                 // nothing more is read
};

// Whether a line that is not ASCII is well-formed UTF-8.
bool IsUtf8(std::string_view line) {
    const Utf8Check check = CheckUtf8(line);
    return check.valid && !check.cutAtEnd;
}

// A character of another encoding, beyond what told the format: the file is refused as it
// would have been, or, when colours of it have gone out already, read no further.
Entry TextPalette::InAnotherEncoding() {
    ended_ = true;
    if (lastColorLine_ == 0) {
        return NotAPalette{NotUtf8(Encoding::Latin1)};
    }
    return LineError{lineNumber_, NotUtf8(Encoding::Latin1) + "; nothing after this is read"};
}

Entry TextPalette::Next() {
    if (ended_) {
        return EndOfInput{};
    }
    for (;;) {
        const LineSource::Status status = lines_.Next();
        if (status == LineSource::Status::End) {
            return EndOfInput{};
        }
        if (status == LineSource::Status::Failed) {
            return ReadFailed{};
        }
        ++lineNumber_;
        LineResult result;
        if (status == LineSource::Status::TooLong) {
            result = LineError{0, "line longer than " + std::to_string(kMaxLineLength) +
                                      " bytes; skipped"};
        } else {
            std::string_view line = lines_.Line();
            if (lineNumber_ == 1 && line.starts_with(kByteOrderMark)) {
                line.remove_prefix(kByteOrderMark.size());
            }
            if (line.find('\0') != std::string_view::npos) {
                result = Refused("line holds a NUL byte: not text");
            } else if (!lines_.LineIsAscii() && !IsUtf8(line)) {
                if (HoldsControls(line)) {
                    result = Refused("line holds control characters and bytes that are not "
                                     "UTF-8: not text");
                } else {
                    return InAnotherEncoding();
                }
            } else {
                line = Trimmed(line);
                if (lineNumber_ == 1 && line == kGimpHeader) {
                    gimp_ = true;
                    continue;
                }
                if (lineNumber_ == 1 && (csvName_ = CsvNameField(line))) {
                    continue;
                }
                result = gimp_      ? GimpLine(line, alpha_)
                         : csvName_ ? CsvLine(line, *csvName_)
                                    : ListLine(line);
                if (gimp_ && line.starts_with('#')) {
                    line.remove_prefix(line.starts_with("# ") ? 2 : 1);
                    comment_.assign(line);
                    continue;
                }
            }
        }
        // A comment belongs to the colour right below it only.
        std::string comment = std::move(comment_);
        comment_.clear();
        if (auto* color = std::get_if<PaletteColor>(&result)) {
            color->line = lastColorLine_ = lineNumber_;
            color->comment = std::move(comment);
            return std::move(*color);
        }
        if (auto* error = std::get_if<LineError>(&result)) {
            if (lastColorLine_ == 0 && ++badLines_ == kLinesBeforeGivingUp) {
                return NotAPalette{"its first " + std::to_string(kLinesBeforeGivingUp) +
                                   " lines are not colours; given up"};
            }
            error->line = lineNumber_;
            return std::move(*error);
        }
    }
}

} // namespace

std::unique_ptr<FormatReader> TextPaletteReader(ByteInput& input) {
    return std::make_unique<TextPalette>(input);
}

} // namespace palettefiles
