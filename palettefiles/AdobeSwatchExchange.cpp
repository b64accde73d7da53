// Adobe Swatch Exchange (.ase): "ASEF", a version, a count of blocks, then blocks of a type
// and a length. Colour blocks hold a UTF-16 name, a colour model and its values as floats;
// groups hold swatches but no colour of their own.
#include "colour/Cie.h"
#include "colour/Srgb.h"
#include "palettefiles/FormatReader.h"
#include "palettefiles/Messages.h"
#include "palettefiles/Numbers.h"
#include "palettefiles/Utf8.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace palettefiles {

namespace {

// The longest name kept, in UTF-16 units; the rest is skipped.
constexpr std::size_t kLongestName = 1024;
// The largest colour block read: its name, model, values and type.
constexpr std::size_t kLargestBlock = 2 + 2 * 65536 + 4 + 16 + 2;

class SwatchExchange final : public FormatReader {
public:
    explicit SwatchExchange(ByteInput& input) : input_(input) {}

    Entry Next() override;

private:
    // The entry for an input that ends (or fails) where `error` says.
    Entry Ended(LineError error) {
        remaining_ = 0;
        return input_.Failed() ? Entry(ReadFailed{}) : Entry(std::move(error));
    }

    ByteInput& input_;
    bool started_ = false;
    std::size_t remaining_ = 0; // the blocks not yet read
    std::size_t swatch_ = 0;    // the colour blocks so far
    std::vector<unsigned char> block_;
};

Entry SwatchExchange::Next() {
    if (!started_) {
        started_ = true;
        unsigned char header[12];
        if (!input_.ReadBytes(header, sizeof header)) {
            return NotAPalette{"it is an Adobe swatch exchange file cut short"};
        }
        remaining_ = BigEndian(header + 8, 4);
    }
    while (remaining_ > 0) {
        --remaining_;
        unsigned char header[6];
        if (!input_.ReadBytes(header, sizeof header)) {
            return Ended(LineError{swatch_ + 1, "the file ends before its last block"});
        }
        const std::uint32_t type = BigEndian(header, 2);
        const std::size_t length = BigEndian(header + 2, 4);
        if (type != 0x0001) { // a group's start or end, or a block of another kind
            if (!input_.ReadBytes(nullptr, length)) {
                return Ended(LineError{swatch_ + 1, "the file ends before its last block"});
            }
            continue;
        }
        ++swatch_;
        if (length > kLargestBlock) {
            LineError error{swatch_, "a swatch of " + std::to_string(length) +
                                         " bytes, more than a swatch can hold: skipped"};
            if (!input_.ReadBytes(nullptr, length)) {
                return Ended(std::move(error));
            }
            return error;
        }
        block_.resize(length);
        if (!input_.ReadBytes(block_.data(), length)) {
            return Ended(LineError{swatch_, "the file ends inside this swatch"});
        }
        const unsigned char* data = block_.data();
        const std::size_t units = length >= 2 ? BigEndian(data, 2) : 0;
        const std::size_t modelAt = 2 + 2 * units;
        if (length < 2 || modelAt + 4 > length) {
            return LineError{swatch_, "a swatch whose name runs past its end: skipped"};
        }
        std::string name = Utf16ToUtf8(data + 2, std::min(units, kLongestName), kMaxLineLength);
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
    return EndOfInput{};
}

} // namespace

std::unique_ptr<FormatReader> AseReader(ByteInput& input) {
    return std::make_unique<SwatchExchange>(input);
}

} // namespace palettefiles
