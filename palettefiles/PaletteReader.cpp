#include "palettefiles/PaletteReader.h"

#include "colour/Cie.h"
#include "colour/Srgb.h"
#include "palettefiles/ColorConversions.h"

#include <algorithm>
#include <array>
#include <bit>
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

// Whether `text` is well-formed UTF-8 without NUL bytes. A character cut at the end counts
// as well-formed when `cut` says the text is only the start of the input.
bool LooksLikeText(std::string_view text, bool cut) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            if (lead == 0) {
                return false;
            }
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k == text.size()) {
                return cut;
            }
            const unsigned char next = byte(i + k);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

std::uint32_t BigEndian(const unsigned char* bytes, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

double BigEndianFloat(const unsigned char* bytes) {
    return static_cast<double>(std::bit_cast<float>(BigEndian(bytes, 4)));
}

// A 16-bit channel of Photoshop's swatches as 0..255.
int WideToByte(std::uint32_t value) {
    return static_cast<int>((value * 255 + 32767) / 65535);
}

// The longest name kept from a binary palette, in UTF-16 units; the rest is skipped.
constexpr std::size_t kLongestName = 1024;
// The largest ASE colour block read: its name, model, values and type.
constexpr std::size_t kLargestAseBlock = 2 + 2 * 65536 + 4 + 16 + 2;

} // namespace

std::string SwatchName(std::size_t number, std::string_view name) {
    return name.empty() ? "swatch " + std::to_string(number) : "swatch " + Quoted(name);
}

std::string Quoted(std::string_view text) {
    constexpr std::size_t kLongest = 32;
    std::string quoted = "'";
    quoted += text.substr(0, kLongest);
    // A name from a binary or XML palette may hold a line end; a message stays one line.
    std::replace_if(
        quoted.begin(), quoted.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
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

PaletteReader::PaletteReader(ByteSource source, ContainerReader containers, SeekFunction seek)
    // `new char[n]` leaves the bytes unset, as make_unique_for_overwrite does, which the
    // WebAssembly build's C++ library (libc++ 14) does not have yet.
    : containers_(std::move(containers)), source_(std::move(source)), seek_(std::move(seek)),
      buffer_(new char[kBufferSize]) {}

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

bool PaletteReader::ReadMore() {
    if (sourceEnded_ || filled_ == kBufferSize) {
        return false;
    }
    const std::ptrdiff_t count = source_(buffer_.get() + filled_, kBufferSize - filled_);
    if (count <= 0) {
        sourceEnded_ = true;
        sourceFailed_ = count < 0;
        return false;
    }
    filled_ += std::min(static_cast<std::size_t>(count), kBufferSize - filled_);
    return true;
}

bool PaletteReader::ReadBytes(unsigned char* out, std::size_t size) {
    while (size > 0) {
        if (position_ == filled_ && !Refill()) {
            return false;
        }
        const std::size_t count = std::min(size, filled_ - position_);
        if (out) {
            std::memcpy(out, buffer_.get() + position_, count);
            out += count;
        }
        position_ += count;
        size -= count;
    }
    return true;
}

Entry PaletteReader::EndOrFailure() const {
    return sourceFailed_ ? Entry(ReadFailed{}) : Entry(EndOfInput{});
}

Entry PaletteReader::Finished(Entry last) {
    format_ = Format::Done;
    doneFailed_ = std::holds_alternative<ReadFailed>(last);
    return last;
}

PaletteReader::LineStatus PaletteReader::NextLine() {
    spanning_.clear();
    bool started = false; // some byte of the line (or its end) has been seen
    bool tooLong = false;
    // A line may be one byte longer than the limit while it is read: its CR.
    constexpr std::size_t kKept = kMaxLineLength + 1;
    const auto finish = [&](std::string_view line) {
        line_ = line;
        const std::size_t length = line.size() - (line.ends_with('\r') ? 1 : 0);
        return tooLong || length > kMaxLineLength ? LineStatus::TooLong : LineStatus::Line;
    };
    for (;;) {
        if (position_ == filled_ && !Refill()) {
            if (sourceFailed_) {
                return LineStatus::Failed;
            }
            if (!started) {
                return LineStatus::End;
            }
            return finish(spanning_); // the last line, without a line end
        }
        started = true;
        const char* begin = buffer_.get() + position_;
        const std::size_t available = filled_ - position_;
        const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', available));
        const std::size_t length = newline ? static_cast<std::size_t>(newline - begin) : available;
        position_ += newline ? length + 1 : length;
        if (!tooLong && spanning_.size() + length > kKept) {
            tooLong = true;
            spanning_.clear();
        }
        if (newline && !tooLong && spanning_.empty()) {
            return finish(std::string_view(begin, length)); // the whole line lies in the buffer
        }
        if (!tooLong) {
            spanning_.append(begin, length);
        }
        if (newline) {
            return finish(spanning_);
        }
    }
}

Entry PaletteReader::Next() {
    switch (format_) {
    case Format::Unknown:
        return Sniff();
    case Format::Gimp:
    case Format::List:
        return NextText();
    case Format::Act:
        return NextAct();
    case Format::Aco:
        return NextAco();
    case Format::Ase:
        return NextAse();
    case Format::Container:
        return NextContained();
    case Format::Done:
        break;
    }
    return doneFailed_ ? Entry(ReadFailed{}) : Entry(EndOfInput{});
}

Entry PaletteReader::Sniff() {
    if (!Refill()) {
        return Finished(EndOrFailure());
    }
    // The first 4 KiB decide, but a live stream (colours typed or piped in as they come) is
    // not kept waiting: a first line that has arrived whole and is text is enough.
    while (filled_ < kSniffLength && !sourceEnded_) {
        const std::string_view arrived(buffer_.get(), filled_);
        if (arrived.find('\n') != std::string_view::npos && LooksLikeText(arrived, true)) {
            break;
        }
        ReadMore();
    }
    if (sourceFailed_) {
        return Finished(ReadFailed{});
    }
    std::string_view head(buffer_.get(), filled_);
    if (head.starts_with("ASEF")) {
        unsigned char header[12];
        if (!ReadBytes(header, sizeof header)) {
            return Finished(NotAPalette{"it is an Adobe swatch exchange file cut short"});
        }
        remaining_ = BigEndian(header + 8, 4);
        format_ = Format::Ase;
        return NextAse();
    }
    if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06")) {
        if (!containers_) {
            return Finished(NotAPalette{"it looks like a ZIP archive"});
        }
        return NextContained();
    }
    if (head.size() >= 2 && head[0] == 0 && (head[1] == 1 || head[1] == 2)) {
        // Photoshop's swatches: version 1, usually followed by the same colours with names in
        // version 2; version 1 is kept only until it is known whether version 2 follows.
        unsigned char header[4];
        if (!ReadBytes(header, sizeof header)) {
            return Finished(NotAPalette{"it is a Photoshop swatch file cut short"});
        }
        acoVersion_ = header[1];
        remaining_ = BigEndian(header + 2, 2);
        if (acoVersion_ == 1) {
            acoFirst_.resize(remaining_ * 10);
            if (!ReadBytes(acoFirst_.data(), acoFirst_.size())) {
                return Finished(NotAPalette{"it is a Photoshop swatch file cut short"});
            }
            if (ReadBytes(header, sizeof header) && header[0] == 0 && header[1] == 2) {
                acoVersion_ = 2;
                remaining_ = BigEndian(header + 2, 2);
                acoFirst_ = {};
            }
        }
        format_ = Format::Aco;
        return NextAco();
    }

    // Beyond the first 4 KiB the lines say for themselves whether they are text.
    const std::string_view sniffed = head.substr(0, kSniffLength);
    const bool cut = head.size() > kSniffLength || !sourceEnded_;
    if (!LooksLikeText(sniffed, cut)) {
        // An Adobe colour table is raw RGB: known by its length alone, 768 bytes or 772 with
        // a colour count and a transparent index.
        while (filled_ <= 772 && ReadMore()) {
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_.get());
        const std::size_t count = filled_ == 772 ? BigEndian(bytes + 768, 2) : 256;
        const std::uint32_t transparent = filled_ == 772 ? BigEndian(bytes + 770, 2) : 0xFFFF;
        if (sourceEnded_ && !sourceFailed_ && (filled_ == 768 || filled_ == 772) && count <= 256 &&
            (transparent < 256 || transparent == 0xFFFF)) {
            remaining_ = count;
            actTransparent_ = transparent == 0xFFFF ? -1 : static_cast<int>(transparent);
            format_ = Format::Act;
            return NextAct();
        }
        if (sourceFailed_) {
            return Finished(ReadFailed{});
        }
        return Finished(NotAPalette{"it looks like binary data, not text"});
    }

    std::string_view start = head;
    if (start.starts_with(kByteOrderMark)) {
        start.remove_prefix(kByteOrderMark.size());
    }
    const std::size_t first = start.find_first_not_of(" \t\r\n");
    const char opening = first == std::string_view::npos ? '\0' : start[first];
    if (opening == '<') {
        if (!containers_) {
            return Finished(NotAPalette{"it looks like XML"});
        }
        return NextContained();
    }
    if (opening == '{' || opening == '[') {
        return Finished(NotAPalette{"it looks like JSON"});
    }
    format_ = Format::List; // until the first line says it is a GIMP palette
    return NextText();
}

Entry PaletteReader::NextText() {
    for (;;) {
        const LineStatus status = NextLine();
        if (status == LineStatus::End) {
            return Finished(EndOfInput{});
        }
        if (status == LineStatus::Failed) {
            return Finished(ReadFailed{});
        }
        ++lineNumber_;
        LineResult result;
        if (status == LineStatus::TooLong) {
            result = LineError{0, "line longer than " + std::to_string(kMaxLineLength) +
                                      " bytes; skipped"};
        } else {
            std::string_view line = line_;
            if (lineNumber_ == 1 && line.starts_with(kByteOrderMark)) {
                line.remove_prefix(kByteOrderMark.size());
            }
            if (line.find('\0') != std::string_view::npos) {
                result = Refused("line holds a NUL byte: not text");
            } else {
                line = Trimmed(line);
                if (lineNumber_ == 1 && line == kGimpHeader) {
                    format_ = Format::Gimp;
                    gimp_ = true;
                    continue;
                }
                result = format_ == Format::Gimp ? GimpLine(line) : ListLine(line);
            }
        }
        if (auto* color = std::get_if<PaletteColor>(&result)) {
            color->line = lastColorLine_ = lineNumber_;
            return std::move(*color);
        }
        if (auto* error = std::get_if<LineError>(&result)) {
            if (lastColorLine_ == 0 && ++badLines_ == kLinesBeforeGivingUp) {
                return Finished(NotAPalette{"its first " + std::to_string(kLinesBeforeGivingUp) +
                                            " lines are not colours; given up"});
            }
            error->line = lineNumber_;
            return std::move(*error);
        }
    }
}

Entry PaletteReader::NextAct() {
    while (remaining_ > 0) {
        unsigned char rgb[3];
        if (!ReadBytes(rgb, sizeof rgb)) {
            return Finished(EndOrFailure());
        }
        --remaining_;
        if (static_cast<int>(swatch_++) == actTransparent_) {
            continue; // the entry a GIF shows as transparent holds no colour
        }
        return PaletteColor{swatch_, TColor::FromRgb(rgb[0], rgb[1], rgb[2]), {}};
    }
    return Finished(EndOfInput{});
}

Entry PaletteReader::NextAco() {
    while (remaining_ > 0) {
        --remaining_;
        ++swatch_;
        unsigned char entry[10];
        std::string name;
        if (acoVersion_ == 1) {
            std::memcpy(entry, acoFirst_.data() + acoFirstOffset_, sizeof entry);
            acoFirstOffset_ += sizeof entry;
        } else {
            unsigned char length[4];
            if (!ReadBytes(entry, sizeof entry) || !ReadBytes(length, sizeof length)) {
                return Finished(sourceFailed_ ? Entry(ReadFailed{})
                                              : Entry(LineError{swatch_, "the file ends inside "
                                                                         "this swatch"}));
            }
            const std::size_t units = BigEndian(length, 4);
            const std::size_t kept = std::min(units, kLongestName);
            block_.resize(2 * kept);
            if (!ReadBytes(block_.data(), block_.size()) ||
                !ReadBytes(nullptr, 2 * (units - kept))) {
                return Finished(sourceFailed_ ? Entry(ReadFailed{})
                                              : Entry(LineError{swatch_, "the file ends inside "
                                                                         "this swatch's name"}));
            }
            name = Utf16BigEndianToUtf8(block_.data(), kept, kMaxLineLength);
        }
        const std::uint32_t space = BigEndian(entry, 2);
        if (space == 0) {
            return PaletteColor{swatch_,
                                TColor::FromRgb(WideToByte(BigEndian(entry + 2, 2)),
                                                WideToByte(BigEndian(entry + 4, 2)),
                                                WideToByte(BigEndian(entry + 6, 2))),
                                std::move(name)};
        }
        static constexpr std::pair<std::uint32_t, std::string_view> kSpaces[] = {
            {1, "HSB"},  {2, "CMYK"}, {3, "Pantone"},   {4, "Focoltone"}, {5, "Trumatch"},
            {6, "Toyo"}, {7, "Lab"},  {8, "greyscale"}, {9, "wide CMYK"}, {10, "HKS"}};
        std::string what = "colour space " + std::to_string(space);
        for (const auto& [number, spaceName] : kSpaces) {
            if (number == space) {
                what = std::string(spaceName);
            }
        }
        return LineError{swatch_, SwatchName(swatch_, name) + " is " + what +
                                      ": skipped (only RGB swatches are read)"};
    }
    return Finished(EndOfInput{});
}

Entry PaletteReader::NextAse() {
    while (remaining_ > 0) {
        --remaining_;
        unsigned char header[6];
        if (!ReadBytes(header, sizeof header)) {
            return Finished(sourceFailed_ ? Entry(ReadFailed{})
                                          : Entry(LineError{swatch_ + 1, "the file ends before "
                                                                         "its last block"}));
        }
        const std::uint32_t type = BigEndian(header, 2);
        const std::size_t length = BigEndian(header + 2, 4);
        if (type != 0x0001) { // a group's start or end, or a block of another kind
            if (!ReadBytes(nullptr, length)) {
                return Finished(sourceFailed_ ? Entry(ReadFailed{})
                                              : Entry(LineError{swatch_ + 1, "the file ends before "
                                                                             "its last block"}));
            }
            continue;
        }
        ++swatch_;
        if (length > kLargestAseBlock) {
            LineError error{swatch_, "a swatch of " + std::to_string(length) +
                                         " bytes, more than a swatch can hold: skipped"};
            if (!ReadBytes(nullptr, length)) {
                return Finished(sourceFailed_ ? Entry(ReadFailed{}) : Entry(std::move(error)));
            }
            return error;
        }
        block_.resize(length);
        if (!ReadBytes(block_.data(), length)) {
            return Finished(sourceFailed_ ? Entry(ReadFailed{})
                                          : Entry(LineError{swatch_, "the file ends inside "
                                                                     "this swatch"}));
        }
        const unsigned char* data = block_.data();
        const std::size_t units = length >= 2 ? BigEndian(data, 2) : 0;
        const std::size_t modelAt = 2 + 2 * units;
        if (length < 2 || modelAt + 4 > length) {
            return LineError{swatch_, "a swatch whose name runs past its end: skipped"};
        }
        std::string name =
            Utf16BigEndianToUtf8(data + 2, std::min(units, kLongestName), kMaxLineLength);
        const std::string_view model(reinterpret_cast<const char*>(data + modelAt), 4);
        const std::size_t valuesAt = modelAt + 4;
        const auto values = [&](std::size_t count) { return valuesAt + 4 * count <= length; };
        const auto value = [&](std::size_t i) { return BigEndianFloat(data + valuesAt + 4 * i); };
        if (model == "RGB " && values(3)) {
            return PaletteColor{swatch_,
                                TColor::FromRgb(colour::LevelFromUnit(value(0)),
                                                colour::LevelFromUnit(value(1)),
                                                colour::LevelFromUnit(value(2))),
                                std::move(name)};
        }
        if (model == "LAB " && values(3)) {
            return PaletteColor{swatch_,
                                colour::ColorFromLabD50({value(0) * 100.0, value(1), value(2)}),
                                std::move(name)};
        }
        if (model == "Gray" && values(1)) {
            const int grey = colour::LevelFromUnit(value(0));
            return PaletteColor{swatch_, TColor::FromRgb(grey, grey, grey), std::move(name)};
        }
        if (model == "CMYK") {
            return LineError{swatch_, SwatchName(swatch_, name) +
                                          " is CMYK: skipped (converting it needs the "
                                          "printer's colour profile)"};
        }
        return LineError{swatch_, SwatchName(swatch_, name) + " has the colour model " +
                                      Quoted(model) + " or too few values: skipped"};
    }
    return Finished(EndOfInput{});
}

Entry PaletteReader::NextContained() {
    if (format_ != Format::Container) {
        // The container reader reads the file as a stream: first the bytes looked at so far,
        // then the rest of the source. A seek drops what the buffer holds.
        format_ = Format::Container;
        const ContainerKind kind =
            std::string_view(buffer_.get() + position_, filled_ - position_).starts_with("PK")
                ? ContainerKind::Zip
                : ContainerKind::Xml;
        ByteSource read = [this](char* out, std::size_t size) -> std::ptrdiff_t {
            if (position_ < filled_) {
                const std::size_t count = std::min(size, filled_ - position_);
                std::memcpy(out, buffer_.get() + position_, count);
                position_ += count;
                return static_cast<std::ptrdiff_t>(count);
            }
            if (sourceEnded_) {
                return sourceFailed_ ? -1 : 0;
            }
            const std::ptrdiff_t count = source_(out, size);
            if (count <= 0) {
                sourceEnded_ = true;
                sourceFailed_ = count < 0;
            }
            return count;
        };
        SeekFunction seek;
        if (seek_) {
            seek = [this](std::int64_t offset, SeekFrom from) {
                position_ = filled_ = 0;
                sourceEnded_ = sourceFailed_ = false;
                return seek_(offset, from);
            };
        }
        contained_ = containers_(kind, std::move(read), std::move(seek));
    }
    Entry entry = contained_->Next();
    if (std::holds_alternative<PaletteColor>(entry) || std::holds_alternative<LineError>(entry)) {
        return entry;
    }
    contained_.reset();
    return Finished(std::move(entry));
}

} // namespace palettefiles
