// Photoshop's swatches (.aco): version 1 (a count, then entries of a colour space and four
// 16-bit values), usually followed by the same colours in version 2, which adds a UTF-16 name
// to each entry. Version 1 is kept only until it is known whether version 2 follows.
#include "palettefiles/FormatReader.h"
#include "palettefiles/Messages.h"
#include "palettefiles/Numbers.h"
#include "palettefiles/Utf8.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace palettefiles {

namespace {

// The longest name kept, in UTF-16 units; the rest is skipped.
constexpr std::size_t kLongestName = 1024;

// A 16-bit channel as 0..255.
int WideToByte(std::uint32_t value) {
    return static_cast<int>((value * 255 + 32767) / 65535);
}

class PhotoshopSwatches final : public FormatReader {
public:
    explicit PhotoshopSwatches(ByteInput& input) : input_(input) {}

    Entry Next() override;

private:
    // Reads the header (and version 1, when version 2 may follow); why not, if it cannot.
    std::optional<Entry> Start();
    Entry Ended(const char* reason) {
        remaining_ = 0;
        return input_.Failed() ? Entry(ReadFailed{}) : Entry(LineError{swatch_, reason});
    }

    ByteInput& input_;
    bool started_ = false;
    int version_ = 0;
    std::size_t remaining_ = 0; // the entries not yet read
    std::size_t swatch_ = 0;
    std::vector<unsigned char> first_; // version 1's entries, used when no version 2 follows
    std::size_t firstOffset_ = 0;
    std::vector<unsigned char> name_;
};

std::optional<Entry> PhotoshopSwatches::Start() {
    unsigned char header[4];
    if (!input_.ReadBytes(header, sizeof header)) {
        return NotAPalette{"it is a Photoshop swatch file cut short"};
    }
    version_ = header[1];
    remaining_ = BigEndian(header + 2, 2);
    if (version_ == 1) {
        first_.resize(remaining_ * 10);
        if (!input_.ReadBytes(first_.data(), first_.size())) {
            return NotAPalette{"it is a Photoshop swatch file cut short"};
        }
        if (input_.ReadBytes(header, sizeof header) && header[0] == 0 && header[1] == 2) {
            version_ = 2;
            remaining_ = BigEndian(header + 2, 2);
            first_ = {};
        }
    }
    return std::nullopt;
}

Entry PhotoshopSwatches::Next() {
    if (!started_) {
        started_ = true;
        if (std::optional<Entry> refusal = Start()) {
            return std::move(*refusal);
        }
    }
    while (remaining_ > 0) {
        --remaining_;
        ++swatch_;
        unsigned char entry[10];
        std::string name;
        if (version_ == 1) {
            std::memcpy(entry, first_.data() + firstOffset_, sizeof entry);
            firstOffset_ += sizeof entry;
        } else {
            unsigned char length[4];
            if (!input_.ReadBytes(entry, sizeof entry) ||
                !input_.ReadBytes(length, sizeof length)) {
                return Ended("the file ends inside this swatch");
            }
            const std::size_t units = BigEndian(length, 4);
            const std::size_t kept = std::min(units, kLongestName);
            name_.resize(2 * kept);
            if (!input_.ReadBytes(name_.data(), name_.size()) ||
                !input_.ReadBytes(nullptr, 2 * (units - kept))) {
                return Ended("the file ends inside this swatch's name");
            }
            name = Utf16ToUtf8(name_.data(), kept, kMaxLineLength);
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
    return EndOfInput{};
}

} // namespace

std::unique_ptr<FormatReader> AcoReader(ByteInput& input) {
    return std::make_unique<PhotoshopSwatches>(input);
}

} // namespace palettefiles
