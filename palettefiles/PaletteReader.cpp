#include "palettefiles/PaletteReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <utility>

namespace palettefiles {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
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

// The value of each byte as a hexadecimal digit, -1 for a byte that is none.
constexpr auto kHexValues = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i) {
        values['0' + i] = static_cast<signed char>(i);
    }
    for (int i = 0; i < 6; ++i) {
        values['a' + i] = values['A' + i] = static_cast<signed char>(10 + i);
    }
    return values;
}();

int HexValue(char c) {
    return kHexValues[static_cast<unsigned char>(c)];
}

bool IsHexDigit(char c) {
    return HexValue(c) >= 0;
}

bool AllHex(std::string_view text) {
    for (const char c : text) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    return !text.empty();
}

// What one line holds: a colour, a reason it is not one, or nothing (blank, comment, header).
struct NoColor {};
using LineResult = std::variant<PaletteColor, LineError, NoColor>;

LineError Refused(std::string reason) {
    return LineError{0, std::move(reason)};
}

// Three channels, each a whole number 0..255, or why not.
LineResult Channels(const std::string_view (&texts)[3]) {
    int channels[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const WholeNumber number = ReadWholeNumber(texts[i], 0, 255);
        if (number.status == NumberStatus::OutOfRange) {
            return Refused("channel " + Quoted(texts[i]) + " is out of range 0..255");
        }
        if (number.status == NumberStatus::NotWhole) {
            return Refused("channel " + Quoted(texts[i]) + " is not a whole number 0..255");
        }
        channels[i] = number.value;
    }
    return PaletteColor{0, TColor::FromRgb(channels[0], channels[1], channels[2]), {}};
}

// "R G B" and an optional name, the rest of the line after the blue channel.
LineResult GimpLine(std::string_view line) {
    if (line.empty() || line.front() == '#' || line.starts_with("Name:") ||
        line.starts_with("Columns:")) {
        return NoColor{};
    }
    std::string_view rest = line;
    std::string_view texts[3];
    for (std::string_view& text : texts) {
        text = TakeWord(rest);
        if (text.empty()) {
            return Refused(Quoted(line) + " is not a colour line: it needs three numbers R G B "
                                          "and an optional name");
        }
    }
    LineResult result = Channels(texts);
    if (auto* color = std::get_if<PaletteColor>(&result)) {
        color->name = Trimmed(rest);
    }
    return result;
}

bool AllDecimal(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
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

// "#RRGGBB", "RRGGBB", "R G B" or "R,G,B".
LineResult ListLine(std::string_view line) {
    if (line.empty()) {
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
        // A short decimal number is more likely one channel of three than hexadecimal.
        if (AllHex(word) && !(AllDecimal(word) && word.size() <= 3)) {
            return Refused(Quoted(word) + " is not of the form RRGGBB: it has " +
                           std::to_string(word.size()) + " hexadecimal digits");
        }
    }
    if (fields.count < 3) {
        return Refused(Quoted(line) + " is not a colour: " + std::string(kListForms));
    }
    if (!fields.rest.empty()) {
        return Refused("unexpected text " + Quoted(fields.rest) +
                       " after the colour (names need a GIMP palette)");
    }
    return Channels(fields.texts);
}

} // namespace

std::string Quoted(std::string_view text) {
    constexpr std::size_t kLongest = 32;
    std::string quoted = "'";
    quoted += text.substr(0, kLongest);
    if (text.size() > kLongest) {
        quoted += "...";
    }
    return quoted + "'";
}

WholeNumber ReadWholeNumber(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() == '+' || end != text.data() + text.size() ||
        (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return {0, NumberStatus::NotWhole};
    }
    if (error == std::errc::result_out_of_range || value < min || value > max) {
        return {0, NumberStatus::OutOfRange};
    }
    return {value, NumberStatus::Ok};
}

std::optional<TColor> ReadHexDigits(std::string_view text) {
    if (text.size() != 6) {
        return std::nullopt;
    }
    int channels[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        channels[i] = high * 16 + low;
    }
    return TColor::FromRgb(channels[0], channels[1], channels[2]);
}

PaletteReader::PaletteReader(ByteSource source)
    // `new char[n]` leaves the bytes unset, as make_unique_for_overwrite does, which the
    // WebAssembly build's C++ library (libc++ 14) does not have yet.
    : source_(std::move(source)), buffer_(new char[kBufferSize]) {}

bool PaletteReader::Refill() {
    if (sourceEnded_) {
        return false;
    }
    const std::ptrdiff_t count = source_(buffer_.get(), kBufferSize);
    if (count <= 0) {
        sourceEnded_ = true;
        sourceFailed_ = count < 0;
        return false;
    }
    position_ = 0;
    filled_ = std::min(static_cast<std::size_t>(count), kBufferSize);
    return true;
}

PaletteReader::LineStatus PaletteReader::NextLine() {
    spanning_.clear();
    bool started = false; // some byte of the line (or its end) has been seen
    bool tooLong = false;
    for (;;) {
        if (position_ == filled_ && !Refill()) {
            if (sourceFailed_) {
                return LineStatus::Failed;
            }
            if (!started) {
                return LineStatus::End;
            }
            line_ = spanning_; // the last line, without a line end
            return tooLong ? LineStatus::TooLong : LineStatus::Line;
        }
        started = true;
        const char* begin = buffer_.get() + position_;
        const std::size_t available = filled_ - position_;
        const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', available));
        const std::size_t length = newline ? static_cast<std::size_t>(newline - begin) : available;
        position_ += newline ? length + 1 : length;
        if (!tooLong && spanning_.size() + length > kMaxLineLength) {
            tooLong = true;
            spanning_.clear();
        }
        if (newline && !tooLong && spanning_.empty()) {
            line_ = std::string_view(begin, length); // the whole line lies in the buffer
            return LineStatus::Line;
        }
        if (!tooLong) {
            spanning_.append(begin, length);
        }
        if (newline) {
            line_ = spanning_;
            return tooLong ? LineStatus::TooLong : LineStatus::Line;
        }
    }
}

Entry PaletteReader::Next() {
    for (;;) {
        const LineStatus status = NextLine();
        if (status == LineStatus::End) {
            return EndOfInput{};
        }
        if (status == LineStatus::Failed) {
            return ReadFailed{};
        }
        ++lineNumber_;
        if (status == LineStatus::TooLong) {
            return LineError{lineNumber_, "line longer than " + std::to_string(kMaxLineLength) +
                                              " bytes; skipped"};
        }
        std::string_view line = line_;
        if (lineNumber_ == 1 && line.starts_with(kByteOrderMark)) {
            line.remove_prefix(kByteOrderMark.size());
        }
        if (line.find('\0') != std::string_view::npos) {
            return LineError{lineNumber_, "line holds a NUL byte: not text"};
        }
        line = Trimmed(line);
        if (format_ == Format::Unknown) {
            format_ = line == kGimpHeader ? Format::Gimp : Format::List;
            if (format_ == Format::Gimp) {
                continue;
            }
        }
        LineResult result = format_ == Format::Gimp ? GimpLine(line) : ListLine(line);
        if (auto* color = std::get_if<PaletteColor>(&result)) {
            color->line = lineNumber_;
            return std::move(*color);
        }
        if (auto* error = std::get_if<LineError>(&result)) {
            error->line = lineNumber_;
            return std::move(*error);
        }
    }
}

} // namespace palettefiles
