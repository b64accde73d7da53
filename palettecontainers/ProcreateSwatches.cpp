#include "palettecontainers/ProcreateSwatches.h"

#include "palettefiles/ColorConversions.h"

#include <boost/json/basic_parser_impl.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace palettecontainers {

namespace {

using palettefiles::Entry;
using palettefiles::LineError;
using palettefiles::PaletteColor;
using ErrorCode = boost::json::error_code;
using Text = boost::json::string_view;

// How deep arrays and objects may nest: Boost.JSON parses them by recursion, and a palette
// nests three deep.
constexpr std::size_t kMaxDepth = 256;

// The events of the parse, as the swatches read them: the swatches of each palette, whether
// the file holds one palette or a list of them.
class Swatches {
public:
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);

    std::vector<Entry>* out = nullptr;
    bool anyPalette = false;

    // The swatch being read, or the number of swatches so far.
    std::size_t Number() const { return number_; }

    bool on_document_begin(ErrorCode&) { return true; }
    bool on_document_end(ErrorCode&) { return true; }
    bool on_array_begin(ErrorCode&) {
        ++depth_;
        // The swatches of a palette: the top object, or an object of the top list.
        if (swatchesDepth_ == 0 && key_ == "swatches" && depth_ <= 3) {
            swatchesDepth_ = depth_;
            anyPalette = true;
        }
        return true;
    }
    bool on_array_end(std::size_t, ErrorCode&) {
        if (depth_ == swatchesDepth_) {
            swatchesDepth_ = 0;
        }
        --depth_;
        return true;
    }
    bool on_object_begin(ErrorCode&) {
        ++depth_;
        if (InSwatch()) {
            ++number_;
            swatch_ = Swatch{};
        }
        return true;
    }
    bool on_object_end(std::size_t, ErrorCode&) {
        if (InSwatch()) {
            Finish();
        }
        --depth_;
        return true;
    }
    bool on_string_part(Text, std::size_t, ErrorCode&) { return true; }
    bool on_string(Text, std::size_t, ErrorCode&) { return Other(); }
    bool on_key_part(Text part, std::size_t size, ErrorCode&) {
        KeyPart(part, size);
        return true;
    }
    bool on_key(Text part, std::size_t size, ErrorCode&) {
        KeyPart(part, size);
        keyDone_ = true;
        return true;
    }
    bool on_number_part(Text part, ErrorCode&) {
        if (numberText_.size() + part.size() <= kLongestNumber) {
            numberText_.append(part.data(), part.size());
        } else {
            numberTooLong_ = true;
        }
        return true;
    }
    bool on_int64(std::int64_t value, Text, ErrorCode&) {
        return Number(static_cast<double>(value));
    }
    bool on_uint64(std::uint64_t value, Text, ErrorCode&) {
        return Number(static_cast<double>(value));
    }
    bool on_double(double value, Text part, ErrorCode&) {
        // Read again from the text, correctly rounded as strtod would.
        if (!numberTooLong_ && numberText_.size() + part.size() <= kLongestNumber) {
            numberText_.append(part.data(), part.size());
            value = ReadNumber(numberText_).value_or(value);
        }
        return Number(value);
    }
    bool on_bool(bool, ErrorCode&) { return Other(); }
    bool on_null(ErrorCode&) {
        if (InSwatchList()) {
            ++number_; // an empty place
        }
        return true;
    }
    bool on_comment_part(Text, ErrorCode&) { return true; }
    bool on_comment(Text, ErrorCode&) { return true; }

private:
    struct Swatch {
        std::optional<double> hue, saturation, brightness, colorSpace;
    };

    // The keys compared are short; a longer one is kept as the empty key, which they are not.
    static constexpr std::size_t kLongestKey = 32;
    static constexpr std::size_t kLongestNumber = 64;

    bool InSwatchList() const { return swatchesDepth_ != 0 && depth_ == swatchesDepth_; }
    bool InSwatch() const { return swatchesDepth_ != 0 && depth_ == swatchesDepth_ + 1; }

    void KeyPart(Text part, std::size_t size) {
        if (keyDone_) {
            key_.clear();
            keyDone_ = false;
        }
        if (size <= kLongestKey) {
            key_.append(part.data(), part.size());
        } else {
            key_.clear();
        }
    }

    // A value in the list that is neither a swatch nor an empty place.
    bool Other() {
        if (InSwatchList()) {
            ++number_;
            out->push_back(LineError{number_, "swatch " + std::to_string(number_) +
                                                  " lacks its hue, saturation or brightness: "
                                                  "skipped"});
        }
        return true;
    }

    bool Number(double value) {
        numberText_.clear();
        numberTooLong_ = false;
        if (InSwatch()) {
            if (key_ == "hue") {
                swatch_.hue = value;
            } else if (key_ == "saturation") {
                swatch_.saturation = value;
            } else if (key_ == "brightness") {
                swatch_.brightness = value;
            } else if (key_ == "colorSpace") {
                swatch_.colorSpace = value;
            }
            return true;
        }
        return Other();
    }

    void Finish() {
        if (!swatch_.hue || !swatch_.saturation || !swatch_.brightness) {
            out->push_back(LineError{number_, "swatch " + std::to_string(number_) +
                                                  " lacks its hue, saturation or brightness: "
                                                  "skipped"});
        } else if (swatch_.colorSpace && *swatch_.colorSpace != 0) {
            out->push_back(LineError{number_, "swatch " + std::to_string(number_) +
                                                  " is in a colour space other than sRGB: "
                                                  "skipped"});
        } else {
            out->push_back(PaletteColor{
                number_,
                palettefiles::HsbToRgb(*swatch_.hue, *swatch_.saturation, *swatch_.brightness),
                {}});
        }
    }

    std::size_t depth_ = 0;
    std::size_t swatchesDepth_ = 0; // the depth of the list being read, 0 outside one
    std::size_t number_ = 0;
    std::string key_; // the last key read, at any depth
    bool keyDone_ = true;
    std::string numberText_; // the first parts of a number that spans pieces
    bool numberTooLong_ = false;
    Swatch swatch_;
};

boost::json::parse_options Options() {
    boost::json::parse_options options;
    options.max_depth = kMaxDepth;
    return options;
}

class Procreate final : public PieceParser {
public:
    Procreate() : parser_(Options()) {}

    std::optional<ParseFailure> Feed(std::string_view piece, bool last,
                                     std::vector<Entry>& out) override {
        if (!started_) {
            started_ = true;
            if (piece.starts_with("\xEF\xBB\xBF")) {
                piece.remove_prefix(3); // a byte-order mark before the JSON
            }
        }
        parser_.handler().out = &out;
        ErrorCode error;
        const std::size_t parsed = parser_.write_some(!last, piece.data(), piece.size(), error);
        parser_.handler().out = nullptr;
        if (error == boost::json::error::too_deep) {
            return ParseFailure{Where(), "its Swatches.json nests deeper than " +
                                             std::to_string(kMaxDepth) + " levels"};
        }
        if (error || parsed < piece.size()) {
            return ParseFailure{Where(), "its Swatches.json is not JSON"};
        }
        if (last && !parser_.handler().anyPalette) {
            return ParseFailure{Where(), "its Swatches.json holds no palette"};
        }
        return std::nullopt;
    }

    std::size_t Where() const override {
        return std::max<std::size_t>(parser_.handler().Number(), 1);
    }

    palettefiles::Counting Counts() const override { return palettefiles::Counting::Swatches; }

private:
    boost::json::basic_parser<Swatches> parser_;
    bool started_ = false;
};

} // namespace

std::unique_ptr<PieceParser> ProcreateParser() {
    return std::make_unique<Procreate>();
}

} // namespace palettecontainers
