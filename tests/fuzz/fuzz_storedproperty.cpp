// Fuzzes the byte-property framing of window definitions and the region reader behind it, as
// a shaped form reads its definition. Framing that is accepted must frame back to the input.
#include "outline/RegionData.h"
#include "outline/StoredProperty.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const auto properties = stored::ReadBinaryProperties(input);
    if (!properties) {
        return 0;
    }
    std::vector<std::uint8_t> framed;
    for (const stored::BinaryProperty& property : *properties) {
        const std::vector<std::uint8_t> frame =
            stored::FrameBinaryProperty(property.name, property.bytes);
        framed.insert(framed.end(), frame.begin(), frame.end());
    }
    if (framed != std::vector<std::uint8_t>(input.begin(), input.end())) {
        __builtin_trap();
    }
    stored::PropertyReader reader(*properties);
    reader.DefineBinaryProperty(
        "Mask2",
        [](std::span<const std::uint8_t> payload) { (void)regiondata::ReadPayload(payload); },
        [] { return std::vector<std::uint8_t>(); }, true);
    return 0;
}
