// Fuzzes the reader of the "Mask2" region payload. Whatever it accepts must write back to the
// same bytes, apart from the header's bounding rectangle, which the writer computes.
#include "outline/RegionData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const std::optional<regiondata::Region> region = regiondata::ReadPayload(input);
    if (!region) {
        return 0;
    }
    const std::vector<std::uint8_t> written = regiondata::WritePayload(region);
    constexpr std::size_t kBoundStart = 4 + 16;
    constexpr std::size_t kBoundEnd = kBoundStart + 16;
    if (written.size() != size || std::memcmp(written.data(), data, kBoundStart) != 0 ||
        std::memcmp(written.data() + kBoundEnd, data + kBoundEnd, size - kBoundEnd) != 0) {
        __builtin_trap();
    }
    if (regiondata::ReadPayload(written) != region) {
        __builtin_trap();
    }
    return 0;
}
