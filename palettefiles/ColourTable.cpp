// Adobe colour tables (.act): 256 RGB triples, 768 bytes, or 772 with a colour count and the
// index of the transparent colour (0xFFFF for none) after them. The whole file is in the
// input's buffer when its length has told it.
#include "palettefiles/FormatReader.h"
#include "palettefiles/Numbers.h"

namespace palettefiles {

namespace {

class ColourTable final : public FormatReader {
public:
    explicit ColourTable(ByteInput& input) : input_(input) {
        const std::string_view table = input.Buffered();
        const auto* bytes = reinterpret_cast<const unsigned char*>(table.data());
        if (table.size() == 772) {
            remaining_ = BigEndian(bytes + 768, 2);
            const std::uint32_t transparent = BigEndian(bytes + 770, 2);
            transparent_ = transparent == 0xFFFF ? -1 : static_cast<int>(transparent);
        }
    }

    Entry Next() override {
        while (remaining_ > 0) {
            unsigned char rgb[3];
            if (!input_.ReadBytes(rgb, sizeof rgb)) {
                return input_.EndOrFailure();
            }
            --remaining_;
            if (static_cast<int>(swatch_++) == transparent_) {
                continue; // the entry a GIF shows as transparent holds no colour
            }
            return PaletteColor{swatch_, TColor::FromRgb(rgb[0], rgb[1], rgb[2]), {}};
        }
        return EndOfInput{};
    }

private:
    ByteInput& input_;
    std::size_t remaining_ = 256;
    std::size_t swatch_ = 0;
    int transparent_ = -1;
};

} // namespace

std::unique_ptr<FormatReader> ActReader(ByteInput& input) {
    return std::make_unique<ColourTable>(input);
}

} // namespace palettefiles
